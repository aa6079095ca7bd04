/*
 * Sizes and paints a chip with a symbol before its text; selection, clicks and focus come from the
 * base chip.
 */
#include "Views/Identify/IdentifyShapeChip.h"

#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyStyle.h"

#include <QPainter>

namespace pellworth {

namespace {
constexpr int kHorizontalPadding = 8;
constexpr int kVerticalPadding = 5;
constexpr int kIconWidth = 14;
constexpr int kIconSpacing = 6;
constexpr qreal kRadius = 5;
}  // namespace

IdentifyShapeChip::IdentifyShapeChip(const QString& text, const QIcon& icon, QWidget* parent)
    : IdentifySelectionChip(text, parent) {
  setIcon(icon);
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);  // fills its grid cell
}

QSize IdentifyShapeChip::sizeHint() const {
  const QFontMetrics metrics(font());
  // A text 40 wide and 16 high gives 16 + 14 + 6 + 40 = 76 by 10 + 16 = 26, just enough for
  // paintEvent() to draw it without an ellipsis.
  return {2 * kHorizontalPadding + kIconWidth + kIconSpacing + metrics.horizontalAdvance(text()),
          2 * kVerticalPadding + std::max(metrics.height(), kIconWidth)};
}

void IdentifyShapeChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor fill = isSelected() ? IdentifyStyle::withAlpha(accentColor(), 0.18)
                                   : IdentifyStyle::withAlpha(secondaryForeground(), 0.08);
  // Keyboard focus alone also draws the accent outline, but leaves the unselected fill.
  IdentifyStyle::paintRoundedBox(painter, QRectF(rect()), kRadius, fill,
                                 isSelected() || hasFocus() ? accentColor() : QColor(Qt::transparent));

  const QRect content = rect().adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
  // QRect's centre rounds down: for rows 5 to 20 it is 12, and the + 1 puts the symbol on 6 to 19,
  // one row from each edge.
  const QRect iconBox(content.left(), content.center().y() - kIconWidth / 2 + 1, kIconWidth, kIconWidth);
  // The symbol takes the chip's state colour, whatever colours its theme image has.
  QPixmap symbol = icon().pixmap(iconBox.size(), devicePixelRatioF());
  if (!symbol.isNull()) {
    QPainter tint(&symbol);
    // SourceIn keeps the symbol's transparency and replaces only its colour.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(symbol.rect(), isSelected() ? accentColor() : secondaryForeground());
    tint.end();
    painter.drawPixmap(iconBox, symbol);
  }
  // right() is the last column inside a QRect, hence the + 1: a symbol on columns 8 to 21 puts the
  // text at 28.
  const QRect label(iconBox.right() + 1 + kIconSpacing, content.top(), content.right() - iconBox.right() - kIconSpacing,
                    content.height());
  painter.setPen(primaryForeground());
  painter.setFont(font());
  painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
}

}  // namespace pellworth
