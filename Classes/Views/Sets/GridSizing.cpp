/*
 * Splits a width into card columns and works out the size and picture area of one set card. The
 * painting code steps down the card by the same paddings, picture height and font heights that
 * cardSize adds up, so the two have to change together.
 */
#include "Views/Sets/GridSizing.h"

#include "PlatformAdjustments.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace pellworth {

GridMetrics adaptiveGridMetrics(int availableWidth, const AdaptiveColumns& spec) {
  const int width = std::max(0, availableWidth);
  GridMetrics metrics;
  // The added spacing makes up for the gap that the last column lacks: 900 points with the default
  // columns give 916 / 216 = 4 columns, each (900 - 48) / 4 = 213 wide.
  metrics.columns = std::max(1, (width + spec.spacing) / (spec.minimum + spec.spacing));
  const int share = (width - (metrics.columns - 1) * spec.spacing) / metrics.columns;
  // At 400 points the single column's share is cut to 280 and the inset becomes 60; below the
  // minimum, the one column keeps its minimum width and overflows.
  metrics.columnWidth = std::clamp(share, spec.minimum, spec.maximum);
  const int used = metrics.columns * metrics.columnWidth + (metrics.columns - 1) * spec.spacing;
  metrics.leadingInset = std::max(0, (width - used) / 2);
  return metrics;
}

QFont SetCardGeometry::nameFont() { return textStyleFont(TextStyle::body, true); }

QFont SetCardGeometry::captionFont() { return textStyleFont(TextStyle::caption); }

int SetCardGeometry::imageHeight(int cardWidth) {
  const int inner = std::max(0, cardWidth - 2 * kPadding);
  return int(std::lround(inner * 3.0 / 4.0));
}

QRectF SetCardGeometry::pictureRect(const QRect& card) {
  return {qreal(card.left() + kPadding), qreal(card.top() + kPadding), qreal(card.width() - 2 * kPadding),
          qreal(imageHeight(card.width()))};
}

QSize SetCardGeometry::cardSize(int cardWidth) {
  const int nameHeight = 2 * QFontMetrics(nameFont()).lineSpacing();
  const int captionHeight = QFontMetrics(captionFont()).height();
  const int height =
      kPadding + imageHeight(cardWidth) + kImageSpacing + nameHeight + kTextSpacing + captionHeight + kPadding;
  return {cardWidth, height};
}

}  // namespace pellworth
