/*
 * Draws a set card from its content and picture: background, picture with a corner badge, name,
 * then a line of facts. SetCardDelegate::paint reads the row's content from the card source, asks
 * its CardPictures for the picture fitted to the card's picture box, and hands both to
 * paintSetCard. That request may start a load, so a card can be painted without its picture first
 * and with it on a later repaint. Positions come from SetCardGeometry, so the drawing agrees with
 * the size the delegate reports.
 */
#include "Views/Sets/SetCardDelegate.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Sets/CardPainting.h"
#include "Views/Sets/CardPictures.h"
#include "Views/Sets/GridSizing.h"
#include "Views/Sets/SetListSymbols.h"

#include <QPainter>
#include <QPainterPath>

namespace pellworth {

namespace {

const QString kSeparator = QStringLiteral("·");

// The corner holds one mark, and ownership wins: an owned set shows the check even when it also
// has three copies.
void paintBadge(QPainter& painter, const QRectF& image, const SetCardContent& content) {
  const qreal inset = 6;
  if (content.isOwned) {
    const qreal side = QFontMetricsF(SetCardGeometry::captionFont()).height();
    paintCheckmarkCircle(painter, QRectF(image.right() - inset - side, image.top() + inset, side, side), systemGreen());
    return;
  }
  const QString count = content.countBadge();
  if (count.isEmpty()) return;
  paintCapsuleBadge(painter, QPointF(image.right() - inset, image.top() + inset), count,
                    textStyleFont(TextStyle::caption, true), QSizeF(6, 2));
}

// Lays the facts out from the left with a running x. An empty year or piece count is skipped along
// with its separator, so no stray dot remains. The star is placed from the right edge and does not
// move with the text.
void paintInformationRow(QPainter& painter, const QRectF& row, const SetCardContent& content) {
  painter.setFont(SetCardGeometry::captionFont());
  const QFontMetricsF metrics(painter.font());
  qreal x = row.left();
  const auto item = [&](const QString& text, const QColor& colour) {
    painter.setPen(colour);
    // The rectangle is one point wider than the measured text so that rounding does not clip it,
    // while x advances by the measured width plus a gap of 4.
    const qreal width = metrics.horizontalAdvance(text);
    painter.drawText(QRectF(x, row.top(), width + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    x += width + 4;
  };
  item(content.setNumber, secondaryForeground());
  for (const QString* fact : {&content.year, &content.pieces}) {
    if (fact->isEmpty()) continue;
    item(kSeparator, tertiaryForeground());
    item(*fact, secondaryForeground());
  }
  if (content.isFavorite) {
    const qreal side = metrics.height() * 0.9;
    paintFilledStar(painter, QRectF(row.right() - side, row.center().y() - side / 2, side, side), favoriteStarColor());
  }
}

}  // namespace

QString SetCardContent::countBadge() const {
  return copyCount >= 2 ? localizedFormat(QStringLiteral("setList.copyCount.%lld"), {copyCount}) : QString();
}

QString SetCardContent::accessibleText() const {
  QStringList spoken{name, setNumber, year, pieces};
  if (isOwned) spoken.append(localized(QStringLiteral("accessibility.inCollection")));
  if (copyCount >= 2) spoken.append(localizedFormat(QStringLiteral("accessibility.copyCount.%lld"), {copyCount}));
  if (isFavorite) spoken.append(localized(QStringLiteral("accessibility.favorited")));
  // A null QString compares equal to an empty one, so this drops the missing texts and the joined
  // result has no doubled commas.
  spoken.removeAll(QString());
  return spoken.join(QStringLiteral(", "));
}

void paintSetCard(QPainter& painter, const QRect& rect, const SetCardContent& content, const QImage& picture,
                  bool selected) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paintCardBackground(painter, QRectF(rect).adjusted(1, 1, -1, -1), SetCardGeometry::kCornerRadius, selected);

  const QRectF image = SetCardGeometry::pictureRect(rect);
  const qreal inner = image.width();
  paintCardPicture(painter, image, picture);
  paintBadge(painter, image, content);

  const QFont nameFont = SetCardGeometry::nameFont();
  const qreal lineSpacing = QFontMetricsF(nameFont).lineSpacing();
  painter.setPen(primaryForeground());
  paintCardName(painter, QPointF(image.left(), image.bottom() + SetCardGeometry::kImageSpacing), inner, content.name,
                nameFont);
  // Two name lines are counted even when the name fills one, which keeps the facts at the same
  // height across cards of equal width.
  const qreal nameBottom = image.bottom() + SetCardGeometry::kImageSpacing + 2 * lineSpacing;
  const qreal captionHeight = QFontMetricsF(SetCardGeometry::captionFont()).height();
  paintInformationRow(painter, QRectF(image.left(), nameBottom + SetCardGeometry::kTextSpacing, inner, captionHeight),
                      content);
  painter.restore();
}

SetCardDelegate::SetCardDelegate(SetCardSource source, ImageCacheService* service, QObject* parent)
    : CardDelegate(new CardPictures(BackgroundRemovalStrategy::floodFill, service), parent),
      source_(std::move(source)) {}

QSize SetCardDelegate::cardSize(int width) const { return SetCardGeometry::cardSize(width); }

void SetCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Calling an empty std::function would throw. The default content has an empty URL instead, for
  // which CardPictures returns a null image and requests nothing.
  const SetCardContent content = source_ ? source_(index) : SetCardContent{};
  const QImage picture = pictures()->picture(content.imageURL, SetCardGeometry::pictureRect(option.rect).size(),
                                             painter->device()->devicePixelRatioF());
  paintSetCard(*painter, option.rect, content, picture, isSelected(index));
}

}  // namespace pellworth
