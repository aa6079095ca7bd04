#include "Views/Identify/IdentifySelectionChip.h"

#include "LaidOutTexts.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyStyle.h"

#include <QPainter>

namespace pellworth {

namespace {
constexpr int kHorizontalPadding = 8;
constexpr int kVerticalPadding = 4;
constexpr qreal kRadius = 5;
}  // namespace

IdentifySelectionChip::IdentifySelectionChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setFont(textStyleFont(TextStyle::caption));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IdentifySelectionChip::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  update();
}

QSize IdentifySelectionChip::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding, metrics.height() + 2 * kVerticalPadding};
}

// The box is copied from a kept picture per look and the text drawn from its kept layout: a form
// shows a dozen chips in a few looks and repaints them all with the form.
void IdentifySelectionChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(drawnOpacity());
  const QRectF box(rect());
  const QColor fill =
      selected_ ? IdentifyStyle::withAlpha(accentColor(), 0.2) : IdentifyStyle::withAlpha(secondaryForeground(), 0.1);
  IdentifyStyle::paintRoundedBox(painter, box, kRadius, fill, selected_ ? accentColor() : QColor(Qt::transparent));
  // A chip turned off names itself in the palette's colour for text turned off.
  painter.setPen(isEnabled() ? primaryForeground() : palette().color(QPalette::Disabled, QPalette::WindowText));
  drawTextLine(painter, box, Qt::AlignCenter, text());
  if (hasFocus()) {
    painter.setPen(QPen(accentColor(), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), kRadius, kRadius);
  }
}

}  // namespace pellworth
