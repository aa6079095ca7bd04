/*
 * Checks the page of a catalog set: adding a copy, toggling the wishlist, loading building
 * instructions, moving to other sets, and the relations the catalog gives for a set. A test builds
 * a view model over the fixture's catalog and store, calls a command, lets the event loop run
 * where the work is in the background, and then compares the model's state and signals with what a
 * separate context or connection reads from the store. Several tests make the store refuse inserts
 * or reads first, to see that a failed change leaves nothing behind. The last two tests call
 * SetRelations directly, without a page.
 */
#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/WishlistItem.h"
#include "SetDetailTestSupport.h"
#include "TimeBounds.h"
#include "ViewModels/SetDetail/CatalogSetDetailViewModel.h"
#include "support/StoreReadFailure.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QScopeGuard>
#include <QSignalSpy>

#include <mutex>

namespace pellworth {
namespace {

// Pages of one test share the fixture's catalog and store, so a second page sees what the first
// one stored.
class CatalogSetDetailViewModelTest : public test::SetDetailTest {
 protected:
  // The number must be in the fixture's catalog, since the lookup result is dereferenced
  // unchecked; for a set the catalog lacks, build the result by hand and use pageFor().
  std::unique_ptr<CatalogSetDetailViewModel> page(const QString& setNumber) {
    return pageFor(*catalog_->setByNumber(setNumber));
  }
  std::unique_ptr<CatalogSetDetailViewModel> pageFor(const RebrickableCatalog::CatalogSetResult& set) {
    return std::make_unique<CatalogSetDetailViewModel>(set, pageEnvironment());
  }
  // Runs the event loop until no add is under way and the relations have arrived. Gives false on a
  // timeout, so callers assert it before they look at the page.
  static bool settle(CatalogSetDetailViewModel& model) {
    return test::waitFor([&] { return !model.isAdding() && model.relations().has_value(); });
  }
};

TEST_F(CatalogSetDetailViewModelTest, AddingCreatesOneCopyWithItsInventoryAndMinifigures) {
  const auto model = page(QStringLiteral("6000-1"));
  ASSERT_TRUE(settle(*model));
  EXPECT_FALSE(model->isInCollection());
  QSignalSpy shown(model.get(), &CatalogSetDetailViewModel::showOwnedCopyRequested);

  model->addToCollection();
  // The add runs in the background, so the page must report it before the event loop has turned;
  // this flag is also what makes the second click below harmless.
  EXPECT_TRUE(model->isAdding());
  model->addToCollection();  // a second click while adding does nothing
  ASSERT_TRUE(settle(*model));

  EXPECT_TRUE(model->isInCollection());
  ASSERT_TRUE(model->addedSet());
  EXPECT_EQ(count(QStringLiteral("BrickSet")), 1);
  // A new context reads what was really stored, not objects the page may still hold in memory.
  const auto reader = persistence_.newBackgroundContext();
  const auto copy = std::static_pointer_cast<BrickSet>(reader->existingObject(*model->addedSet()));
  EXPECT_EQ(copy->acquisitionType(), QStringLiteral("unknown"));
  EXPECT_TRUE(copy->id().has_value());
  EXPECT_EQ(copy->catalogSet()->setNumber(), QStringLiteral("6000-1"));
  EXPECT_FALSE(copy->catalogSet()->catalogSetParts().isEmpty());
  EXPECT_GT(
      count(QStringLiteral("MinifigCollectionItem"), QStringLiteral("figNum == %@"), {QStringLiteral("fig-000001")}),
      0);
  // The add must leave nothing unsaved in the view's context, where a later, unrelated save would
  // write it.
  EXPECT_FALSE(view().hasChanges());

  model->viewInCollection();
  ASSERT_EQ(shown.count(), 1);
  EXPECT_EQ(shown.at(0).at(0).value<ObjectID>(), *model->addedSet());
}

// One trashed copy plus the new one makes two rows. The trashed copy neither marks the set as
// owned nor is picked by viewInCollection(), although it was there first.
TEST_F(CatalogSetDetailViewModelTest, TrashedCopiesDoNotCountAndAddingMakesAnotherCopy) {
  ownedCopy(QStringLiteral("6000-1"), /*trashed=*/true);
  const auto model = page(QStringLiteral("6000-1"));
  ASSERT_TRUE(settle(*model));
  EXPECT_FALSE(model->isInCollection());
  model->addToCollection();
  ASSERT_TRUE(settle(*model));
  EXPECT_EQ(count(QStringLiteral("BrickSet")), 2);

  // Without an add on the page, the first untrashed copy is the one to show.
  const auto other = page(QStringLiteral("6000-1"));
  ASSERT_TRUE(settle(*other));
  QSignalSpy shown(other.get(), &CatalogSetDetailViewModel::showOwnedCopyRequested);
  other->viewInCollection();
  ASSERT_EQ(shown.count(), 1);
  EXPECT_EQ(shown.at(0).at(0).value<ObjectID>(), *model->addedSet());
}

TEST_F(CatalogSetDetailViewModelTest, AFailedSyncMakesNoCopyAndSaysSo) {
  // A hand-made result for a number the catalog does not hold, so the sync behind the add fails
  // before any copy is made.
  RebrickableCatalog::CatalogSetResult unknown{QStringLiteral("9999-1"), QStringLiteral("Ghost"), 2020, 1, 1, {}};
  const auto model = pageFor(unknown);
  QSignalSpy errors(model.get(), &CatalogSetDetailViewModel::errorOccurred);
  model->addToCollection();
  ASSERT_TRUE(settle(*model));
  EXPECT_FALSE(model->isInCollection());
  EXPECT_EQ(count(QStringLiteral("BrickSet")), 0);
  ASSERT_EQ(errors.count(), 1);
  // The second argument of the signal carries the message, which must name the set that failed.
  EXPECT_TRUE(errors.at(0).at(1).toString().contains(QStringLiteral("9999-1")));
}

// The sync itself can succeed here; the insert of the copy is what the store refuses. The copy and
// its minifigures must go together, so neither table may keep a row.
TEST_F(CatalogSetDetailViewModelTest, ACopyThatCannotBeSavedIsNeverShownAsInTheCollection) {
  refuseInserts(QStringLiteral("BrickSet"));
  const auto model = page(QStringLiteral("6000-1"));
  QSignalSpy errors(model.get(), &CatalogSetDetailViewModel::errorOccurred);
  model->addToCollection();
  ASSERT_TRUE(settle(*model));
  EXPECT_FALSE(model->isInCollection());
  EXPECT_FALSE(model->addedSet());
  EXPECT_EQ(errors.count(), 1);
  EXPECT_FALSE(view().hasChanges());  // no unsaved copy left to be written by a later save
  EXPECT_EQ(count(QStringLiteral("BrickSet")), 0);
  EXPECT_EQ(count(QStringLiteral("MinifigCollectionItem")), 0);
}

TEST_F(CatalogSetDetailViewModelTest, AnAddThatEndsAfterThePageClosedStillStoresTheCopy) {
  auto model = page(QStringLiteral("6000-1"));
  model->addToCollection();
  // Destroys the page while its add is still running. The work may not depend on the page, and as
  // there is no model left to ask, the test polls the store for the copy.
  model.reset();
  EXPECT_TRUE(test::waitFor([&] { return count(QStringLiteral("BrickSet")) == 1; }));
}

TEST_F(CatalogSetDetailViewModelTest, WishlistTogglesWithTheSetsOwnThemeAndClosesOnRemoval) {
  const auto model = page(QStringLiteral("6001-1"));  // theme Harbor under Town > Police
  ASSERT_TRUE(settle(*model));
  QSignalSpy dismissed(model.get(), &CatalogSetDetailViewModel::dismissRequested);
  model->toggleWishlist();
  EXPECT_TRUE(model->isWishlisted());
  const auto reader = persistence_.newBackgroundContext();
  const auto items = reader->fetch<WishlistItem>(FetchRequest(WishlistItem::entityName()));
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->setNumber(), QStringLiteral("6001-1"));
  EXPECT_EQ(items[0]->setName(), QStringLiteral("Harbor Patrol"));
  // The entry takes the name of the set's own theme, not its parents' names or the whole path.
  EXPECT_EQ(items[0]->themeName(), QStringLiteral("Harbor"));
  EXPECT_EQ(items[0]->year(), 2015);
  EXPECT_EQ(items[0]->pieceCount(), 50);
  EXPECT_EQ(items[0]->imageURL(), std::nullopt);
  // Adding to the wishlist keeps the page open; the removal below is what asks for it to close,
  // once.
  EXPECT_EQ(dismissed.count(), 0);

