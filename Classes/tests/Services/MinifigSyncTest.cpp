/*
 * Exercises the sync that gives owned copies of a set the minifigures its catalog inventory lists,
 * along with the migration of older records and the passing on of trash and disposal to a copy's
 * figures. The fixture joins a catalog, a settings file, a store and a fixed clock in one
 * environment. Its helpers insert unsaved records into a shared context, and the sync then works
 * on that context or opens one of its own on the same store. Several tests make SQLite refuse
 * writes or reads through a second connection, to see that a failure leaves nothing half done.
 */
#include "CatalogFixture.h"
#include "Concurrency/ServiceThreads.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
#include "PoolFutures.h"
#include "ServiceTestSupport.h"
#include "TimeBounds.h"
#include "Services/MinifigSync.h"
#include "Services/OwnedCopyOperations.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/HeldSaves.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QSignalSpy>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>

using namespace pellworth;

namespace {

class MinifigSyncTest : public testing::Test {
 protected:
  // The member order matters: the settings and the store take paths from the folder, the context
  // comes from the store, and the environment needs the catalog and the settings. Destruction runs
  // in reverse, so the store goes before its folder.
  test::CatalogFixture catalogFile_;
  QTemporaryDir folder_;
  UserDefaults defaults_{folder_.filePath(QStringLiteral("defaults.json"))};
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  std::shared_ptr<ManagedObjectContext> context_ = persistence_.newBackgroundContext();
  QDateTime clock_ = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
  // The lambda reads `clock_` at each call, so the sync's time stamps can be compared exactly.
  MinifigSyncEnvironment environment_{catalogFile_.open(), &defaults_, [this] { return clock_; }};

