#pragma once

#include <QFont>
#include <QRectF>
#include <QSize>

namespace pellworth {

// Adaptive columns: as many columns of `minimum` to `maximum` points as fit the width, `spacing`
// apart, the row centred when the columns reach their maximum.
struct GridMetrics {
  int columns = 1;
  int columnWidth = 0;
  int leadingInset = 0;  // space before the first column

  friend bool operator==(const GridMetrics&, const GridMetrics&) = default;
};

struct AdaptiveColumns {
  int minimum = 200;
  int maximum = 280;
  int spacing = 16;
};

GridMetrics adaptiveGridMetrics(int availableWidth, const AdaptiveColumns& columns = {});

// The card's geometry for a column width: padding 10, a 4:3 picture, 8 below it, the name in
// two lines of the headline font, 4 below, one caption line, padding 10.
struct SetCardGeometry {
  static constexpr int kPadding = 10;
  static constexpr int kImageSpacing = 8;
  static constexpr int kTextSpacing = 4;
  static constexpr int kCornerRadius = 12;

  static QFont nameFont();
  static QFont captionFont();
  static int imageHeight(int cardWidth);
  // Where the picture of the card at `card` goes.
  static QRectF pictureRect(const QRect& card);
  static QSize cardSize(int cardWidth);
};

}  // namespace pellworth