  model->toggleWishlist();
  EXPECT_FALSE(model->isWishlisted());
  EXPECT_EQ(count(QStringLiteral("WishlistItem")), 0);
  EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(CatalogSetDetailViewModelTest, WithoutACatalogTheWishlistEntryHasNoTheme) {
  // The result is copied out before the catalog goes away, and the page is built afterwards, so
  // its environment has no catalog to look the theme up in.
  const RebrickableCatalog::CatalogSetResult set = *catalog_->setByNumber(QStringLiteral("6001-1"));
  catalog_.reset();
  const auto model = pageFor(set);
  model->toggleWishlist();
  const auto reader = persistence_.newBackgroundContext();
  const auto items = reader->fetch<WishlistItem>(FetchRequest(WishlistItem::entityName()));
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->themeName(), std::nullopt);
}

TEST_F(CatalogSetDetailViewModelTest, AWishlistChangeThatCannotBeSavedIsUndoneAndShown) {
  refuseInserts(QStringLiteral("WishlistItem"));
  const auto model = page(QStringLiteral("6001-1"));
  QSignalSpy errors(model.get(), &CatalogSetDetailViewModel::errorOccurred);
  model->toggleWishlist();
  // The toggle has finished when the call returns, so no wait is needed. After the refused save
  // the page must be back at "not wishlisted", with the new entry gone from the view's context.
  EXPECT_FALSE(model->isWishlisted());
  EXPECT_FALSE(view().hasChanges());
  EXPECT_EQ(errors.count(), 1);
}

// Reads that fail before a write: the wishlist toggle must not read "no entry" and add a second
// one, and an add whose minifigures cannot be read must not store the copy without them.
class CatalogSetDetailReadFailureTest : public CatalogSetDetailViewModelTest {
 protected:
  // Breaks reads of one table in the store file through a connection of its own, closed again at
  // once. The stored rows can afterwards be counted under the table's name with "_rows" added.
  void failReads(const QString& table) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
    test::failReads(raw, table);
    sqlite3_close(raw);
  }
  // Counts with plain SQL on a fresh connection, because the store's own reads of the table fail
  // by then and the rows are under another name.
  int rows(const QString& table) {
    sqlite3* raw = nullptr;
    sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw);
    const int value = test::queryInteger(raw, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    sqlite3_close(raw);
    return value;
  }
};