  // Keeps one CatalogSet per number, so that several copies of a set share it.
  std::shared_ptr<CatalogSet> catalogSet(const QString& number) {
    const auto found = context_->fetch<CatalogSet>(
        FetchRequest(CatalogSet::entityName(), Predicate::fromFormat(QStringLiteral("setNumber == %@"), {number})));
    if (!found.isEmpty()) return found.first();
    auto set = context_->insert<CatalogSet>();
    set->setSetNumber(number);
    return set;
  }
  // Without a number the copy has no set at all. `daysAgo` moves the date back from the clock: 9
  // gives 25 April 2026. Nothing is saved here; a test whose sync opens its own context must save
  // first.
  std::shared_ptr<BrickSet> copy(const std::optional<QString>& number, int daysAgo = 0, bool trashed = false) {
    auto copy = context_->insert<BrickSet>();
    if (number) copy->setCatalogSet(catalogSet(*number).get());
    copy->setDateAdded(clock_.addDays(-daysAgo));
    copy->setIsTrashed(trashed);
    return copy;
  }
  // Makes a figure linked to no copy, whatever set number it names. Passing no source type
  // imitates a record from before the migration.
  std::shared_ptr<MinifigCollectionItem> figure(const QString& figNum, std::optional<QString> sourceType,
                                                std::optional<QString> sourceSetNumber = std::nullopt) {
    auto item = context_->insert<MinifigCollectionItem>();
    item->setFigNum(figNum);
    item->setSourceType(sourceType);
    item->setSourceSetNumber(sourceSetNumber);
    item->setQuantity(1);
    return item;
  }
  QList<std::shared_ptr<MinifigCollectionItem>> figuresOf(const std::shared_ptr<BrickSet>& source) {
    return context_->fetch<MinifigCollectionItem>(
        FetchRequest(MinifigCollectionItem::entityName(),
                     Predicate::fromFormat(QStringLiteral("sourceBrickSet == %@"), {QVariant(source->objectID())})));
  }
  // Has no predicate, so trashed and unlinked figures count as well.
  int figureCount() { return context_->count(FetchRequest(MinifigCollectionItem::entityName())); }
  void syncAll() { syncCollectionMinifigs(*context_, environment_); }
};

TEST_F(MinifigSyncTest, EachCopyGetsTheFiguresItsSetLists) {
  const auto first = copy(QStringLiteral("6000-1"), 2);
  const auto second = copy(QStringLiteral("6000-1"), 1);
  syncAll();
  ASSERT_EQ(figuresOf(first).size(), 2);
  ASSERT_EQ(figuresOf(second).size(), 2);
  const auto item = figuresOf(first).first();
  EXPECT_EQ(item->figNum(), QStringLiteral("fig-000001"));
  EXPECT_EQ(item->name(), QStringLiteral("Police Officer"));
  EXPECT_EQ(item->numParts(), 4);
  EXPECT_EQ(item->imgURL(), QStringLiteral("http://127.0.0.1:9/img/fig-000001.jpg"));
  EXPECT_EQ(item->quantity(), 1);
  EXPECT_EQ(item->sourceType(), QStringLiteral("set"));
  EXPECT_EQ(item->sourceSetNumber(), QStringLiteral("6000-1"));
  // The figure carries the time of the sync, 4 May, and not the copy's own date, 2 May.
  EXPECT_EQ(item->dateAdded(), clock_);
  EXPECT_FALSE(context_->hasChanges()) << "the sync saves";

  syncAll();
  // Two copies with two figures each make 4, and the second run finds all of them present.
  EXPECT_EQ(figureCount(), 4) << "a second run creates nothing";
}

// Main windows restored together each start the collection sync; the runs never create a
// figure twice, and every window's run sees what an earlier one saved.
TEST_F(MinifigSyncTest, StartUpSyncsOfSeveralWindowsCreateEachFigureOnce) {
  for (int n = 0; n < 6; ++n) copy(QStringLiteral("6000-1"), n);
  copy(QStringLiteral("6005-1"));
  // The runs below open their own contexts on the store, so the copies have to be saved before
  // they start.
  context_->save();
  QList<QFuture<void>> windows;
  for (int n = 0; n < 4; ++n) {
    windows.append(
        test::runOnPool(servicePool(), [this] { syncCollectionMinifigsInOwnContext(persistence_, environment_); }));
  }
  // Each run uses the fixture through `this`, so all must have ended before the count and before
  // the fixture goes away.
  for (const auto& window : windows) test::await(window);
  // Six copies of a set with two figures, one of a set with one.
  EXPECT_EQ(persistence_.newBackgroundContext()->count(FetchRequest(MinifigCollectionItem::entityName())), 13);
  EXPECT_EQ(defaults_.get<bool>(AppSettingsKeys::kMinifigMigrationDone), true);
}

// A start-up sync asked for while another runs does not hold its worker until that one ends: it
// returns at once, and the running call makes it before it returns.
TEST_F(MinifigSyncTest, ASyncAskedForWhileAnotherRunsIsMadeByThatOneWithoutWaiting) {
  copy(QStringLiteral("6000-1"));
  context_->save();
  QTemporaryDir otherFolder;
  // The second request is for a different store. A running sync that merely repeated its own work
  // would leave this one without its figure.
  PersistenceController other(otherFolder.filePath(QStringLiteral("Pellworth.sqlite")));
  {
    const auto context = other.newBackgroundContext();
    auto set = context->insert<CatalogSet>();
    set->setSetNumber(QStringLiteral("6005-1"));
    auto copy = context->insert<BrickSet>();
    copy->setCatalogSet(set.get());
    copy->setDateAdded(clock_);
    context->save();
  }
  QSemaphore entered;
  QSemaphore release;
  std::atomic<bool> first = true;
  MinifigSyncEnvironment held = environment_;
  held.now = [&] {  // the running sync stops inside its first record
    // `exchange` lets the first call alone stop here; later calls return the time at once. The
    // wait is bounded, so a test that fails before releasing it still ends.
    if (first.exchange(false)) {
      entered.release();
      release.tryAcquire(1, test::timeBound(10000));
    }
    return clock_;
  };
  // A future from std::async waits in its destructor. Both futures are declared after the
  // semaphores, so an early return joins the threads before what they use is destroyed.
  auto running = std::async(std::launch::async, [&] { syncCollectionMinifigsInOwnContext(persistence_, held); });
  ASSERT_TRUE(entered.tryAcquire(1, test::timeBound(10000)));
  auto asked = std::async(std::launch::async, [&] { syncCollectionMinifigsInOwnContext(other, environment_); });
  // Measured before the release: the first sync is still held, so a ready future proves that the
  // second call did not wait for it.
  const bool returned = asked.wait_for(std::chrono::milliseconds(test::timeBound(5000))) == std::future_status::ready;
  release.release();
  running.get();
  asked.get();
  EXPECT_TRUE(returned) << "the second call waited for the first";
  // The held run made the two figures of 6000-1 here and, before it returned, the one of 6005-1 in
  // the other store.
  EXPECT_EQ(figureCount(), 2);
  EXPECT_EQ(other.newBackgroundContext()->count(FetchRequest(MinifigCollectionItem::entityName())), 1);
}

// A collection's figures are stored in batches, yet as one change: other contexts hear of them
// once, and a batch the store refuses keeps none of the others.
TEST_F(MinifigSyncTest, ACollectionsFiguresAreStoredAllOrNoneAndAnnouncedOnce) {
  for (int n = 0; n < 2600; ++n) copy(QStringLiteral("6000-1"));
  copy(QStringLiteral("6001-1"));  // stored last, its figure in the last batch
  context_->save();
  // Reads through a new context, so figures merely pending in `context_` are not counted.
  const auto stored = [this] {
    return persistence_.newBackgroundContext()->count(FetchRequest(MinifigCollectionItem::entityName()));
  };
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
  // The trigger refuses fig-000002, which 6001-1 alone brings in. The 5200 figures of the other
  // copies are acceptable, so any of them found stored would show that a batch was kept on its
  // own.
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE INSERT ON \"MinifigCollectionItem\" "
                         "WHEN NEW.figNum = 'fig-000002' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  syncAll();
  EXPECT_EQ(stored(), 0);
  // The refused figures are not left pending either, so the next sync creates them afresh.
  EXPECT_FALSE(context_->hasChanges());

  ASSERT_EQ(sqlite3_exec(raw, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  // Created after the refused run and merging automatically, this context hears of the successful
  // save alone. The spy has to be in place before the sync.
  const auto observer = persistence_.newBackgroundContext();
  observer->setAutomaticallyMergesChanges(true);
  QSignalSpy changes(observer.get(), &ManagedObjectContext::objectsDidChange);
  syncAll();
  EXPECT_EQ(stored(), 2 * 2600 + 1);
  // One signal must carry all 2 * 2600 + 1 = 5201 figures; a signal per batch would fail here. The
  // ASSERT also guards the `first()` below.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.first().first().value<ObjectChanges>().inserted.size(), 2 * 2600 + 1);
}

// The set lists one fig-000002. A loose one that is neither wished for nor trashed already meets
// that total, so none is made; a wished-for or trashed one does not count, so one is created.
TEST_F(MinifigSyncTest, FiguresOwnedElsewhereCountTowardsTheExpectedTotal) {
  const struct {
    bool wishlisted, trashed;
    int created;
  } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}};
  for (const auto& c : cases) {
    // All cases share one store, so figures left by the previous case have to go, or they would
    // count towards this one's total. Its copy is deleted at the end of the loop for the same
    // reason.
    for (const auto& item : context_->fetch<MinifigCollectionItem>(FetchRequest(MinifigCollectionItem::entityName()))) {
      context_->deleteObject(item.get());
    }
    auto loose = figure(QStringLiteral("fig-000002"), QStringLiteral("external"));
    loose->setIsWishlisted(c.wishlisted);
    loose->setIsTrashed(c.trashed);
    const auto owned = copy(QStringLiteral("6001-1"));
    syncMinifigsForBrickSet(*owned, *context_, std::nullopt, environment_);
    EXPECT_EQ(figuresOf(owned).size(), c.created) << c.wishlisted << c.trashed;
    context_->deleteObject(owned.get());
  }
}

// The set's inventory names fig-000099 but the catalog has no entry for it, so the row keeps its
// number and has neither name nor picture, with a part count of 0.
TEST_F(MinifigSyncTest, AFigureMissingFromTheCatalogStillGetsItsRow) {
  const auto owned = copy(QStringLiteral("6002-1"));
  syncAll();
  const auto items = figuresOf(owned);
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items.first()->figNum(), QStringLiteral("fig-000099"));
  EXPECT_EQ(items.first()->name(), std::nullopt);
  EXPECT_EQ(items.first()->numParts(), 0);
  EXPECT_EQ(items.first()->imgURL(), std::nullopt);
}

