/*
 * Checks the model behind a minifigure's page: the catalog facts it loads, the copies it counts
 * and the changes it makes to copies and wishlist records. Each test inserts its records first,
 * because building the model through the fixture also saves them. Counts, tabs and selection can
 * be read at once, whereas the facts arrive later through the event loop. Operations that change
 * the store return an error only when they fail, so an expected false means success. Several
 * results are counted again in a separate context to show that they reached the store.
 */
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "Inventory/InventoryFixture.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ViewModels/Minifigs/MinifigDetailViewModel.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace pellworth;
using MinifigTab = MinifigDetailViewModel::MinifigTab;

namespace {

class MinifigDetailViewModelTest : public testing::Test {
 protected:
  test::CatalogFixture catalogFile_;
  // Initialized from the catalog file, so it must be declared after it. Tests can reset this
  // pointer to leave the model without a catalog.
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  test::InventoryFixture store_;
  NotificationCenter center_;

  // The figure comes from a catalog opened just for this, so it is found even after the shared
  // pointer was reset. An unknown number gives a bare figure with no name and 0 parts.
  std::unique_ptr<MinifigDetailViewModel> page(const QString& figNum = QStringLiteral("fig-000001")) {
    store_.save();
    const auto figure =
        catalogFile_.open()->minifig(figNum).value_or(RebrickableCatalog::CatalogMinifigResult{figNum, {}, 0, {}});
    // The closures read the fixture's members when called, so the model sees the catalog pointer
    // and the clock as they are then.
    return std::make_unique<MinifigDetailViewModel>(
        figure, MinifigDetailViewModel::Environment{&store_.view, [this] { return catalog_; },
                                                    [this] { return store_.clock; }, &center_});
  }
  // A larger number of minutes makes an older record. The returned object is still unsaved, so a
  // test can set more fields before the page is built.
  std::shared_ptr<MinifigCollectionItem> record(const QString& figNum, int minutesAgo = 0, bool wishlisted = false,
                                                bool trashed = false) {
    auto item = store_.view.insert<MinifigCollectionItem>();
    item->setFigNum(figNum);
    item->setDateAdded(store_.clock.addSecs(-60 * minutesAgo));
    item->setIsWishlisted(wishlisted);
    item->setIsTrashed(trashed);
    return item;
  }
  // Counts in a new background context, not in the one the model edits, so a change that was made
  // but not saved does not pass.
  int stored(const QString& format, const QVariantList& arguments = {}) {
    return store_.persistence.newBackgroundContext()->count(
        FetchRequest(MinifigCollectionItem::entityName(), Predicate::fromFormat(format, arguments)));
  }
};

}  // namespace

// The containment query gives one row per set number and quantity over every inventory version:
// the fixture's 6000-1 holds the figure once in its first version and twice in its second.
TEST_F(MinifigDetailViewModelTest, EachContainingSetIsListedOnceInTheQueryOrder) {
  const QList<RebrickableCatalog::SubSetResult> rows = catalog_->setsContainingMinifig(QStringLiteral("fig-000001"));
  ASSERT_EQ(rows.size(), 3) << "the fixture must repeat a set for this test to mean anything";
  // The three rows fold into two sets: 6000-1 keeps its first place and its second row is dropped.
  EXPECT_EQ(test::setNumbers(MinifigDetailViewModel::containingSets(*catalog_, QStringLiteral("fig-000001"))),
            (QStringList{QStringLiteral("6000-1"), QStringLiteral("6005-1")}));
}

TEST_F(MinifigDetailViewModelTest, ASetNumberTheCatalogHasNoSetForIsLeftOut) {
  // Both inventories hold the figure, but only 6001-1 is also a set in the catalog. 9999-1 has an
  // inventory and nothing to show for it, so it must not appear.
  catalogFile_.execute(
      QStringLiteral("INSERT INTO inventories VALUES (30, 1, '9999-1'), (31, 1, '6001-1');"
                     "INSERT INTO inventory_minifigs VALUES (30, 'fig-000002', 1), (31, 'fig-000002', 3);"));
  EXPECT_EQ(test::setNumbers(MinifigDetailViewModel::containingSets(*catalog_, QStringLiteral("fig-000002"))),
            QStringList{QStringLiteral("6001-1")});
}

