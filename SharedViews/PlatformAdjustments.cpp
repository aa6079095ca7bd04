#include "PlatformAdjustments.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QList>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

namespace pellworth {

namespace {

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

QColor windowText() { return QApplication::palette().color(QPalette::WindowText); }

double channel(double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

QColor mixed(const QColor& foreground, const QColor& background, double amount) {
  const auto mix = [amount](double a, double b) { return a * amount + b * (1 - amount); };
  return QColor::fromRgbF(float(mix(foreground.redF(), background.redF())),
                          float(mix(foreground.greenF(), background.greenF())),
                          float(mix(foreground.blueF(), background.blueF())));
}

// The panel a group box lays over the window: the styles shade it a little darker than the window
// (Fusion's light one is #ECECEC on #EFEFEF), which is taken here as 2 % of black over the window.
QColor groupPanel(const QPalette& palette) { return mixed(Qt::black, palette.color(QPalette::Window), 0.02); }

// `share` of the text colour over the window, made stronger where that would read below 4.5:1 on
// the window, a group box's panel or the list background (a plain half is too faint on white and on
// some dark themes), and where the palette allows such a shade there, on the panes a style draws
// from the button colour too (a tab page's pane is up to a third lighter).
QColor readableShade(const QPalette& palette, double share) {
  const QColor text = palette.color(QPalette::WindowText);
  const QColor window = palette.color(QPalette::Window);
  const QList<QColor> surfaces{window, groupPanel(palette), palette.color(QPalette::Base),
                               palette.color(QPalette::Button).lighter(130)};
  for (const qsizetype count : {surfaces.size(), surfaces.size() - 1}) {
    for (double amount = share; amount < 1.0; amount += 0.05) {
      const QColor colour = mixed(text, window, amount);
      const auto reads = [&](const QColor& surface) { return contrastRatio(colour, surface) >= 4.5; };
      if (std::all_of(surfaces.cbegin(), surfaces.cbegin() + count, reads)) return colour;
    }
  }
  return text;
}

}  // namespace

QColor platformControlBackground() { return QApplication::palette().color(QPalette::Base); }
QColor platformTextBackground() { return QApplication::palette().color(QPalette::Base); }
QColor platformSeparator() { return withAlpha(windowText(), 0.1); }

namespace {

// Fills its row instead of stroking it: Qt strokes a line pixel by pixel, and a see-through
// colour then goes to Qt's thread pool in pieces while the painting thread waits.
class SeparatorLine final : public QFrame {
 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter(this).fillRect(rect(), palette().color(QPalette::WindowText));
  }
};

}  // namespace

QFrame* separatorLine() {
  auto* line = new SeparatorLine;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setFixedHeight(1);
  QPalette palette = line->palette();
  palette.setColor(QPalette::WindowText, platformSeparator());
  line->setPalette(palette);
  return line;
}

QColor primaryForeground() { return windowText(); }

namespace {

// The readable shade of `share`, worked out once per palette (views ask for it in every paint).
template <int Percent>
QColor cachedShade() {
  static qint64 cachedPalette = -1;
  static QColor cached;
  const QPalette palette = QApplication::palette();
  if (palette.cacheKey() != cachedPalette) {
    cached = readableShade(palette, Percent / 100.0);
    cachedPalette = palette.cacheKey();
  }
  return cached;
}

}  // namespace

QColor secondaryForeground() { return cachedShade<50>(); }
QColor tertiaryForeground() { return cachedShade<35>(); }

double relativeLuminance(const QColor& colour) {
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
  const double first = relativeLuminance(a);
  const double second = relativeLuminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}
void setUpPageScroll(QScrollArea* scroll) {
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
}

void setSecondaryForeground(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  palette.setColor(QPalette::Text, secondaryForeground());
  widget->setPalette(palette);
}

QColor quaternaryForeground() { return withAlpha(windowText(), 0.1); }
QColor accentColor() { return QApplication::palette().color(QPalette::Highlight); }

QColor systemGreen() { return QColor(52, 199, 89); }
QColor systemOrange() { return QColor(255, 149, 0); }
QColor systemBlue() { return QColor(0, 122, 255); }

QColor readableStatusColor(const QColor& status, double tintAlpha) { return readableOn(status, status, tintAlpha); }

QColor readableOn(const QColor& colour, const QColor& fill, double fillAlpha) {
  const QPalette palette = QApplication::palette();
  const QColor text = palette.color(QPalette::WindowText);
  const QColor onWindow = mixed(fill, palette.color(QPalette::Window), fillAlpha);
  const QColor onPanel = mixed(fill, groupPanel(palette), fillAlpha);
  const QColor onBase = mixed(fill, palette.color(QPalette::Base), fillAlpha);
  // A status colour also names buttons ("Empty Trash" in red): it reads on their face too, which
  // the style shades between the button colour and its light shade.
  const QColor onButton = mixed(fill, palette.color(QPalette::Button), fillAlpha);
  const QColor onButtonLight = mixed(fill, palette.color(QPalette::Light), fillAlpha);
  // Once moved, a step further: small type, whose strokes cover no whole pixel, reads a little
  // fainter than its colour.
  const auto reads = [&](const QColor& candidate) {
    return contrastRatio(candidate, onWindow) >= 4.5 && contrastRatio(candidate, onPanel) >= 4.5 &&
           contrastRatio(candidate, onBase) >= 4.5 && contrastRatio(candidate, onButton) >= 4.5 &&
           contrastRatio(candidate, onButtonLight) >= 4.5;
  };
  if (reads(colour)) return colour;
  for (double amount = 0.05; amount < 1.0; amount += 0.05) {
    if (reads(mixed(text, colour, amount))) return mixed(text, colour, std::min(1.0, amount + 0.05));
  }
  return text;
}

double smallestReadablePointSize() {
  const QFont body = QApplication::font();
  const double bodySize = body.pointSizeF() > 0 ? body.pointSizeF() : 10.0;
  // The desktop's answer costs a font-configuration match, and views ask for it in every paint:
  // it is asked once per application font (a theme change brings a new one). Printouts paint on
  // workers, hence the lock, which holds only the answer: the match itself runs outside it, so a
  // paint never waits for another thread's match (two that ask at once both match).
  static std::mutex lock;
  static std::optional<std::pair<QFont, double>> asked;
  std::optional<double> small;
  {
    const std::lock_guard guard(lock);
    if (asked && asked->first == body) small = asked->second;
  }
  if (!small) {
    small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
    const std::lock_guard guard(lock);
    asked.emplace(body, *small);
  }
  return *small > 0 ? std::min(*small, bodySize) : bodySize;
}

QFont scaledFont(QFont font, double ratio) {
  const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  font.setPointSizeF(std::max(size * ratio, smallestReadablePointSize()));
  return font;
}

QFont textStyleFont(TextStyle style, bool bold) {
  QFont font = QApplication::font();
  double ratio = 1.0;
  switch (style) {
    case TextStyle::largeTitle: ratio = 26.0 / 13.0; break;
    case TextStyle::title2: ratio = 17.0 / 13.0; break;
    case TextStyle::body: ratio = 1.0; break;
    case TextStyle::caption: ratio = 10.0 / 13.0; break;
    case TextStyle::caption2: ratio = 10.0 / 13.0; break;
  }
  font = scaledFont(font, ratio);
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
