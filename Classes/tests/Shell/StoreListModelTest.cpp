/*
 * Checks that a list model and a count follow the store while their reads run on a worker. A save
 * starts a read whose result lands later through the event loop, so the tests look once right
 * after a change, for what must show at once, and then wait for the rest. Deletions and objects
 * given to takeSaved are shown without waiting, and the later read settles the order.
 */
#include "EventuallyAssertions.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "TimeBounds.h"
#include "ViewModels/Shell/StoreListModel.h"
#include "support/CollectionStoreFixture.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace pellworth;

namespace {

// The least a concrete model needs: it shows the set number and returns an empty QVariant for
// other roles.
class WishlistModel : public StoreListModel {
 public:
  using StoreListModel::StoreListModel;

 protected:
  QVariant objectData(const ManagedObject& object, int role) const override {
    return role == Qt::DisplayRole ? object.value(QStringLiteral("setNumber")) : QVariant();
  }
};

// Goes through index and data as a view does, so it sees what the model presents and not what the
// store holds.
QStringList shown(const QAbstractItemModel& model) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row) texts.append(model.index(row, 0).data().toString());
  return texts;
}

TEST(StoreListModel, FollowsSavesWithRowChangesNotResets) {
  test::CollectionStoreFixture store;
  store.wishlistItem(QStringLiteral("b"));
  const ObjectPtr d = store.wishlistItem(QStringLiteral("d"));
  store.view().save();
  WishlistModel model(store.view(), FetchRequest(QStringLiteral("WishlistItem"), Predicate::truePredicate(),
                                                 {{QStringLiteral("setNumber"), true}}));
  // Watches the model's signals throughout the test and aborts at the first one that does not fit
  // its rows.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  EXPECT_EQ(shown(model), (QStringList{"b", "d"}));

  store.wishlistItem(QStringLiteral("a"));
  store.wishlistItem(QStringLiteral("c"));
  store.view().save();
  EXPECT_EQ(shown(model), (QStringList{"b", "d"})) << "the ids are read on a worker";
  ASSERT_EVENTUALLY_EQ(shown(model), (QStringList{"a", "b", "c", "d"}));
  // "a" goes before "b" and "c" between "b" and "d". The places are not adjacent, so they take two
  // insertions.
  EXPECT_EQ(inserted.count(), 2);

  store.view().deleteObject(d.get());
  store.view().save();
  EXPECT_EQ(shown(model), (QStringList{"a", "b", "c"})) << "a deleted row leaves at once";
  EXPECT_EQ(removed.count(), 1);
  QTest::qWait(50);  // the read the deletion started changes nothing more
  EXPECT_EQ(removed.count(), 1);

  const ObjectPtr a =
      store.view()
          .fetch(FetchRequest(QStringLiteral("WishlistItem"),
                              Predicate::fromFormat(QStringLiteral("setNumber == %@"), {QStringLiteral("a")})))
          .first();
  a->setValue(QStringLiteral("setNumber"), QStringLiteral("e"));  // moves to the end
  store.view().save();
  ASSERT_EVENTUALLY_EQ(shown(model), (QStringList{"b", "c", "e"}));
  EXPECT_GE(changed.count(), 1);
  // A reset would make attached views drop their selection and scroll position, so even the move
  // from first to last has to come as row changes.
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(model.row(a->objectID()), 2);
}

// A row's object is read once and held; what it shows still follows changes made elsewhere and
// saved, and a deletion not yet saved.
TEST(StoreListModel, ARowReadOnceStillShowsLaterChanges) {
  test::CollectionStoreFixture store;
  store.wishlistItem(QStringLiteral("a"));
  store.wishlistItem(QStringLiteral("b"));
  store.view().save();
  WishlistModel model(store.view(), FetchRequest(QStringLiteral("WishlistItem"), Predicate::truePredicate(),
                                                 {{QStringLiteral("setNumber"), true}}));
  // Besides checking the start, this reads both rows, so their objects are already held when the
  // changes below arrive.
  ASSERT_EQ(shown(model), (QStringList{"a", "b"}));

  // Another context renames "b"; the view context takes the save by merging.
  std::shared_ptr<ManagedObjectContext> other = store.container->newBackgroundContext();
  // Objects belong to their context, so the other one looks the row up by its id instead of using
  // the model's object.
  const ObjectPtr b = other->existingObject(model.objectID(1));
  b->setValue(QStringLiteral("setNumber"), QStringLiteral("c"));
  other->save();
  ASSERT_TRUE(test::waitFor(
      [&] {
        return shown(model) == QStringList({"a", "c"});
      },
      5000))
      << qPrintable(shown(model).join(QLatin1Char(',')));

  const ObjectPtr a = model.object(0);
  store.view().deleteObject(a.get());
  // The deletion is not saved and nothing is waited for. The check asks only that the text is
  // gone, so it does not depend on whether the row itself has left yet.
  EXPECT_FALSE(shown(model).contains(QStringLiteral("a"))) << qPrintable(shown(model).join(QLatin1Char(',')));
}

TEST(StoreCount, CountsByCountRequestsAsTheStoreChanges) {
  test::CollectionStoreFixture store;
  StoreCount trash(store.view(),
                   FetchRequest(QStringLiteral("BrickSet"), Predicate::fromFormat(QStringLiteral("isTrashed == YES"))));
  QSignalSpy changes(&trash, &StoreCount::valueChanged);
  EXPECT_EQ(trash.value(), 0);
  const ObjectPtr copy = store.brickSet(store.catalogSet(QStringLiteral("1-1")), true);
  // This copy is not in the trash, so a count that ignored the predicate would reach 2.
  store.brickSet(nullptr);
  store.view().save();
  ASSERT_EVENTUALLY_EQ(trash.value(), 1);
  copy->setValue(QStringLiteral("isTrashed"), false);
  store.view().save();
  ASSERT_EVENTUALLY_EQ(trash.value(), 0);
  // One signal for 0 to 1 and one for 1 to 0: a read that finds the same number must not signal.
  EXPECT_EQ(changes.count(), 2);
}

// An object its owner has just saved is listed or unlisted at once, as the request's predicate
// judges it; the read the save started then puts the rows in their order.
TEST(StoreListModel, ASavedObjectIsTakenAtOnceAndTheReadPutsItInPlace) {
  test::CollectionStoreFixture store;
  store.wishlistItem(QStringLiteral("b"));
  store.view().save();
  // The predicate lets through everything but "x", so renaming an object to "x" later takes it out
  // of the request without deleting it.
  WishlistModel model(store.view(), FetchRequest(QStringLiteral("WishlistItem"),
                                                 Predicate::fromFormat(QStringLiteral("setNumber != %@"), {"x"}),
                                                 {{QStringLiteral("setNumber"), true}}));
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

  const ObjectPtr a = store.wishlistItem(QStringLiteral("a"));
  store.view().save();
  // Called after the save. The event loop has not turned since, so the row seen next comes from
  // this call and not from the worker's read.
  model.takeSaved(a);
  EXPECT_EQ(shown(model), (QStringList{"b", "a"})) << "listed at once, last";
  ASSERT_EVENTUALLY_EQ(shown(model), (QStringList{"a", "b"}));

  a->setValue(QStringLiteral("setNumber"), QStringLiteral("x"));
  store.view().save();
  model.takeSaved(a);
  EXPECT_EQ(shown(model), (QStringList{"b"})) << "no longer selected: unlisted at once";
  // Gives the read started by the save time to land, to show that it does not bring the row back.
  QTest::qWait(50);
  EXPECT_EQ(shown(model), (QStringList{"b"}));
}

}  // namespace