TEST_F(MinifigDetailViewModelTest, YearRangeText) {
  using Range = RebrickableCatalog::YearRange;
  // Equal years collapse into one, different ones are joined by an en dash, and a missing range
  // gives no text at all instead of an empty one.
  EXPECT_EQ(MinifigDetailViewModel::yearRangeText(Range{2015, 2015}), QStringLiteral("2015"));
  EXPECT_EQ(MinifigDetailViewModel::yearRangeText(Range{2015, 2020}), QStringLiteral("2015\u20132020"));
  EXPECT_FALSE(MinifigDetailViewModel::yearRangeText(std::nullopt));
}

TEST_F(MinifigDetailViewModelTest, TheCatalogFactsArriveOffTheMainThreadAndWithoutACatalogThereAreNone) {
  const auto model = page();
  // No event loop has turned since the model was made, so the facts cannot have been delivered
  // yet.
  EXPECT_FALSE(model->facts().has_value());
  ASSERT_EVENTUALLY(model->facts().has_value());
  EXPECT_EQ(model->facts()->yearRangeText, QStringLiteral("2015\u20132020"));
  EXPECT_EQ(model->facts()->containingSets.size(), 2);

  // Without a catalog the facts still arrive, only empty. That keeps "still loading" apart from
  // "nothing known".
  catalog_.reset();
  const auto without = page();
  ASSERT_EVENTUALLY(without->facts().has_value());
  EXPECT_FALSE(without->facts()->yearRangeText);
  EXPECT_TRUE(without->facts()->containingSets.isEmpty());
}

// Records, not quantities; a disposed copy is owned, a trashed one or a wishlist record is not.
TEST_F(MinifigDetailViewModelTest, OwnedCopiesCountRecordsOfTheFigureOutsideTheTrashAndTheWishlist) {
  // Of these five records two count: this one, once despite its quantity of 3, and the disposed
  // one. The trashed, the wished for and the other figure's record do not.
  record(QStringLiteral("fig-000001"), 5)->setQuantity(3);
  record(QStringLiteral("fig-000001"), 4)->setIsDisposed(true);
  record(QStringLiteral("fig-000001"), 3, false, true);
  record(QStringLiteral("fig-000001"), 2, true);
  record(QStringLiteral("fig-000002"), 1);
  const auto model = page();
  EXPECT_EQ(model->ownedCount(), 2);
  EXPECT_TRUE(model->isWishlisted());
  // The inventory tab is there because at least one copy is owned.
  EXPECT_EQ(model->tabs(), (QList<MinifigTab>{MinifigTab::overview, MinifigTab::parts, MinifigTab::inventory}));
}

TEST_F(MinifigDetailViewModelTest, AddCopyMakesALooseOwnedCopyAndSelectsIt) {
  const auto model = page();
  EXPECT_EQ(model->tabs(), (QList<MinifigTab>{MinifigTab::overview, MinifigTab::parts}));
  // Attached before the copy is added; a single add must announce the new count exactly once.
  QSignalSpy counted(model.get(), &MinifigDetailViewModel::ownedCountChanged);
  EXPECT_FALSE(model->addCopy());
  EXPECT_EQ(model->ownedCount(), 1);
  EXPECT_EQ(counted.count(), 1);
  const auto copy = model->selectedInstance();
  ASSERT_NE(copy, nullptr);
  // Name, part count and image are taken over from the catalog's figure, and the date comes from
  // the environment's clock.
  EXPECT_EQ(copy->name(), QStringLiteral("Police Officer"));
  EXPECT_EQ(copy->numParts(), 4);
  EXPECT_EQ(copy->imgURL(), QStringLiteral("http://127.0.0.1:9/img/fig-000001.jpg"));
  EXPECT_EQ(copy->quantity(), 1);
  EXPECT_EQ(copy->sourceType(), QStringLiteral("external"));
  EXPECT_EQ(copy->dateAdded(), store_.clock);
  EXPECT_EQ(
      stored(QStringLiteral("figNum == %@ AND isWishlisted == NO AND isTrashed == NO"), {QStringLiteral("fig-000001")}),
      1);
  // The new copy is selected and brings the inventory tab with it, yet the page stays on the tab
  // the user was reading.
  EXPECT_EQ(model->selectedTab(), MinifigTab::overview);
}

