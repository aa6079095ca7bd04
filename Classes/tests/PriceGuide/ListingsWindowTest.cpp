/*
 * Tests the window that lists one stored guide's sales: the handle that names the guide, the
 * columns and chart it shows, the sorting, and the decoding of large guides off the main thread. A
 * test stores guides for the fixture's set, opens a window from a handle and reads the result
 * through the table's model and the window's texts. The tests of background decoding clear the
 * shared SalesFiguresCache first, because sales kept there would be shown at once and no loading
 * state would appear.
 */
#include "Concurrency/ServiceThreads.h"
#include "PriceGuideTestSupport.h"
#include "ScopedDefaultLocale.h"
#include "TimeBounds.h"
#include "Views/PriceGuide/ListingsWindow.h"
#include "Views/PriceGuide/MonthlyDistributionChart.h"
#include "Views/PriceGuide/SalesFiguresCache.h"

#include "ActivitySpinner.h"

#include <QAbstractItemModel>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QThreadPool>
#include <algorithm>

namespace pellworth::test {
namespace {

class ListingsWindowTest : public PriceGuideTest {
 protected:
  // Points at the fixture's set by its object URI. The number is the text the window's title
  // begins with.
  ListingsWindowHandle handle(const QString& condition, const QString& guideType) {
    return {set_->objectID().uriRepresentation(), condition, guideType, QStringLiteral("75192-1")};
  }

  // Reads the cells in the model's present row order, so a call after sortByColumn shows what the
  // sorting did.
  static QStringList column(const QTableView& table, int index) {
    QStringList cells;
    const QAbstractItemModel* model = table.model();
    for (int row = 0; row < model->rowCount(); ++row) cells.append(model->index(row, index).data().toString());
    return cells;
  }

  // Counts group their digits ("1,200 entries").
  ScopedDefaultLocale english_{QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST(ListingsWindowHandle, TravelsAsItsFourKeysAndNeedsAllOfThem) {
  const ListingsWindowHandle handle{QUrl(QStringLiteral("x-store://A/CatalogSet/p1")), QStringLiteral("new"),
                                    QStringLiteral("sold"), QStringLiteral("75192-1")};
  const QVariantMap map = handle.toVariantMap();
  // QVariantMap keeps its keys sorted, so this list is alphabetical whatever the order of the
  // fields.
  EXPECT_EQ(map.keys(), (QStringList{"catalogSetURI", "condition", "guideType", "setNumberDisplay"}));
  EXPECT_EQ(ListingsWindowHandle::fromVariantMap(map), handle);
  for (const QString& key : map.keys()) {
    QVariantMap missing = map;
    missing.remove(key);
    EXPECT_EQ(ListingsWindowHandle::fromVariantMap(missing), std::nullopt) << key.toStdString();
    // A value of the wrong type counts as missing. QVariant would readily convert 7 to the string
    // "7", so converting alone is not a sufficient check.
    missing.insert(key, 7);
    EXPECT_EQ(ListingsWindowHandle::fromVariantMap(missing), std::nullopt) << key.toStdString();
  }
  ListingsWindowHandle other = handle;
  // The displayed number takes part in equality and in the map, even though both handles name the
  // same stored set.
  other.setNumberDisplay = QStringLiteral("75192");
  EXPECT_NE(other, handle);
  EXPECT_NE(other.toVariantMap(), map);
}

TEST_F(ListingsWindowTest, SoldGuideShowsChartAndSortableSalesWithFlags) {
  guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"),
        {sale(utc(2026, 5, 20), "300", 1, QStringLiteral("uk"), QStringLiteral("EL")),
         sale(std::nullopt, "50", 3, QStringLiteral("USA")), sale(utc(2026, 4, 2), "100", 2, QStringLiteral("D1"))})
      ->setCurrency(QStringLiteral("EUR"));
  ListingsWindow window(handle(QStringLiteral("new"), QStringLiteral("sold")), &view());
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("75192-1 \u00B7 New \u00B7 Sold"));
  EXPECT_EQ(window.countText(), QStringLiteral("3 entries"));
  ASSERT_NE(window.chart(), nullptr);
  // The undated sale adds no month; April and May come from the two dated ones.
  EXPECT_EQ(window.chart()->monthLabels(), (QStringList{"Apr", "May"}));
  QTableView* table = window.table();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->model()->columnCount(), 5);

