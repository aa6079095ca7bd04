/*
 * Exercises the trash against a real store: copies and figures are trashed through
 * OwnedCopyOperations or by setting their flags, saved, and then listed, restored or deleted
 * through a TrashViewModel built on the store's view context. Results are checked twice, in the
 * view model's own rows and in what a separate read of the store returns, so a change that reached
 * only memory would not pass. Setup has to be saved before the view model acts on it. Emptying
 * reports through a callback and some list updates arrive later, so those checks wait instead of
 * reading at once.
 */
#include "EventuallyAssertions.h"
#include "InventoryFixture.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "Services/OwnedCopyOperations.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/TrashViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>

#include <functional>

using namespace pellworth;

namespace {

// Shared setup for the tests that need one store with one catalog set. The tests below that loop
// over cases needing a fresh store use plain TEST and build their own fixture in each pass.
class TrashViewModelTest : public testing::Test {
 protected:
  // Must stay the first member: falcon_ is created from it, and members are destroyed in reverse
  // order, so the objects and contexts held below are released while the store still exists.
  test::InventoryFixture store_;
  std::shared_ptr<CatalogSet> falcon_ = store_.set(QStringLiteral("75192-1"), QStringLiteral("Falcon"));
  // Gives a clock fixed at a number of minutes after the store's own, so trash dates are exact:
  // clockAt(5) yields the store's time plus 300 seconds. The closure reads the fixture through
  // this and must not outlive the test.
  OwnedCopyOperations::Clock clockAt(int minutes) {
    return [this, minutes] { return store_.clock.addSecs(60 * minutes); };
  }
  // Fetches through a new background context, so the figures reflect what was saved and not
  // objects already changed in the view context.
  QList<std::shared_ptr<MinifigCollectionItem>> storedFigures() {
    auto context = store_.persistence.newBackgroundContext();
    contexts_.append(context);
    return context->fetch<MinifigCollectionItem>(FetchRequest(MinifigCollectionItem::entityName()));
  }
  // Keeps each context made by storedFigures alive until the test ends, since the returned figures
  // are still read after that call.
  QList<std::shared_ptr<ManagedObjectContext>> contexts_;

  // Empties the trash and waits until the lists have the result.
  static std::optional<QString> emptied(TrashViewModel& trash) {
    // The outer optional tells whether the callback has run, the inner one carries its error. A
    // finished run without error is therefore an engaged outer value holding nullopt, which is
    // distinct from no answer yet. After a timeout the fallback text is returned, so a caller
    // expecting nullopt fails too.
    std::optional<std::optional<QString>> result;
    trash.emptyTrash([&](const std::optional<QString>& error) { result = error; });
    EXPECT_TRUE(test::waitFor([&] { return result.has_value(); }, 5000));
    return result.value_or(QStringLiteral("not finished"));
  }
};

}  // namespace

TEST_F(TrashViewModelTest, TrashingAndRestoringCarryTheStateToTheCopysMinifigures) {
  const auto copy = store_.copy(falcon_);
  store_.figure(copy);
  store_.figure(copy);
  const auto unrelated = store_.figure(store_.copy(falcon_));
  store_.save();

  // Five minutes on the fixed clock is the 300 seconds expected below, for the copy and its
  // figures alike.
  ASSERT_EQ(OwnedCopyOperations::moveToTrash(*copy, store_.view, clockAt(5)), std::nullopt);
  int trashed = 0;
  for (const auto& figure : storedFigures()) {
    // The figure of the other copy lands here. Three figures are stored and two belong to the
    // trashed copy, so the count below would be 3 if trashing spread too far.
    if (!figure->isTrashed()) continue;
    ++trashed;
    EXPECT_EQ(figure->trashedDate(), store_.clock.addSecs(300));
  }
  EXPECT_EQ(trashed, 2);
  EXPECT_EQ(store_.stored(copy->objectID())->trashedDate(), store_.clock.addSecs(300));

  TrashViewModel trash(store_.view);
  ASSERT_EQ(trash.count(), 1);
  ASSERT_EQ(trash.restore(copy->objectID()), std::nullopt);
  EXPECT_EQ(trash.count(), 0);
  for (const auto& figure : storedFigures()) {
    EXPECT_FALSE(figure->isTrashed());
    EXPECT_FALSE(figure->trashedDate());
  }
  EXPECT_FALSE(store_.stored(copy->objectID())->isTrashed());
  EXPECT_FALSE(store_.stored(copy->objectID())->trashedDate());
  (void)unrelated;
}

