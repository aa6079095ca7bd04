/*
 * Computes the measures of a figure's card and paints it. cardSize and paint rest on the same
 * constants, and pictureRect gives the picture's place for the painting, so a change to the layout
 * has to be made in both cardSize and pictureRect.
 */
#include "Views/Minifigs/MinifigGridItemView.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Sets/CardPainting.h"
#include "Views/Sets/SetListSymbols.h"

#include <QFontMetricsF>
#include <QPainter>

namespace pellworth {

QFont MinifigGridItemView::nameFont() { return textStyleFont(TextStyle::body, true); }

QSize MinifigGridItemView::cardSize(int width) {
  // For a width of 200 the picture is 180 square, and the height is 10 + 180 + 8 + 10 = 208 plus
  // two lines of the name. Below a width of 20 the picture shrinks to 0 and never turns negative.
  const int inner = std::max(0, width - 2 * kPadding);
  return {width, kPadding + inner + kPictureSpacing + 2 * QFontMetrics(nameFont()).lineSpacing() + kPadding};
}

QRectF MinifigGridItemView::pictureRect(const QRect& card) {
  const qreal inner = std::max(0, card.width() - 2 * kPadding);
  return {qreal(card.left() + kPadding), qreal(card.top() + kPadding), inner, inner};
}

void MinifigGridItemView::paint(QPainter& painter, const QRect& rect, const QImage& picture) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paintCardBackground(painter, QRectF(rect).adjusted(1, 1, -1, -1), kCornerRadius, isSelected);
  const QRectF image = pictureRect(rect);
  paintCardPicture(painter, image, picture);
  if (isOwned) {
    // The mark is as tall as a caption line, so it grows with the font, and it is painted after
    // the picture to lie on top of it.
    const qreal side = QFontMetricsF(textStyleFont(TextStyle::caption)).height();
    paintCheckmarkCircle(painter, QRectF(image.right() - kMarkInset - side, image.top() + kMarkInset, side, side),
                         systemGreen());
  }
  painter.setPen(primaryForeground());
  paintCardName(painter, QPointF(image.left(), image.bottom() + kPictureSpacing), image.width(), name, nameFont());
  painter.restore();
}

QString MinifigGridItemView::accessibleText() const {
  if (!isOwned) return name;
  return name + QStringLiteral(", ") + localized(QStringLiteral("accessibility.inCollection"));
}

}  // namespace pellworth
