#include "PlatformAdjustments.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QPalette>

namespace pellworth {

namespace {

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

QColor windowText() { return QApplication::palette().color(QPalette::WindowText); }

}  // namespace

QColor platformControlBackground() { return QApplication::palette().color(QPalette::Base); }
QColor platformTextBackground() { return QApplication::palette().color(QPalette::Base); }
QColor platformSeparator() { return withAlpha(windowText(), 0.1); }

QColor primaryForeground() { return windowText(); }
QColor secondaryForeground() { return withAlpha(windowText(), 0.5); }
QColor quaternaryForeground() { return withAlpha(windowText(), 0.1); }
QColor accentColor() { return QApplication::palette().color(QPalette::Highlight); }

QColor systemGreen() { return QColor(52, 199, 89); }
QColor systemOrange() { return QColor(255, 149, 0); }
QColor systemBlue() { return QColor(0, 122, 255); }

QFont textStyleFont(TextStyle style, bool bold) {
  QFont font = QApplication::font();
  const double body = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  double ratio = 1.0;
  switch (style) {
    case TextStyle::largeTitle: ratio = 26.0 / 13.0; break;
    case TextStyle::title2: ratio = 17.0 / 13.0; break;
    case TextStyle::body: ratio = 1.0; break;
    case TextStyle::caption: ratio = 10.0 / 13.0; break;
    case TextStyle::caption2: ratio = 10.0 / 13.0; break;
  }
  font.setPointSizeF(body * ratio);
  font.setBold(bold);
  return font;
}

void applyPlatformBorderedListStyle(QAbstractItemView* view) {
  view->setAlternatingRowColors(false);
  view->setFrameShape(QFrame::StyledPanel);
}

void setPointingHandCursor(QWidget* widget, bool enabled) {
  if (enabled) widget->setCursor(Qt::PointingHandCursor);
}

void PlatformPasteboard::copy(const QString& text) {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

}  // namespace pellworth