TEST_F(TrashViewModelTest, ListsTheMostRecentlyTrashedFirstWithItsTexts) {
  const auto early = store_.copy(falcon_);
  const auto late = store_.copy(falcon_);
  const auto bare = store_.copy(nullptr);
  store_.save();
  // The dates are 60, 120 and 0 seconds after the store's time, in an order that differs from
  // creation, so the expected rows late, early, bare can come only from sorting by date.
  OwnedCopyOperations::moveToTrash(*early, store_.view, clockAt(1));
  OwnedCopyOperations::moveToTrash(*late, store_.view, clockAt(2));
  OwnedCopyOperations::moveToTrash(*bare, store_.view, clockAt(0));
  TrashViewModel trash(store_.view);
  ASSERT_EQ(trash.count(), 3);
  EXPECT_EQ(trash.list()->objectID(0), late->objectID());
  EXPECT_EQ(trash.list()->objectID(1), early->objectID());
  EXPECT_EQ(trash.list()->objectID(2), bare->objectID());
  const QModelIndex first = trash.list()->index(0);
  EXPECT_EQ(first.data().toString(), QStringLiteral("Falcon"));
  EXPECT_EQ(first.data(TrashListModel::SetNumberRole).toString(), QStringLiteral("75192"));
  // Only the wording in front of the date is compared, by formatting the text with an empty date,
  // so the test does not depend on how the date itself is written.
  EXPECT_TRUE(first.data(TrashListModel::TrashedTextRole)
                  .toString()
                  .startsWith(localizedFormat(QStringLiteral("trash.trashedDate.%@"), {QString()})));
  // The copy without a catalog set still gets a row, with an empty title and an empty set number.
  const QModelIndex last = trash.list()->index(2);
  EXPECT_EQ(last.data().toString(), QString());
  EXPECT_EQ(last.data(TrashListModel::SetNumberRole).toString(), QString());

  // Trashed again later: the newer date puts it first.
  OwnedCopyOperations::restoreFromTrash(*early, store_.view);
  // Minute 9 is later than the 2 of the copy now on top. The view model already exists here, so
  // its list has to follow the change and the check waits for it.
  OwnedCopyOperations::moveToTrash(*early, store_.view, clockAt(9));
  ASSERT_EVENTUALLY_EQ(trash.list()->objectID(0), early->objectID());
}

// Three trashed copies with two checklist entries each go, together with the one figure. The
// untrashed copy and its single entry are what the counts of 1 below stand for.
TEST_F(TrashViewModelTest, EmptyingDeletesTheListedCopiesWithTheirChecklistsAndKeepsTheRest) {
  QList<std::shared_ptr<BrickSet>> trashed;
  for (int i = 0; i < 3; ++i) {
    trashed.append(store_.copy(falcon_, i, true));
    store_.entry(trashed.last(), 3, 1);
    store_.entry(trashed.last(), 2, 2);
  }
  const auto kept = store_.copy(falcon_);
  store_.entry(kept, 1, 1);
  const auto figure = store_.figure(trashed.first());
  store_.save();

  TrashViewModel trash(store_.view);
  EXPECT_EQ(trash.deleteCountText(), localizedFormat(QStringLiteral("trash.empty.deleteCount %lld"), {qint64(3)}));
  ASSERT_EQ(emptied(trash), std::nullopt);
  EXPECT_EQ(trash.count(), 0);
  EXPECT_EQ(store_.storedCount(BrickSet::entityName()), 1);
  EXPECT_EQ(store_.storedCount(PartInventoryEntry::entityName()), 1);
  EXPECT_EQ(store_.storedCount(MinifigCollectionItem::entityName()), 0) << "the copy's minifigures go with it";
  (void)figure;
}