TEST_F(CatalogSetDetailReadFailureTest, AWishlistThatCannotBeReadIsNotToggled) {
  const auto model = page(QStringLiteral("6001-1"));
  model->toggleWishlist();
  ASSERT_EQ(count(QStringLiteral("WishlistItem")), 1);
  failReads(QStringLiteral("WishlistItem"));
  // A second page, opened after reads began to fail, cannot tell that the entry exists. Its toggle
  // must stop with an error; the count of one shows that it neither added a second entry nor
  // removed the first.
  const auto other = page(QStringLiteral("6001-1"));
  QSignalSpy errors(other.get(), &CatalogSetDetailViewModel::errorOccurred);
  other->toggleWishlist();
  EXPECT_EQ(errors.count(), 1);
  EXPECT_FALSE(view().hasChanges());
  EXPECT_EQ(rows(QStringLiteral("WishlistItem_rows")), 1);
}

TEST_F(CatalogSetDetailReadFailureTest, AnAddWhoseMinifiguresCannotBeReadStoresNoCopy) {
  failReads(QStringLiteral("MinifigCollectionItem"));
  const auto model = page(QStringLiteral("6000-1"));
  QSignalSpy errors(model.get(), &CatalogSetDetailViewModel::errorOccurred);
  model->addToCollection();
  ASSERT_TRUE(test::waitFor([&] { return !model->isAdding(); }));
  EXPECT_EQ(errors.count(), 1);
  EXPECT_FALSE(model->addedSet());
  // This table was not touched by failReads(), so it is counted under its own name, while the
  // minifigure rows need the "_rows" name.
  EXPECT_EQ(rows(QStringLiteral("BrickSet")), 0);
  EXPECT_EQ(rows(QStringLiteral("MinifigCollectionItem_rows")), 0);
}

TEST_F(CatalogSetDetailViewModelTest, BookletsAreAskedForSetsFrom2016UntilAListArrives) {
  const auto old = page(QStringLiteral("6000-1"));  // 2015
  old->loadInstructions();
  EXPECT_FALSE(old->isLoadingInstructions());

  const auto model = page(QStringLiteral("6005-1"));  // 2020
  model->loadInstructions();
  EXPECT_TRUE(model->isLoadingInstructions());
  model->loadInstructions();  // one request at a time
  ASSERT_TRUE(test::waitFor([&] { return !model->isLoadingInstructions(); }));
  EXPECT_EQ(lookups_, 1);
  // An empty answer is a successful lookup but not a list that has arrived, so the next call asks
  // again.
  EXPECT_TRUE(model->instructions().isEmpty());

  lookupFails_ = true;  // a failure leaves the list empty and the next showing asks again
  model->loadInstructions();
  ASSERT_TRUE(test::waitFor([&] { return !model->isLoadingInstructions(); }));
  EXPECT_EQ(lookups_, 2);

  lookupFails_ = false;
  booklets_ = {booklet(1, 2), booklet(2, 2)};
  model->loadInstructions();
  ASSERT_TRUE(test::waitFor([&] { return !model->isLoadingInstructions(); }));
  EXPECT_EQ(model->instructions().size(), 2);
  model->loadInstructions();  // a list is never asked for again
  EXPECT_FALSE(model->isLoadingInstructions());
  // The three lookups are the empty answer, the failure and the one with two booklets; the calls
  // made during a request and after the list arrived add none.
  EXPECT_EQ(lookups_, 3);
}

