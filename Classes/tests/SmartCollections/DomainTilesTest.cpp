#include "PlatformAdjustments.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "Views/SmartCollections/DomainSelectorView.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTest>
#include <QToolButton>

using namespace pellworth;

namespace {

// The colour of a tile's top edge, in the middle.
QRgb topEdge(QToolButton* tile) { return tile->grab().toImage().pixel(tile->width() / 2, 1); }

}  // namespace

// The tile the keyboard is on wears the accent colour's ring and the others do not; Space chooses it.
TEST(DomainTiles, TheFocusedTileShowsItAndSpaceChoosesIt) {
  DomainSelectorView chooser;
  chooser.show();
  chooser.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
  const auto tiles = chooser.findChildren<QToolButton*>(QStringLiteral("domainTile"));
  ASSERT_EQ(tiles.size(), 6);
  QList<const FilterDomain*> chosen;
  QObject::connect(&chooser, &DomainSelectorView::domainSelected,
                   [&](const FilterDomain* domain) { chosen.append(domain); });
  tiles[0]->setFocus(Qt::TabFocusReason);
  for (qsizetype focused = 0; focused < tiles.size(); ++focused) {
    SCOPED_TRACE(focused);
    ASSERT_TRUE(tiles[focused]->hasFocus());
    for (qsizetype i = 0; i < tiles.size(); ++i) {
      if (i == focused)
        EXPECT_EQ(topEdge(tiles[i]), accentColor().rgb());
      else
        EXPECT_NE(topEdge(tiles[i]), accentColor().rgb()) << "tile " << i;
    }
    QTest::keyClick(tiles[focused], Qt::Key_Space);
    ASSERT_EQ(chosen.size(), focused + 1);
    EXPECT_EQ(chosen.last(), FilterDomainRegistry::groupedDomains().at(focused / 3).domains.at(focused % 3));
    QTest::keyClick(tiles[focused], Qt::Key_Right);
  }
}
