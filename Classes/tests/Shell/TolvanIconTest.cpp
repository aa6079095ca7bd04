#include "Views/Shell/TolvanIconView.h"

#include <gtest/gtest.h>

#include <QIcon>

#include <algorithm>
#include <cstdlib>

using pellworth::applicationIcon;
using pellworth::renderTolvanIcon;

namespace {

// Samples points whose colour the drawing fixes: a transparent corner outside the rounded tile,
// the olive tile, the off-white card between the studs, and each tab beside the card's edge.
TEST(TolvanIcon, DrawsTheTileCardAndTabsWhereTheyBelong) {
  const int s = 256;
  const QImage icon = renderTolvanIcon(s);
  ASSERT_EQ(icon.size(), QSize(s, s));
  EXPECT_EQ(qAlpha(icon.pixel(1, 1)), 0);

  const QColor tile = icon.pixelColor(s / 2, int(0.08 * s));
  EXPECT_GT(tile.green(), tile.red());
  EXPECT_GT(tile.red(), tile.blue());
  EXPECT_LT(tile.green(), 140);

  const QColor card = icon.pixelColor(s / 2, s / 2);
  EXPECT_NEAR(card.red(), 240, 3);
  EXPECT_NEAR(card.blue(), 227, 3);

  struct Tab {
    qreal y;
    QColor colour;
  };
  for (const Tab& tab :
       {Tab{0.325, QColor::fromRgbF(0.98f, 0.82f, 0.18f)}, Tab{0.445, QColor::fromRgbF(0.21f, 0.60f, 0.90f)},
        Tab{0.565, QColor::fromRgbF(0.96f, 0.39f, 0.31f)}}) {
    const QColor seen = icon.pixelColor(int(0.81 * s), int(tab.y * s));
    EXPECT_NEAR(seen.red(), tab.colour.red(), 3) << tab.y;
    EXPECT_NEAR(seen.green(), tab.colour.green(), 3) << tab.y;
    EXPECT_NEAR(seen.blue(), tab.colour.blue(), 3) << tab.y;
  }
}

// Qt sends every size of the window icon to the X server for each new window, converting each to
// straight alpha first. With a 512-pixel size in premultiplied alpha, every alert's first showing
// waited for that conversion on Qt's global pool and for 1.4 MB to reach the X server.
TEST(ApplicationIcon, HoldsSmallSizesAlreadyInTheFormatTheWindowSystemTakes) {
  const QIcon icon = applicationIcon();
  ASSERT_FALSE(icon.availableSizes().isEmpty());
  for (const QSize& size : icon.availableSizes()) {
    const QImage held = icon.pixmap(size).toImage();
    EXPECT_EQ(held.format(), QImage::Format_ARGB32) << size.width();
    EXPECT_LE(size.width(), 128);
    // The same drawing, its translucent rim included: premultiplied again, it is the rendered icon.
    const QImage again = held.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage rendered = renderTolvanIcon(size.width());
    ASSERT_EQ(again.size(), rendered.size());
    int largestDifference = 0;
    for (int y = 0; y < rendered.height(); ++y) {
      for (int x = 0; x < rendered.width(); ++x) {
        const QRgb a = again.pixel(x, y);
        const QRgb b = rendered.pixel(x, y);
        for (const int difference :
             {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)})
          largestDifference = std::max(largestDifference, std::abs(difference));
      }
    }
    EXPECT_LE(largestDifference, 2) << size.width();
  }
}

}  // namespace
