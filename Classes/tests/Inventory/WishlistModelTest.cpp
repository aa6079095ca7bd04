/*
 * Checks how wishlist rows are put together from stored records and a catalog that the model
 * fetches through a callback. The tests insert dated records, save the store, build a model over
 * the same view and read its columns as display text. The catalog fixture is shared by the suite,
 * while the store fixture is a member and so is built anew per test.
 */
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "InventoryFixture.h"
#include "Model/WishlistItem.h"
#include "ViewModels/Inventory/WishlistModel.h"
#include "ViewModels/Sets/CatalogSetListModel.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

using Catalog = CatalogSetListModel;

class WishlistModelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { catalogFixture_ = new test::CatalogFixture(); }
  static void TearDownTestSuite() { delete catalogFixture_; }

  test::InventoryFixture store_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFixture_->open();

  // Age counts back from the fixture's clock, so a larger number is an older record: 30 becomes
  // addSecs(-1800). Callers save afterwards.
  std::shared_ptr<WishlistItem> wish(const std::optional<QString>& number, int minutesAgo) {
    auto item = store_.view.insert<WishlistItem>();
    item->setSetNumber(number);
    item->setDateAdded(store_.clock.addSecs(-60 * minutesAgo));
    return item;
  }
  static QStringList column(const WishlistModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) texts.append(model.index(row, column).data().toString());
    return texts;
  }

  static inline test::CatalogFixture* catalogFixture_ = nullptr;
};

}  // namespace

TEST_F(WishlistModelTest, KnownSetsShowTheCatalogsRowOthersTheStoredRecord) {
  // Ages 30, 10, 20 and 5 do not follow the order of insertion, so the expected order has to come
  // from the dates.
  wish(QStringLiteral("6000-1"), 30);
  auto stored = wish(QStringLiteral("10294"), 10);
  stored->setSetName(QStringLiteral("Titanic"));
  stored->setYear(2021);
  stored->setPieceCount(9090);
  stored->setThemeName(QStringLiteral("Icons"));
  wish(QStringLiteral("99999-1"), 20);
  // A record without a number adds to recordCount but gets no row: four records, three rows.
  wish(std::nullopt, 5);
  store_.save();

  WishlistModel model(store_.view, [this] { return catalog_; });
  EXPECT_EQ(model.recordCount(), 4);
  EXPECT_EQ(column(model, Catalog::SetNumberColumn),
            (QStringList{QStringLiteral("10294"), QStringLiteral("99999"), QStringLiteral("6000")}))
      << "newest first; a number without its suffix matches no catalog set";
  EXPECT_EQ(column(model, Catalog::NameColumn),
            (QStringList{QStringLiteral("Titanic"), QStringLiteral("99999-1"), QStringLiteral("Police Station")}));
  EXPECT_EQ(column(model, Catalog::ThemeColumn),
            (QStringList{QStringLiteral("Icons"), QStringLiteral("-"), QStringLiteral("Police")}));
  EXPECT_EQ(column(model, Catalog::YearColumn).first(), QStringLiteral("2021"));
  EXPECT_EQ(column(model, Catalog::PiecesColumn).first(), QLocale().toString(9090));
  EXPECT_FALSE(model.index(2, 0).data(Catalog::IsOwnedRole).toBool());
  EXPECT_EQ(model.index(2, 0).data(Catalog::ImageURLRole).toString(),
            QStringLiteral("http://127.0.0.1:9/img/sets/6000-1.jpg"));

  // With a null catalog the model falls back to the record, which has no name here, so the number
  // stands in.
  WishlistModel offline(store_.view, [] { return std::shared_ptr<RebrickableCatalog>(); });
  EXPECT_EQ(column(offline, Catalog::NameColumn).last(), QStringLiteral("6000-1"));
}

TEST_F(WishlistModelTest, RemovingDeletesOneRecordAndTheRowsFollowTheStore) {
  wish(QStringLiteral("6000-1"), 30);
  wish(QStringLiteral("6001-1"), 20);
  store_.save();
  WishlistModel model(store_.view, [this] { return catalog_; });
  ASSERT_EQ(model.rowCount(), 2);
  // The row count is read straight after the call, so a removal must reach the rows before
  // removeItem returns; the later insert is waited for.
  EXPECT_EQ(model.removeItem(QStringLiteral("6000-1")), std::nullopt);
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(store_.storedCount(WishlistItem::entityName()), 1);
  EXPECT_EQ(model.removeItem(QStringLiteral("6000")), std::nullopt) << "no such record: nothing happens";
  wish(QStringLiteral("6002-1"), 0);
  store_.save();
  ASSERT_EVENTUALLY_EQ(column(model, Catalog::SetNumberColumn),
                       (QStringList{QStringLiteral("6002"), QStringLiteral("6001")}));
  EXPECT_EQ(model.recordCount(), 2);
}
