/*
 * Draws the small marks of inventory rows: a text on a rounded capsule and a green checkmark
 * circle. The label paints its capsule first and leaves the text to QLabel, which takes its colour
 * from the palette; setOnSelection therefore changes the palette as well as the flag that the
 * painting reads.
 */
#include "Views/Inventory/CapsuleLabel.h"

#include "PlatformAdjustments.h"
#include "Views/Sets/SetListSymbols.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace pellworth {

QColor destructiveRed() {
  // A window colour in the lower half of the 0 to 255 lightness range counts as dark.
  const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
  return dark ? QColor(255, 105, 97) : QColor(215, 0, 21);
}

CapsuleLabel::CapsuleLabel(const QString& text, const QColor& foreground, const QColor& background, const QFont& font,
                           int horizontalPadding, QWidget* parent)
    : QLabel(text, parent), foreground_(foreground), background_(background) {
  setFont(font);
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setContentsMargins(horizontalPadding, 2, horizontalPadding, 2);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, foreground);
  setPalette(palette);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleLabel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the one-pixel outline whole inside the widget. A label 20 high
  // gives a box 19 high and a radius of 9.5, which makes the ends half circles.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath capsule;
  capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
  if (onSelection_) {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawPath(capsule);
  } else {
    painter.fillPath(capsule, background_);
  }
  // QLabel opens its own painter on this widget, and Qt allows one active painter per device, so
  // this one has to end first.
  painter.end();
  QLabel::paintEvent(event);
}

void CapsuleLabel::setOnSelection(bool onSelection) {
  if (onSelection == onSelection_) return;
  onSelection_ = onSelection;
  QPalette palette = this->palette();
  // The given foreground stays in its own field, so leaving the selection can restore it after the
  // palette has been overwritten.
  palette.setColor(QPalette::WindowText, onSelection ? palette.color(QPalette::HighlightedText) : foreground_);
  setPalette(palette);
  update();
}

ChecklistCompleteMark::ChecklistCompleteMark(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChecklistCompleteMark::sizeHint() const {
  // The mark is a square as high as a line of caption text, so it matches text in that style
  // beside it.
  const int side = QFontMetrics(textStyleFont(TextStyle::caption)).height();
  return {side, side};
}

void ChecklistCompleteMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintCheckmarkCircle(painter, QRectF(rect()), systemGreen());
}

}  // namespace pellworth