  // Loaded order first: newest dated sale first, then the undated one.
  EXPECT_EQ(column(*table, 2), (QStringList{"\u20AC300.00", "\u20AC100.00", "\u20AC50.00"}));
  // Codes are shown in upper case, and only a pair of letters that names a country gets a flag:
  // "uk" has one, "D1" and "USA" stay plain text.
  EXPECT_EQ(column(*table, 3), (QStringList{"\U0001F1EC\U0001F1E7 UK", "D1", "USA"}));
  // The flag is that of Greece while the text keeps the code as stored, EL. Sales without a second
  // code leave the cell empty.
  EXPECT_EQ(column(*table, 4), (QStringList{"\U0001F1EC\U0001F1F7 EL", "", ""}));
  // Row 2 is the undated sale, whose date cell holds a dash.
  EXPECT_EQ(column(*table, 0)[2], QStringLiteral("\u2014"));

  table->sortByColumn(0, Qt::AscendingOrder);  // undated before every dated sale
  EXPECT_EQ(column(*table, 2), (QStringList{"\u20AC50.00", "\u20AC100.00", "\u20AC300.00"}));
  // Sorted as text, €50.00 would come first here, since "5" is greater than "3" and "1".
  table->sortByColumn(2, Qt::DescendingOrder);  // by amount, not by text
  EXPECT_EQ(column(*table, 2), (QStringList{"\u20AC300.00", "\u20AC100.00", "\u20AC50.00"}));
  table->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(column(*table, 1), (QStringList{"1", "2", "3"}));
}

TEST_F(ListingsWindowTest, StockGuideHasNoChartAndSortsUnknownShippingWithNotShipping) {
  QList<PriceSale> listings{sale(utc(2026, 3, 5), "10"), sale(utc(2026, 5, 5), "20"), sale(std::nullopt, "30")};
  // The third listing is left unset, which is the unknown state the last assertion looks for.
  listings[0].shippingAvailable = true;
  listings[1].shippingAvailable = false;
  guide(QStringLiteral("bricklink"), QStringLiteral("used"), QStringLiteral("stock"), listings);
  ListingsWindow window(handle(QStringLiteral("used"), QStringLiteral("stock")), &view());
  window.show();
  EXPECT_EQ(window.chart(), nullptr);
  EXPECT_EQ(window.currency(), QStringLiteral("USD"));
  QTableView* table = window.table();
  ASSERT_NE(table, nullptr);
  // A stock guide has three columns where a sold guide has five.
  ASSERT_EQ(table->model()->columnCount(), 3);
  table->sortByColumn(2, Qt::DescendingOrder);
  const QStringList ships = column(*table, 2);
  ASSERT_EQ(ships.size(), 3);
  EXPECT_EQ(ships[0], QStringLiteral("\u2714"));
  // Unknown and not shipping are equal to the sorting, so their order between themselves is open;
  // a set compares them without fixing it.
  EXPECT_EQ(QSet<QString>(ships.begin() + 1, ships.end()), (QSet<QString>{"\u2715", "\u2014"}));
}

TEST_F(ListingsWindowTest, UnknownSetOrGuideShowsTheEmptyState) {
  // This guide differs from the first case below only in its condition, so finding the set is not
  // enough. The second case names a set that is not in the store.
  guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"), {sale(utc(2026, 5, 5), "1")});
  const ListingsWindowHandle cases[] = {
      handle(QStringLiteral("used"), QStringLiteral("sold")),
      {QUrl(QStringLiteral("x-store://nowhere/CatalogSet/p999")), QStringLiteral("new"), QStringLiteral("sold"),
       QStringLiteral("1-1")},
  };
  for (const ListingsWindowHandle& unknown : cases) {
    ListingsWindow window(unknown, &view());
    window.show();
    EXPECT_EQ(window.table(), nullptr);
    EXPECT_EQ(window.countText(), QStringLiteral("0 entries"));
    EXPECT_EQ(window.currency(), QStringLiteral("USD"));
  }
}

TEST_F(ListingsWindowTest, ALargeGuidesSalesAreDecodedOffTheMainThreadThenKept) {
  SalesFiguresCache::shared().clear();
  auto sold = guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"),
                    manySales(1200, utc(2026, 6, 14), "12.50"));
  // Below this size the details need no background decoding, and the loading state checked further
  // down would never appear.
  ASSERT_GT(sold->priceDetailJSON()->size(), SalesFiguresCache::kInlineDetailChars);
  ListingsWindow window(handle(QStringLiteral("new"), QStringLiteral("sold")), &view());
  QSignalSpy loaded(&window, &ListingsWindow::salesLoaded);
  // The spinner has no meta-object of its own: a cast tells it from other widgets.
  const auto spinning = [&] {
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    return std::any_of(widgets.begin(), widgets.end(),
                       [](QWidget* widget) { return dynamic_cast<ActivitySpinner*>(widget) != nullptr; });
  };
  window.show();
  // These checks come before the test waits on the event loop, while the decoded sales are still
  // to be delivered.
  ASSERT_TRUE(window.isLoadingSales());
  EXPECT_EQ(window.table(), nullptr);
  // While loading, the count is blank rather than "0 entries", which is what an unknown guide
  // shows.
  EXPECT_EQ(window.countText(), QString());
  EXPECT_TRUE(spinning());
  ASSERT_TRUE(loaded.wait(test::timeBound(10000)));
  EXPECT_FALSE(window.isLoadingSales());
  EXPECT_EQ(window.countText(), QStringLiteral("1,200 entries"));
  ASSERT_NE(window.table(), nullptr);
  EXPECT_EQ(window.table()->model()->rowCount(), 1200);
  EXPECT_EQ(column(*window.table(), 2).first(), QStringLiteral("$12.50"));
  EXPECT_FALSE(spinning());