// Deleted for good, by either path, a copy takes its minifigure copies with it: left behind they
// were linked to nothing, and no window showed, restored or deleted them. Every other minifigure
// copy stays.
TEST(TrashDeletesForGood, ACopysMinifiguresGoWithIt) {
  struct Case {
    const char* path;
    std::function<std::optional<QString>(TrashViewModel&, const ObjectID&)> remove;
  };
  const QList<Case> cases = {
      {"Empty Trash",
       [](TrashViewModel& trash, const ObjectID&) {
         // Same waiting as the fixture's emptied, repeated because that helper is a protected
         // member which a plain TEST cannot reach.
         std::optional<std::optional<QString>> result;
         trash.emptyTrash([&](const std::optional<QString>& error) { result = error; });
         EXPECT_TRUE(test::waitFor([&] { return result.has_value(); }, 5000));
         return result.value_or(QStringLiteral("not finished"));
       }},
      {"Delete Permanently", [](TrashViewModel& trash, const ObjectID& copy) { return trash.deletePermanently(copy); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    test::InventoryFixture store;
    const auto set = store.set(QStringLiteral("6000-1"), QStringLiteral("Police Station"));
    const auto deleted = store.copy(set);
    const auto kept = store.copy(set);
    for (int i = 0; i < 9; ++i) store.figure(deleted);
    const auto keptFigure = store.figure(kept);
    const auto loose = store.looseFigure(QStringLiteral("fig-002"));
    store.save();
    ASSERT_EQ(OwnedCopyOperations::moveToTrash(*deleted, store.view), std::nullopt);

    TrashViewModel trash(store.view);
    ASSERT_EQ(trash.count(), 1) << "the figures trashed with their copy follow it, unlisted";
    ASSERT_EQ(c.remove(trash, deleted->objectID()), std::nullopt);
    EXPECT_EQ(store.stored(deleted->objectID()), nullptr);
    // Created after the deletion, so it holds no figures from before it.
    auto reader = store.persistence.newBackgroundContext();
    QSet<ObjectID> left;
    for (const auto& figure : reader->fetch<MinifigCollectionItem>(FetchRequest(MinifigCollectionItem::entityName())))
      left.insert(figure->objectID());
    // Eleven figures were saved: nine of the deleted copy, one of the kept copy and one loose.
    // Comparing identities rather than a count also catches the wrong two surviving.
    EXPECT_EQ(left, (QSet<ObjectID>{keptFigure->objectID(), loose->objectID()}));
  }
}

// A minifigure copy trashed by itself (a loose one, or one of a copy still in the collection) is
// listed in the trash after the copies of sets, with the same ages, and is restored or deleted for
// good from there; figures trashed along with their copy are not listed on their own.
TEST(TrashOfMinifigures, AFigureTrashedByItselfIsListedRestoredAndDeletedForGood) {
  struct Case {
    const char* action;
    bool restore;
  };
  for (const Case& c : {Case{"restore", true}, Case{"delete for good", false}}) {
    SCOPED_TRACE(c.action);
    test::InventoryFixture store;
    const auto set = store.set(QStringLiteral("6000-1"), QStringLiteral("Police Station"));
    const auto trashedCopy = store.copy(set);
    store.figure(trashedCopy);
    const auto activeCopy = store.copy(set);
    const auto ofActiveCopy = store.figure(activeCopy);
    const auto loose = store.looseFigure(QStringLiteral("fig-000001"));
    loose->setName(QStringLiteral("Police Officer"));
    store.save();
    // The copy gets the oldest date, 60 seconds against 120 and 180 for the figures, yet is
    // expected in row 0. This shows that copies precede figures whatever their dates, and that
    // dates order only the figures among themselves.
    ASSERT_EQ(OwnedCopyOperations::moveToTrash(*trashedCopy, store.view, [&] { return store.clock.addSecs(60); }),
              std::nullopt);
    // Flag and date are set directly on the figure, leaving its copy in the collection; that is
    // what makes it an entry of its own.
    ofActiveCopy->setIsTrashed(true);
    ofActiveCopy->setTrashedDate(store.clock.addSecs(120));
    loose->setIsTrashed(true);
    loose->setTrashedDate(store.clock.addSecs(180));
    store.save();

    TrashViewModel trash(store.view);
    ASSERT_EQ(trash.count(), 3);
    EXPECT_EQ(trash.objectID(0), trashedCopy->objectID());
    EXPECT_EQ(trash.objectID(1), loose->objectID()) << "the most recently trashed figure first";
    EXPECT_EQ(trash.objectID(2), ofActiveCopy->objectID());
    EXPECT_EQ(trash.row(loose->objectID()), 1);
    // Row 1 is the first figure, after the single copy. Figures answer the same roles as copies,
    // with the figure's number in place of a set number.
    const QModelIndex row = trash.rows()->index(1, 0);
    EXPECT_EQ(row.data().toString(), QStringLiteral("Police Officer"));
    EXPECT_EQ(row.data(TrashListModel::SetNumberRole).toString(), QStringLiteral("fig-000001"));
    EXPECT_TRUE(row.data(TrashListModel::TrashedTextRole)
                    .toString()
                    .startsWith(localizedFormat(QStringLiteral("trash.trashedDate.%@"), {QString()})));
    // With figures among the three entries the text uses the item wording, not the copy wording
    // expected when only copies are listed.
    EXPECT_EQ(trash.deleteCountText(),
              localizedFormat(QStringLiteral("trash.empty.deleteItemCount %lld"), {qint64(3)}));

    auto reader = store.persistence.newBackgroundContext();
    if (c.restore) {
      ASSERT_EQ(trash.restore(loose->objectID()), std::nullopt);
      EXPECT_EQ(trash.count(), 2);
      const auto stored = std::dynamic_pointer_cast<MinifigCollectionItem>(reader->objectIfExists(loose->objectID()));
      ASSERT_TRUE(stored);
      EXPECT_FALSE(stored->isTrashed());
      EXPECT_FALSE(stored->trashedDate());
    } else {
      ASSERT_EQ(trash.deletePermanently(loose->objectID()), std::nullopt);
      ASSERT_EVENTUALLY_EQ(trash.count(), 2);
      EXPECT_EQ(reader->objectIfExists(loose->objectID()), nullptr);
    }
    EXPECT_EQ(trash.row(loose->objectID()), -1);
    // Three figures were stored, one per copy and the loose one. Restoring keeps them all,
    // deleting removes only the loose one.
    EXPECT_EQ(store.storedCount(MinifigCollectionItem::entityName()), c.restore ? 3 : 2);
  }
}

TEST_F(TrashViewModelTest, DeletingPermanentlyClearsEveryWindowSelectionOfTheCopy) {
  const auto copy = store_.copy(falcon_, 0, true);
  const auto other = store_.copy(falcon_, 0, true);
  store_.save();
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  NotificationCenter center;
  ContentViewModel::Environment environment;
  environment.defaults = &defaults;
  environment.viewContext = &store_.view;
  environment.notifications = &center;
  // Built from the environment's own fields, so the view context has to be assigned before this
  // line.
  environment.lookup = SidebarItemLookup::make(environment.catalog, environment.viewContext);
  ContentViewModel first(SceneStorage(QStringLiteral("a"), defaults), environment);
  ContentViewModel second(SceneStorage(QStringLiteral("b"), defaults), environment);
  first.setSelectedBrickSet(copy->objectID());
  second.setSelectedBrickSet(copy->objectID());
  // The second window holds the copy both as selection and as pending, so both have to be cleared.
  // The third selects another copy and must keep it.
  second.setPendingBrickSet(copy->objectID());
  ContentViewModel third(SceneStorage(QStringLiteral("c"), defaults), environment);
  third.setSelectedBrickSet(other->objectID());

  TrashViewModel trash(store_.view);
  ASSERT_EQ(trash.deletePermanently(copy->objectID()), std::nullopt);
  // Lets events still queued by the deletion run before the windows are checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(first.selectedBrickSet());
  EXPECT_FALSE(second.selectedBrickSet());
  EXPECT_FALSE(second.pendingBrickSet());
  EXPECT_EQ(third.selectedBrickSet(), other->objectID());
  EXPECT_EQ(store_.stored(copy->objectID()), nullptr);
}

TEST_F(TrashViewModelTest, AFailedSaveIsReportedAndNothingIsLost) {
  const auto copy = store_.copy(falcon_, 0, true);
  store_.save();
  // Comes after the save above, which has to succeed for there to be a copy to delete.
  store_.refuseWrites(BrickSet::entityName());
  TrashViewModel trash(store_.view);
  const auto error = emptied(trash);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->isEmpty());
  EXPECT_EQ(store_.storedCount(BrickSet::entityName()), 1);
  EXPECT_FALSE(store_.view.hasChanges()) << "no later save deletes it behind the user's back";
  ASSERT_EQ(trash.count(), 1);
  EXPECT_EQ(trash.list()->index(0).data().toString(), QStringLiteral("Falcon")) << "the row still shows its copy";
}

// Restore and Delete Permanently act only on a copy the trash lists as trashed: a copy that never
// was, or that was restored in another window meanwhile, stays as it is.
TEST_F(TrashViewModelTest, ActsOnlyOnACopyItListsAsTrashed) {
  const struct {
    const char* name;
    bool trashed;
    bool restoredElsewhere;
  } cases[] = {{"never trashed", false, false}, {"restored in another window", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto copy = store_.copy(falcon_, 0, c.trashed);
    store_.save();
    // Built before the other window restores the copy, so in the second case it starts out with
    // the copy listed as trashed.
    TrashViewModel trash(store_.view);
    if (c.restoredElsewhere) {
      TrashViewModel other(store_.view);
      ASSERT_EQ(other.restore(copy->objectID()), std::nullopt);
    }
    const QString refusal = localized(QStringLiteral("trash.detail.notTrashed"));
    EXPECT_EQ(trash.deletePermanently(copy->objectID()), refusal);
    EXPECT_NE(store_.stored(copy->objectID()), nullptr) << "the copy is kept";
    // Restoring a copy that is not trashed is refused with the same text as deleting it, not
    // reported as a success that changed nothing.
    EXPECT_EQ(trash.restore(copy->objectID()), refusal);
    EXPECT_FALSE(copy->isTrashed());
  }
}
