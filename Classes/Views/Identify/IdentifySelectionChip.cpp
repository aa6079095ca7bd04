#include "Views/Identify/IdentifySelectionChip.h"

#include "CachedShape.h"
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

// A form shows a dozen chips in a few looks and repaints them all with the form: each look is
// drawn once and copied.
void IdentifySelectionChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(drawnOpacity());
  const bool focused = hasFocus();
  const QString look = QStringLiteral("identifyChip.%1.%2.%3.%4.%5.")
                           .arg(int(selected_))
                           .arg(int(focused))
                           .arg(accentColor().rgba())
                           .arg(primaryForeground().rgba())
                           .arg(secondaryForeground().rgba()) +
                       font().key() + u'.' + text();
  paintCachedShape(painter, QRectF(rect()), look, [&](QPainter& p, const QRectF& box) {
    const QColor fill =
        selected_ ? IdentifyStyle::withAlpha(accentColor(), 0.2) : IdentifyStyle::withAlpha(secondaryForeground(), 0.1);
    const QColor outline = selected_ ? accentColor() : QColor(Qt::transparent);
    IdentifyStyle::paintRoundedBox(p, box, kRadius, fill, outline);
    p.setFont(font());
    p.setPen(primaryForeground());
    p.drawText(box, Qt::AlignCenter, text());
    if (focused) {
      p.setPen(QPen(accentColor(), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), kRadius, kRadius);
    }
  });
}

}  // namespace pellworth