TEST_F(MinifigSyncTest, NothingIsMadeWithoutFiguresASetOrACatalog) {
  copy(QStringLiteral("10179-1"));
  copy(std::nullopt);
  copy(QStringLiteral("6000-1"), 0, true);  // trashed copies are not synced
  syncAll();
  EXPECT_EQ(figureCount(), 0);

  // This copy would get two figures, so the zero below is due to the absent catalog.
  copy(QStringLiteral("6000-1"));
  environment_.catalog = nullptr;
  syncAll();
  EXPECT_EQ(figureCount(), 0);
}

TEST_F(MinifigSyncTest, TrashedCopiesAddNothingToTheExpectedCounts) {
  copy(QStringLiteral("6000-1"), 0, true);
  copy(QStringLiteral("6005-1"));
  copy(QStringLiteral("6000-1"));
  const auto counts = expectedMinifigCounts(*context_, *environment_.catalog);
  // The untrashed 6000-1 brings two and 6005-1 one, which makes 3. Counting the trashed copy would
  // give 5.
  EXPECT_EQ(counts, (ExpectedMinifigCounts{{QStringLiteral("fig-000001"), 3}}));
}

// The set page adds a copy in its context and syncs it before saving.
TEST_F(MinifigSyncTest, ACopyJustAddedCountsWithoutPrecomputedCounts) {
  copy(QStringLiteral("6005-1"));
  syncAll();
  const auto added = copy(QStringLiteral("6000-1"));
  // No counts are handed in, so they are worked out here with the unsaved copy included: three of
  // fig-000001 are expected and one exists, so two are made.
  syncMinifigsForBrickSet(*added, *context_, std::nullopt, environment_);
  EXPECT_EQ(figuresOf(added).size(), 2);
  EXPECT_EQ(figureCount(), 3);
}

