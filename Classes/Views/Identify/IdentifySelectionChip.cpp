#include "Views/Identify/IdentifySelectionChip.h"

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

void IdentifySelectionChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(drawnOpacity());
  const QColor fill =
      selected_ ? IdentifyStyle::withAlpha(accentColor(), 0.2) : IdentifyStyle::withAlpha(secondaryForeground(), 0.1);
  const QColor outline = selected_ ? accentColor() : QColor(Qt::transparent);
  IdentifyStyle::paintRoundedBox(painter, QRectF(rect()), kRadius, fill, outline);
  painter.setPen(primaryForeground());
  painter.drawText(rect(), Qt::AlignCenter, text());
  if (hasFocus()) {
    painter.setPen(QPen(accentColor(), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kRadius, kRadius);
  }
}

}  // namespace pellworth