  // Another window of the same stored guide shows the kept sales at once.
  ListingsWindow again(handle(QStringLiteral("new"), QStringLiteral("sold")), &view());
  again.show();
  EXPECT_FALSE(again.isLoadingSales());
  EXPECT_EQ(again.countText(), QStringLiteral("1,200 entries"));
}

// A second load while the first decodes: only the newer load's sales land, and once.
TEST_F(ListingsWindowTest, ALoadSupersedesTheDecodingBeforeIt) {
  SalesFiguresCache::shared().clear();
  auto sold = guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"),
                    manySales(1200, utc(2026, 6, 14)));
  ListingsWindow window(handle(QStringLiteral("new"), QStringLiteral("sold")), &view());
  QSignalSpy loaded(&window, &ListingsWindow::salesLoaded);
  window.load();
  ASSERT_TRUE(window.isLoadingSales());
  // The count changes from 1,200 to 1,100 between the loads, so the final text tells which of them
  // landed.
  sold->setPriceDetailJSON(CachedPriceGuideJSON::encodePriceDetails(manySales(1100, utc(2026, 6, 14))));
  view().save();
  window.load();
  ASSERT_TRUE(loaded.wait(test::timeBound(10000)));
  // Lets the superseded decoding finish, then gives the event loop time to deliver it. Counting
  // the signals any sooner could miss a late second one.
  waitForPool(backgroundPool(), test::timeBound(10000));
  QTest::qWait(10);
  EXPECT_EQ(loaded.size(), 1);
  EXPECT_EQ(window.countText(), QStringLiteral("1,100 entries"));
}

}  // namespace
}  // namespace pellworth::test