// A lookup waits for a server that may never answer; it must not hold a thread that the
// catalog's lists and counts need. More lookups hang than the shared pool has threads.
TEST_F(CatalogSetDetailViewModelTest, LookupsHangingOnASilentServerLeaveTheSharedPoolFree) {
  test::SilentInstructionsHost silent;
  CatalogSetDetailViewModel::Environment environment = pageEnvironment();
  environment.instructions = silent.lookup();

  // With 8 threads in the shared pool this gives 10 lookups, so if they ran there they would take
  // all its threads and the catalog job below could not start.
  const int lookups = backgroundPool().maxThreadCount() + 2;
  const RebrickableCatalog::CatalogSetResult set = *catalog_->setByNumber(QStringLiteral("6005-1"));
  std::vector<std::unique_ptr<CatalogSetDetailViewModel>> pages;
  for (int i = 0; i < lookups; ++i) {
    pages.push_back(std::make_unique<CatalogSetDetailViewModel>(set, environment));
    pages.back()->loadInstructions();
  }
  // Runs on leaving the test, also after a failed assertion. The server must close first, since
  // waiting for the pools would otherwise wait for lookups that get no answer; declared after the
  // pages and the server, the guard runs while they still exist.
  const auto endLookups = qScopeGuard([&] {
    silent.close();
    for (QThreadPool* pool : sharedPools()) waitForPool(*pool);
  });
  (void)test::waitFor([&] { return silent.asked() == lookups; }, 2000);

  QElapsedTimer clock;
  clock.start();
  // Stays at -1 until the result reaches the main thread, which needs the event loop that
  // waitFor() turns.
  qint64 finishedAfter = -1;
  QObject receiver;
  runInBackground(
      &receiver, [catalog = catalog_] { return catalog->setCount(); }, [&](int) { finishedAfter = clock.elapsed(); });
  ASSERT_TRUE(test::waitFor([&] { return finishedAfter >= 0; }, 3000)) << "the catalog job waited for the lookups";
  EXPECT_LT(finishedAfter, test::timeBound(100));
  // Shows that the time above was measured while the lookups were still hanging, not after they
  // had ended.
  for (const auto& page : pages) EXPECT_TRUE(page->isLoadingInstructions()) << "every lookup still waits";
}

// The lane's threads all wait; the lookups queued behind them start newest first, so the page the
// user opened last is asked as soon as a thread is free, ahead of the pages opened before it.
TEST_F(CatalogSetDetailViewModelTest, TheNewestQueuedLookupStartsFirst) {
  const int threads = networkLane(NetworkLane::instructions).maxThreadCount();
  // With 4 threads in the lane, 28 pages come first: 4 lookups start and block, 24 queue behind
  // them, and the page opened last gets number 28.
  const int earlier = threads + 24;
  QSemaphore gate;
  // Guards the list of started lookups, which lane threads append to while the main thread reads
  // it.
  std::mutex mutex;
  QList<int> started;  // the pages in the order their lookups started
  const auto pageNumber = [&](int number) {
    CatalogSetDetailViewModel::Environment environment = pageEnvironment();
    environment.instructions = [&, number](const QString&, const CancellationToken&) {
      {
        // The lock ends with this block, before the wait at the gate; held any longer, the first
        // lookup would keep the others from recording their start.
        std::lock_guard lock(mutex);
        started.append(number);
      }
      gate.acquire();
      return QList<Instruction>{booklet(1, 1)};
    };
    return std::make_unique<CatalogSetDetailViewModel>(*catalog_->setByNumber(QStringLiteral("6005-1")), environment);
  };
  const auto startedCount = [&] {
    std::lock_guard lock(mutex);
    return started.size();
  };
  const auto endLookups = qScopeGuard([&] {
    // Enough permits for all the earlier lookups and the one in front. The wait that follows keeps
    // the gate, the mutex and the list alive until no lookup uses them.
    gate.release(earlier + 1);
    waitForPool(networkLane(NetworkLane::instructions));
  });
  std::vector<std::unique_ptr<CatalogSetDetailViewModel>> pages;
  for (int i = 0; i < earlier; ++i) {
    pages.push_back(pageNumber(i));
    pages.back()->loadInstructions();
  }
  // The lane has to be full before the front page asks, or its lookup could start on a free thread
  // and prove nothing about the queue.
  ASSERT_TRUE(test::waitFor([&] { return startedCount() == threads; }));
  const auto front = pageNumber(earlier);
  front->loadInstructions();

  gate.release();  // one thread comes free
  ASSERT_TRUE(test::waitFor([&] { return startedCount() == threads + 1; }));
  // Declared after endLookups, so this lock is released before the guard runs; the lookups the
  // guard lets through still need the mutex to record their start.
  std::lock_guard lock(mutex);
  EXPECT_EQ(started.last(), earlier) << "the page in front waited behind older lookups";
}