// A record without a type becomes "set" if it names a set number and "external" if it does not; a
// type already there stays. Linking is separate and goes by the set number, to the untrashed copy
// added earliest, here the one from 9 days ago.
TEST_F(MinifigSyncTest, MigrationGivesEveryRecordASourceAndLinksSetNumbers) {
  copy(QStringLiteral("6000-1"), 1, true);  // trashed: never linked
  const auto earliest = copy(QStringLiteral("6000-1"), 9);
  copy(QStringLiteral("6000-1"), 3);
  const auto fromSet = figure(QStringLiteral("fig-000001"), std::nullopt, QStringLiteral("6000-1"));
  const auto loose = figure(QStringLiteral("fig-000002"), std::nullopt);
  // Keeps its type and is linked all the same, because it names a set number.
  const auto externalWithNumber =
      figure(QStringLiteral("fig-000001"), QStringLiteral("external"), QStringLiteral("6000-1"));
  const auto unknownSet = figure(QStringLiteral("fig-000001"), std::nullopt, QStringLiteral("4242-1"));
  migrateLegacyMinifigs(*context_);

  EXPECT_EQ(fromSet->sourceType(), QStringLiteral("set"));
  EXPECT_EQ(fromSet->sourceBrickSet(), earliest);
  EXPECT_EQ(loose->sourceType(), QStringLiteral("external"));
  EXPECT_EQ(loose->sourceBrickSet(), nullptr);
  EXPECT_EQ(externalWithNumber->sourceType(), QStringLiteral("external"));
  EXPECT_EQ(externalWithNumber->sourceBrickSet(), earliest);
  // The number alone decides the type; with no copy of 4242-1 there is nothing to link to.
  EXPECT_EQ(unknownSet->sourceType(), QStringLiteral("set"));
  EXPECT_EQ(unknownSet->sourceBrickSet(), nullptr);
}

