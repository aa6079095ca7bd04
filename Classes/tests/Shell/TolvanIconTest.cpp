#include "Views/Shell/TolvanIconView.h"

#include <gtest/gtest.h>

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

}  // namespace