TEST_F(CatalogSetDetailViewModelTest, NavigationOnlyToSetsTheCatalogKnows) {
  const auto model = page(QStringLiteral("6002-1"));
  QSignalSpy navigate(model.get(), &CatalogSetDetailViewModel::navigateRequested);
  model->navigateToSet(QStringLiteral("6003-1"));
  // An unknown number is ignored without a signal, so the count stays at one.
  model->navigateToSet(QStringLiteral("nope-1"));
  ASSERT_EQ(navigate.count(), 1);
  EXPECT_EQ(navigate.at(0).at(0).value<RebrickableCatalog::CatalogSetResult>().name, QStringLiteral("castle tower"));
}

// ---- what the catalog says around a set ----

TEST_F(CatalogSetDetailViewModelTest, ThemePathsRunRootFirstAndStopAtACycle) {
  EXPECT_EQ(SetRelations::themePathOf(*catalog_, 3), QStringLiteral("Town > Police > Harbor"));
  // The two themes are each other's parent. The walk upwards ends when it meets a theme a second
  // time, so both names appear once, with the starting theme last.
  EXPECT_EQ(SetRelations::themePathOf(*catalog_, 10), QStringLiteral("Loop B > Loop A"));
  EXPECT_EQ(SetRelations::themePathOf(*catalog_, 6), QStringLiteral("Orphan"));
  // An unknown theme gives an empty path, not an error.
  EXPECT_EQ(SetRelations::themePathOf(*catalog_, 99), QString());
}

TEST_F(CatalogSetDetailViewModelTest, RelationsOfTheLatestInventoryAndEveryHolder) {
  const SetRelations police = SetRelations::load(catalog_.get(), QStringLiteral("6000-1"), 2);
  EXPECT_EQ(police.themePath, QStringLiteral("Town > Police"));
  ASSERT_EQ(police.minifigs.size(), 1);
  // The quantity comes from one version of the inventory; the versions are not added up.
  EXPECT_EQ(police.minifigs[0].quantity, 2);  // version 2 of the inventory
  ASSERT_EQ(police.subSets.size(), 1);
  EXPECT_EQ(police.subSets[0].info.setNum, QStringLiteral("6007-1"));
  EXPECT_EQ(police.subSets[0].quantity, 2);

  // Held by two versions of one set with different quantities: both pairs come back.
  const SetRelations combo = SetRelations::load(catalog_.get(), QStringLiteral("6007-1"), 1);
  EXPECT_EQ(combo.parentSets.size(), 2);
  EXPECT_TRUE(combo.subSets.isEmpty());

  // A contained set the sets table does not list is left out.
  catalogFile_.execute(QStringLiteral("INSERT INTO inventory_sets VALUES (4, 'ghost-1', 1)"));
  // Opened again after the insert, so the check reads a catalog that holds the added row.
  const auto reopened = catalogFile_.open();
  const SetRelations castle = SetRelations::load(reopened.get(), QStringLiteral("6002-1"), 4);
  ASSERT_EQ(castle.subSets.size(), 1);
  EXPECT_EQ(castle.subSets[0].info.setNum, QStringLiteral("6003-1"));

  const SetRelations none = SetRelations::load(nullptr, QStringLiteral("6000-1"), 2);
  // Without a catalog the path has no value at all, unlike the empty path of an unknown theme.
  EXPECT_EQ(none.themePath, std::nullopt);
  EXPECT_TRUE(none.minifigs.isEmpty());
}

}  // namespace
}  // namespace pellworth