TEST_F(MinifigSyncTest, TheMigrationFlagFollowsASavedMigrationOnly) {
  copy(QStringLiteral("6000-1"));
  const auto legacy = figure(QStringLiteral("fig-000002"), std::nullopt);
  context_->save();
  // With a catalog the copy of 6000-1 would also get its two figures, and the single stored record
  // checked below would no longer be alone.
  environment_.catalog = nullptr;  // the sync itself stops early

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
  // The legacy figure is already stored, so the migration's repair is an UPDATE and meets this
  // trigger.
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE UPDATE ON \"MinifigCollectionItem\" "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  syncAll();
  EXPECT_FALSE(defaults_.contains(AppSettingsKeys::kMinifigMigrationDone)) << "the save failed";

  ASSERT_EQ(sqlite3_exec(raw, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  // As the flag was not set, this run tries the migration again and now succeeds.
  syncAll();
  EXPECT_EQ(defaults_.get<bool>(AppSettingsKeys::kMinifigMigrationDone), true);
  const auto stored = persistence_.newBackgroundContext()->fetch<MinifigCollectionItem>(
      FetchRequest(MinifigCollectionItem::entityName()));
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored.first()->sourceType(), QStringLiteral("external")) << "the repair is stored";

  // Once done it does not run again.
  legacy->setSourceType(std::nullopt);
  // The missing type is what the migration would repair, so its staying empty shows that the flag
  // stopped a second run.
  syncAll();
  EXPECT_EQ(legacy->sourceType(), std::nullopt);
}

// The disposed state, type, date and notes are copied to each figure, while the price stays with
// the copy: 100 for the set must not be repeated on its figures. A currency set on a figure
// survives the disposal, but undoing the disposal clears it with the rest.
TEST_F(MinifigSyncTest, DisposalReachesTheCopysFiguresWithoutItsPrice) {
  const auto owned = copy(QStringLiteral("6000-1"));
  syncAll();
  const auto items = figuresOf(owned);
  items.first()->setDisposalCurrency(QStringLiteral("SEK"));
  owned->setIsDisposed(true);
  owned->setDisposalType(QStringLiteral("sold"));
  owned->setDisposalDate(clock_);
  owned->setDisposalNotes(QStringLiteral("to a friend"));
  owned->setDisposalPrice(*Decimal::fromString(u"100"));
  propagateDisposalToMinifigs(*owned, *context_);
  for (const auto& item : items) {
    EXPECT_TRUE(item->isDisposed());
    EXPECT_EQ(item->disposalType(), QStringLiteral("sold"));
    EXPECT_EQ(item->disposalDate(), clock_);
    EXPECT_EQ(item->disposalNotes(), QStringLiteral("to a friend"));
    EXPECT_EQ(item->disposalPrice(), std::nullopt);
  }
  EXPECT_EQ(items.first()->disposalCurrency(), QStringLiteral("SEK"));

  owned->setIsDisposed(false);
  propagateDisposalToMinifigs(*owned, *context_);
  for (const auto& item : items) {
    EXPECT_FALSE(item->isDisposed());
    EXPECT_EQ(item->disposalType(), std::nullopt);
    EXPECT_EQ(item->disposalDate(), std::nullopt);
    EXPECT_EQ(item->disposalCurrency(), std::nullopt);
    EXPECT_EQ(item->disposalNotes(), std::nullopt);
  }
}

TEST_F(MinifigSyncTest, TrashReachesTheCopysFiguresAndRestoringClearsIt) {
  const auto owned = copy(QStringLiteral("6000-1"));
  syncAll();
  owned->setIsTrashed(true);
  // The copy has no trashed date of its own, so the figures take the time from the clock passed
  // in.
  propagateTrashToMinifigs(*owned, *context_, [this] { return clock_; });
  for (const auto& item : figuresOf(owned)) {
    EXPECT_TRUE(item->isTrashed());
    EXPECT_EQ(item->trashedDate(), clock_) << "a copy without a date stamps its figures now";
  }
  owned->setIsTrashed(false);
  propagateTrashToMinifigs(*owned, *context_);
  for (const auto& item : figuresOf(owned)) {
    EXPECT_FALSE(item->isTrashed());
    EXPECT_EQ(item->trashedDate(), std::nullopt);
  }
}

// Trashing, restoring or disposing of a copy whose figures cannot be read saves nothing: saved
// alone, the copy would be trashed or disposed of while its figures are not.
TEST_F(MinifigSyncTest, ACopysChangeWhoseFiguresCannotBeReadIsNotSaved) {
  struct Case {
    const char* name;
    bool trashedBefore;
    std::function<std::optional<QString>(BrickSet&)> change;
    const char* storedState;  // what the stored copy must still show
  };
  // The lambdas capture `this` and read `context_` when called, so they work on the context that
  // the loop puts in place for each case.
  const QList<Case> cases = {
      {"trash", false, [this](BrickSet& c) { return OwnedCopyOperations::moveToTrash(c, *context_); }, "isTrashed = 0"},
      {"restore", true, [this](BrickSet& c) { return OwnedCopyOperations::restoreFromTrash(c, *context_); },
       "isTrashed = 1"},
      {"dispose", false,
       [this](BrickSet& c) {
         // As the copy editor saves: through its held saves, which roll back a refused write.
         c.setIsDisposed(true);
         const HeldSaves::Save save = [&] {
           OwnedCopyOperations::writeEdited(c, *context_);
           return HeldSaves::Written::stored();
         };
         return HeldSaves::of(*context_).run(newInstanceId(), c.objectID(), save).written.error;
       },
       "isDisposed IS NOT 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir caseFolder;
    PersistenceController store(caseFolder.filePath(QStringLiteral("Pellworth.sqlite")));
    // The helpers go through `context_` too, so replacing it points `copy`, `syncAll` and
    // `figureCount` at this case's store.
    context_ = store.newBackgroundContext();
    const auto owned = copy(QStringLiteral("6000-1"));
    syncAll();
    ASSERT_EQ(figureCount(), 2);
    if (c.trashedBefore) {
      ASSERT_EQ(OwnedCopyOperations::moveToTrash(*owned, *context_), std::nullopt);
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(store.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
    // Set up last, because the sync, the count and the move to the trash above all need to read
    // the figures.
    test::failReads(raw, MinifigCollectionItem::entityName());

    EXPECT_TRUE(c.change(*owned).has_value()) << "the failure is told";
    EXPECT_FALSE(context_->hasChanges()) << "nothing is left to be saved later";
    EXPECT_EQ(test::queryInteger(
                  raw, QStringLiteral("SELECT COUNT(*) FROM BrickSet WHERE %1").arg(QLatin1String(c.storedState))),
              1);
    // Both figures must still match the copy's earlier state: trashed for "restore", untrashed
    // otherwise. `IS NOT 1` also accepts NULL, which `= 0` would miss. The rows are queried under
    // another name, since reads by the entity's name now fail.
    EXPECT_EQ(test::queryInteger(raw, QStringLiteral("SELECT COUNT(*) FROM MinifigCollectionItem_rows "
                                                     "WHERE isTrashed = %1 AND isDisposed IS NOT 1")
                                          .arg(c.trashedBefore ? 1 : 0)),
              2)
        << "the figures are untouched";
    sqlite3_close(raw);
    // The store and its folder end with this turn of the loop, so the fixture must not hold on to
    // a context of theirs.
    context_.reset();
  }
}

}  // namespace

// Earlier versions kept a deleted copy's figures, trashed and linked to nothing, where no window
// showed them. The first sync removes those, once, and nothing a window shows: not a loose figure
// in the trash, not an untrashed figure of a set no copy stands for, not figures trashed along
// with a copy that is still in the trash.
TEST_F(MinifigSyncTest, TheFirstSyncRemovesTheTrashedFiguresOfDeletedCopiesOnly) {
  struct Case {
    const char* what;
    std::optional<QString> sourceType;
    bool trashed;
    bool linkedToTrashedCopy;
    bool kept;
  };
  // A figure goes when three things meet: its type is "set", it is trashed, and it is linked to no
  // copy. Each kept case lacks at least one of them.
  const QList<Case> cases = {
      {"left by a deleted copy", QStringLiteral("set"), true, false, false},
      {"loose, in the trash", QStringLiteral("external"), true, false, true},
      {"loose of no type, in the trash", std::nullopt, true, false, true},
      {"of a set no copy stands for, untrashed", QStringLiteral("set"), false, false, true},
      {"trashed with its copy", QStringLiteral("set"), true, true, true},
  };
  // Marked as done so that the migration leaves these records alone. It would turn the untyped
  // figure, which names a set number, into a "set" one, and that could no longer be told from a
  // deleted copy's figure.
  defaults_.set(AppSettingsKeys::kMinifigMigrationDone, true);
  const auto trashedCopy = copy(std::nullopt, 0, true);
  QList<ObjectID> figures;
  for (const Case& c : cases) {
    auto item = figure(QStringLiteral("fig-009999"), c.sourceType, QStringLiteral("6000-1"));
    item->setIsTrashed(c.trashed);
    if (c.linkedToTrashedCopy) item->setSourceBrickSet(trashedCopy.get());
    figures.append(item->objectID());
  }
  context_->save();
  environment_.catalog = nullptr;  // the repair alone, no figures made
  syncAll();
  // Looked up by ID, because a removed record can then be told by a null result.
  for (qsizetype i = 0; i < cases.size(); ++i)
    EXPECT_EQ(context_->objectIfExists(figures[i]) != nullptr, cases[i].kept) << cases[i].what;
  EXPECT_EQ(defaults_.get<bool>(AppSettingsKeys::kOrphanedMinifigsRemoved), true);

  // Once only: a figure trashed later is left to the trash.
  auto later = figure(QStringLiteral("fig-009999"), QStringLiteral("set"), QStringLiteral("6000-1"));
  // This matches the removed case exactly, so its survival shows that the flag, and not the
  // figure's state, holds the repair back.
  later->setIsTrashed(true);
  context_->save();
  syncAll();
  EXPECT_NE(context_->objectIfExists(later->objectID()), nullptr);
}
