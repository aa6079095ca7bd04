/*
 * Paints one minifigure card: the item draws itself with its picture, then the collection marks go
 * over the picture, the copy count at its top right and the link at its top left. The delegate
 * gets each card from a source function, adds the selection and asks the shared picture store for
 * an image of the size and pixel density being painted. The marks and the picture use the same
 * rectangle, so they stay aligned at any card width.
 */
#include "Views/Minifigs/MinifigCardDelegate.h"

#include "PlatformAdjustments.h"
#include "Views/Sets/CardPainting.h"
#include "Views/Sets/CardPictures.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace pellworth {

namespace {

// Two chain links across each other ("link").
void paintLinkSymbol(QPainter& painter, const QRectF& box, const QColor& colour) {
  const qreal side = std::min(box.width(), box.height());
  painter.save();
  painter.translate(box.center());
  painter.rotate(-45);
  painter.setPen(QPen(colour, std::max<qreal>(1.2, side * 0.14), Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // The sizes are shares of the shorter side. At a side of 20 each link is 12.4 by 7.2; the left
  // one runs from -10 to 2.4 and the right one from -2.4 to 10, so they overlap by 4.8 and
  // together span the 20.
  const QSizeF link(side * 0.62, side * 0.36);
  const qreal radius = link.height() / 2;
  painter.drawRoundedRect(QRectF(QPointF(-link.width() + side * 0.12, -radius), link), radius, radius);
  painter.drawRoundedRect(QRectF(QPointF(-side * 0.12, -radius), link), radius, radius);
  painter.restore();
}

void paintCollectionMarks(QPainter& painter, const QRectF& image, const MinifigCard& card) {
  const qreal inset = MinifigGridItemView::kMarkInset;
  const QFont font = textStyleFont(TextStyle::caption2, true);
  if (card.copyCount >= 2) {
    paintCapsuleBadge(painter, QPointF(image.right() - inset, image.top() + inset), QLocale().toString(card.copyCount),
                      font, QSizeF(6, 2));
  }
  if (card.cameFromSet) {
    const qreal glyph = QFontMetricsF(font).height();
    // The circle is 8 larger than the text height and the symbol sits 4 inside it, so the symbol
    // is as tall as a line of the count's font.
    const QRectF circle(image.left() + inset, image.top() + inset, glyph + 8, glyph + 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardBadgeMaterial());
    painter.drawEllipse(circle);
    paintLinkSymbol(painter, circle.adjusted(4, 4, -4, -4), primaryForeground());
  }
}

}  // namespace

void paintMinifigCard(QPainter& painter, const QRect& rect, const MinifigCard& card, const QImage& picture) {
  card.item.paint(painter, rect, picture);
  // Without the save and restore, the antialiasing, pen and brush set for the marks would carry
  // over to the next card.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paintCollectionMarks(painter, MinifigGridItemView::pictureRect(rect), card);
  painter.restore();
}

MinifigCardDelegate::MinifigCardDelegate(MinifigCardSource source, ImageCacheService* service, QObject* parent)
    : CardDelegate(new CardPictures(BackgroundRemovalStrategy::vision, service), parent), source_(std::move(source)) {}

QSize MinifigCardDelegate::cardSize(int width) const { return MinifigGridItemView::cardSize(width); }

void MinifigCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // An empty source gives a blank card. The selection always comes from the grid, whatever the
  // source put there.
  MinifigCard card = source_ ? source_(index) : MinifigCard{};
  card.item.isSelected = isSelected(index);
  const QImage picture =
      pictures()->picture(card.item.imgURL.value_or(QString()), MinifigGridItemView::pictureRect(option.rect).size(),
                          painter->device()->devicePixelRatioF());
  paintMinifigCard(*painter, option.rect, card, picture);
}

}  // namespace pellworth