TEST_F(MinifigDetailViewModelTest, AFailedAddIsReportedAndLeavesNothingBehind) {
  store_.save();
  store_.refuseWrites(QStringLiteral("MinifigCollectionItem"));
  const auto model = page();
  EXPECT_TRUE(model->addCopy().has_value());
  EXPECT_EQ(model->ownedCount(), 0);
  EXPECT_FALSE(model->selectedInstanceID().has_value());
  // The refused copy must not stay pending in the shared context, or the next successful save
  // would write it after all.
  EXPECT_FALSE(store_.view.hasChanges());
}

// Two wishlist records, one of them trashed: each click deletes one record, and the label stays
// until the last one is gone.
TEST_F(MinifigDetailViewModelTest, TheWishlistToggleDeletesOneRecordAtATime) {
  record(QStringLiteral("fig-000001"), 2, true);
  record(QStringLiteral("fig-000001"), 1, true, true);
  const auto model = page();
  ASSERT_TRUE(model->isWishlisted());
  EXPECT_FALSE(model->toggleWishlist());
  EXPECT_TRUE(model->isWishlisted());
  EXPECT_FALSE(model->toggleWishlist());
  EXPECT_FALSE(model->isWishlisted());
  EXPECT_EQ(stored(QStringLiteral("isWishlisted == YES")), 0);

  // With no record left the same call works the other way and makes one new wishlist record
  // outside the trash.
  EXPECT_FALSE(model->toggleWishlist());
  EXPECT_TRUE(model->isWishlisted());
  EXPECT_EQ(stored(QStringLiteral("figNum == %@ AND isWishlisted == YES AND isTrashed == NO"),
                   {QStringLiteral("fig-000001")}),
            1);
  EXPECT_EQ(model->ownedCount(), 0) << "a wishlist record is never an owned copy";
}

TEST_F(MinifigDetailViewModelTest, TheOldestCopyIsSelectedFirstAndTrashingTheSelectedOneClearsTheSelection) {
  // The newer copy is inserted first, so picking by order of insertion would choose the wrong one.
  const auto newer = record(QStringLiteral("fig-000001"), 1);
  const auto older = record(QStringLiteral("fig-000001"), 10);
  const auto model = page();
  model->selectFirstCopy();
  ASSERT_EQ(model->selectedInstanceID(), older->objectID());

  // Trashing a copy that is not selected leaves the selection alone; only losing the selected one
  // clears it.
  EXPECT_FALSE(model->moveToTrash(newer->objectID()));
  EXPECT_EQ(model->selectedInstanceID(), older->objectID());
  EXPECT_FALSE(model->moveToTrash(older->objectID()));
  EXPECT_FALSE(model->selectedInstanceID().has_value());
  EXPECT_EQ(older->trashedDate(), store_.clock);
  EXPECT_EQ(model->ownedCount(), 0);
  // The last owned copy is gone, and the inventory tab goes with it.
  EXPECT_EQ(model->tabs(), (QList<MinifigTab>{MinifigTab::overview, MinifigTab::parts}));
}

TEST_F(MinifigDetailViewModelTest, TheFavouriteToggleFlipsAndAFailedSaveRestoresIt) {
  const auto copy = record(QStringLiteral("fig-000001"));
  const auto model = page();
  EXPECT_FALSE(model->toggleFavorite(copy->objectID()));
  EXPECT_TRUE(copy->isFavorite());
  EXPECT_EQ(stored(QStringLiteral("isFavorite == YES")), 1);

  // Writes are refused only after the first change was saved, so the store holds the star. The
  // second call tries to remove it, fails and must put it back.
  store_.refuseWrites(QStringLiteral("MinifigCollectionItem"));
  EXPECT_TRUE(model->toggleFavorite(copy->objectID()).has_value());
  EXPECT_TRUE(copy->isFavorite()) << "the failed change is not shown as made";
}

TEST_F(MinifigDetailViewModelTest, OpenSetAsksForTheSetNumberAsTheCatalogStoresIt) {
  QVariantMap posted;
  // The observer has to be in place before the set is opened, because the posted values are
  // checked right after the call.
  center_.addObserver(NotificationNames::kNavigateToSet, &center_, [&](const QVariantMap& info) { posted = info; });
  const auto model = page();
  model->openSet(*catalog_->setByNumber(QStringLiteral("6005-1")));
  // The number keeps its "-1" ending, since the receiver looks the set up by its stored number.
  EXPECT_EQ(posted.value(NotificationKeys::kSetNum), QVariant(QStringLiteral("6005-1")));
}
