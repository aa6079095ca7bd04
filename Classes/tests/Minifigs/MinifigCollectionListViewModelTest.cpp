/*
 * Checks which of the user's minifigure copies a sidebar place lists, in what order, and how the
 * list keeps up with the store. Tests insert dated copies, save them and build a model whose first
 * read they wait for; the model then offers entries that fold copies of one figure together and
 * can be narrowed by search text. Later saves, from the view context or another one, make the
 * model read again, so results are checked after loading ends. The remaining tests cover failed
 * reads, the rule for a copy's origin and the figure handed on as the selection.
 */
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "TimeBounds.h"
#include "ViewModels/Minifigs/MinifigCollectionListViewModel.h"
#include "support/CollectionStoreFixture.h"
#include "support/StoreReadFailure.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace pellworth;
using Kind = SidebarItem::Kind;
using Entry = MinifigCollectionListViewModel::Entry;

namespace {

// A fixed UTC start makes the dates independent of the machine's clock and time zone.
const QDateTime kStart = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);

class MinifigCollectionListViewModelTest : public testing::Test {
 protected:
  // A copy added `day` days after the start; the newest copies come first in every place.
  ObjectPtr copy(const QString& figNum, int day, bool wishlisted = false, bool trashed = false, bool favorite = false,
                 const QString& sourceType = {}, const ObjectPtr& source = nullptr) {
    ObjectPtr item = store_.minifig(figNum, wishlisted, trashed, favorite, sourceType, source);
    // Set after the insert, so the date reaches the store with a later save: the one in makeModel
    // or the test's own.
    item->setValue(QStringLiteral("dateAdded"), kStart.addDays(day));
    return item;
  }

  // A model whose first read has landed.
  std::unique_ptr<MinifigCollectionListViewModel> makeModel(const SidebarItem& item) {
    store_.view().save();
    // The callback reads catalog_ whenever it is called, so a test can assign a catalog after the
    // model is built. Until then it yields null.
    CatalogSource source = [this] { return catalog_; };
    auto model = std::make_unique<MinifigCollectionListViewModel>(item, store_.view(), source);
    settle(*model);
    return model;
  }
  static void settle(const MinifigCollectionListViewModel& model) {
    // A timeout marks the test as failed but lets it go on, so the checks that follow may fail as
    // well.
    EXPECT_TRUE(test::waitFor([&] { return !model.isLoading(); }, 10000));
  }
  // The entries once the read after a save of the view context has landed.
  static QList<Entry> settled(const MinifigCollectionListViewModel& model) {
    // Relies on isLoading being true by the time save returns. If a read were flagged later, this
    // would pass at once and return the old entries.
    settle(model);
    return model.groupedItems();
  }

  static QStringList figNums(const QList<Entry>& entries) {
    QStringList numbers;
    for (const Entry& entry : entries)
      numbers.append(entry.copy.figNum.isEmpty() ? QStringLiteral("<none>") : entry.copy.figNum);
    return numbers;
  }
  // The row the model would show for `item`.
  MinifigCopyRow rowOf(const ObjectPtr& item) {
    // Fetches the one copy by its object ID through the model's own read, so the row is built just
    // as a listed one is. If nothing is found, the result is a default row.
    const QList<MinifigCopyRow> rows = MinifigCollectionListViewModel::read(
        store_.view(),
        FetchRequest(MinifigCollectionItem::entityName(),
                     Predicate::fromFormat(QStringLiteral("SELF == %@"), {QVariant::fromValue(item->objectID())})));
    return rows.isEmpty() ? MinifigCopyRow() : rows.first();
  }

  test::CollectionStoreFixture store_;
  std::shared_ptr<RebrickableCatalog> catalog_;
};

TEST_F(MinifigCollectionListViewModelTest, EachPlaceListsItsCopiesNewestFirst) {
  const ObjectPtr ownedSet = store_.brickSet(store_.catalogSet(QStringLiteral("6000-1")));
  copy(QStringLiteral("fig-1"), 1, false, false, false, QStringLiteral("external"));
  // Type and source both point to an owned set, so this copy is left out of the external figures.
  copy(QStringLiteral("fig-2"), 2, false, false, false, QStringLiteral("set"), ownedSet);
  copy(QStringLiteral("fig-3"), 3, false, false, true);
  // Wish-listed and trashed at once: of the places below, the wishlist alone shows it.
  copy(QStringLiteral("fig-4"), 4, true, true);
  // Being a favourite does not bring a trashed copy back: it shows neither among the favourites
  // nor among all figures.
  copy(QStringLiteral("fig-5"), 5, false, true, true);
  // Has no source type, yet its link to an owned set is enough to keep it out of the external
  // figures, where fig-3, with neither, belongs.
  copy(QStringLiteral("fig-6"), 6, false, false, false, QString(), ownedSet);
  const QUuid unreadable =
      store_.smartCollection(QStringLiteral("Broken"), QStringLiteral("myMinifigures"), 0, QStringLiteral("{}"))
          ->value(QStringLiteral("id"))
          .toUuid();
  struct Case {
    SidebarItem item;
    QStringList figures;
  };
  const QList<Case> cases = {
      {Kind::allMinifigs, {"fig-6", "fig-3", "fig-2", "fig-1"}},
      {Kind::externalMinifigs, {"fig-3", "fig-1"}},
      {Kind::minifigFavorites, {"fig-3"}},
      // Wish-listed copies show here also from the trash.
      {Kind::minifigWishlist, {"fig-4"}},
      // A collection that is gone shows every owned copy; one whose rules cannot be read, none.
      {SidebarItem::smartCollection(QUuid::createUuid(), QStringLiteral("gone")), {"fig-6", "fig-3", "fig-2", "fig-1"}},
      {SidebarItem::smartCollection(unreadable, QStringLiteral("Broken")), {}},
  };
  for (const Case& c : cases) {
    auto model = makeModel(c.item);
    EXPECT_EQ(figNums(model->groupedItems()), c.figures) << c.item.id().toStdString();
    EXPECT_EQ(model->hasRecords(), !c.figures.isEmpty());
  }
}

TEST_F(MinifigCollectionListViewModelTest, CopiesOfAFigureFoldIntoItsNewestWithACount) {
  // The copies of fig-1 date from days 1, 2 and 5. The newest gives the entry its name and its
  // place, ahead of fig-2 from day 4 and the unnumbered copies from days 3 and 0.
  copy(QStringLiteral("fig-1"), 1)->setValue(QStringLiteral("name"), QStringLiteral("Old Name"));
  copy(QStringLiteral("fig-1"), 2, false, false, true)->setValue(QStringLiteral("name"), QStringLiteral("Middle"));
  copy(QStringLiteral("fig-1"), 5)->setValue(QStringLiteral("name"), QStringLiteral("New Name"));
  copy(QStringLiteral("fig-2"), 4);
  copy(QString(), 3);
  copy(QString(), 0);
  auto model = makeModel(Kind::allMinifigs);
  const QList<Entry> entries = model->groupedItems();
  ASSERT_EQ(figNums(entries), (QStringList{"fig-1", "fig-2", "<none>"}));
  EXPECT_EQ(entries[0].copyCount, 3);
  EXPECT_EQ(entries[0].copy.name, QStringLiteral("New Name"));
  // The newest copy is not a favourite, so the figure shows none.
  EXPECT_FALSE(entries[0].copy.isFavorite);
  EXPECT_EQ(entries[1].copyCount, 1);
  // Copies without a figure number share one entry.
  EXPECT_EQ(entries[2].copyCount, 2);
}

TEST_F(MinifigCollectionListViewModelTest, SearchMatchesNameOrNumberInAnyCaseWithoutTrimming) {
  copy(QStringLiteral("fig-000123"), 1)->setValue(QStringLiteral("name"), QStringLiteral("Space Guy"));
  // The name holds another figure's number, so a search for fig-000123 must find both copies, one
  // by number and one by name.
  copy(QStringLiteral("fig-000124"), 2)->setValue(QStringLiteral("name"), QStringLiteral("Pirate fig-000123 fan"));
  copy(QStringLiteral("fig-000200"), 3)->setValue(QStringLiteral("name"), QStringLiteral("Guyana Explorer"));
  copy(QStringLiteral("fig-000201"), 4);  // no name: the number is its name
  copy(QStringLiteral("fig-000300"), 5)->setValue(QStringLiteral("name"), QStringLiteral("King's Knight"));
  auto model = makeModel(Kind::allMinifigs);
  struct Case {
    QString text;
    QStringList figures;
  };
  // The search for " guy" keeps its leading space: it occurs inside "Space Guy" but not in "Guyana
  // Explorer", which begins with the word. Trimming would list both.
  const QList<Case> cases = {
      {QStringLiteral("FIG-000123"), {"fig-000124", "fig-000123"}},
      {QStringLiteral("guy"), {"fig-000200", "fig-000123"}},
      {QStringLiteral(" guy"), {"fig-000123"}},
      {QStringLiteral("000201"), {"fig-000201"}},
      {QStringLiteral("batman"), {}},
      // An apostrophe typed, left out or trailing changes nothing.
      {QStringLiteral("kings knight"), {"fig-000300"}},
      {QStringLiteral("king\u2019s"), {"fig-000300"}},
      {QStringLiteral("knight'"), {"fig-000300"}},
      {QString(), {"fig-000300", "fig-000201", "fig-000200", "fig-000124", "fig-000123"}},
  };
  for (const Case& c : cases) {
    model->setSearchText(c.text);
    EXPECT_EQ(figNums(model->groupedItems()), c.figures) << c.text.toStdString();
    // hasRecords speaks for the place and not for the search, so it stays true when "batman" lists
    // nothing. That tells an empty place from a search without matches.
    EXPECT_TRUE(model->hasRecords());
  }
}

TEST_F(MinifigCollectionListViewModelTest, ThePlaceFollowsTheStore) {
  const ObjectPtr first = copy(QStringLiteral("fig-1"), 1);
  auto model = makeModel(Kind::allMinifigs);
  int changes = 0;
  QObject::connect(model.get(), &MinifigCollectionListViewModel::changed, [&] { ++changes; });

  copy(QStringLiteral("fig-2"), 2);
  store_.view().save();
  // The new copy is a day younger than the first, so it goes on top instead of being appended.
  EXPECT_EQ(figNums(settled(*model)), (QStringList{"fig-2", "fig-1"}));

  first->setValue(QStringLiteral("isTrashed"), true);
  store_.view().save();
  EXPECT_EQ(figNums(settled(*model)), QStringList{"fig-2"});
  // A lower bound, because one save may announce more than one change; two saves must give at
  // least two.
  EXPECT_GE(changes, 2);
}

// A save elsewhere: the listed copy shows its new name, and the new copies take their places
// whether they are read one by one or with the rest.
TEST_F(MinifigCollectionListViewModelTest, CopiesChangedOrAddedElsewhereShowAsTheyNowAre) {
  for (const int added : {1, 70}) {
    SCOPED_TRACE(added);
    // A store per pass, so the pass with 70 copies does not start with what the first one left.
    test::CollectionStoreFixture store;
    ObjectPtr first = store.minifig(QStringLiteral("fig-old"));
    first->setValue(QStringLiteral("name"), QStringLiteral("Before"));
    first->setValue(QStringLiteral("dateAdded"), kStart);
    store.view().save();
    // Built without a catalog source, since listing and ordering the copies need none.
    MinifigCollectionListViewModel model(Kind::allMinifigs, store.view(), {});
    ASSERT_EQ(settled(model).size(), 1);

    const std::shared_ptr<ManagedObjectContext> elsewhere = store.container->newBackgroundContext();
    // The copy is looked up again by its ID, so that the edit is made in the other context and not
    // on the view's own object.
    elsewhere->existingObject(first->objectID())->setValue(QStringLiteral("name"), QStringLiteral("After"));
    QStringList expected;
    for (int index = 0; index < added; ++index) {
      ObjectPtr item = elsewhere->insertNewObject(QStringLiteral("MinifigCollectionItem"));
      item->setValue(QStringLiteral("figNum"), QStringLiteral("fig-%1").arg(index));
      item->setValue(QStringLiteral("dateAdded"), kStart.addDays(index + 1));
      // Later indexes get later dates, so prepending yields newest first: with 70 added, fig-69
      // from day 70 leads, and fig-old from the start date comes last.
      expected.prepend(QStringLiteral("fig-%1").arg(index));
    }
    expected.append(QStringLiteral("fig-old"));
    elsewhere->save();

    // Waits for the size and not for the end of loading, because right after a save elsewhere the
    // model may not have begun to read. Each number is used once, so nothing folds and the size is
    // added + 1.
    ASSERT_TRUE(test::waitFor([&] { return model.groupedItems().size() == added + 1; }, 10000));
    EXPECT_EQ(figNums(model.groupedItems()), expected);
    EXPECT_EQ(model.groupedItems().last().copy.name, QStringLiteral("After"));
  }
}

TEST_F(MinifigCollectionListViewModelTest, OnlyChangesOfCopiesReadThePlaceAgain) {
  const ObjectPtr source = store_.brickSet(store_.catalogSet(QStringLiteral("6000-1")));
  copy(QStringLiteral("fig-1"), 1, false, false, false, QString(), source);
  auto model = makeModel(Kind::externalMinifigs);
  EXPECT_TRUE(figNums(model->groupedItems()).isEmpty()) << "a copy from an owned set is not loose";
  int changes = 0;
  QObject::connect(model.get(), &MinifigCollectionListViewModel::changed, [&] { ++changes; });

  source->setValue(QStringLiteral("isFavorite"), true);
  store_.view().save();
  // Checked without waiting: a save that concerned the copies would have set the loading flag by
  // now.
  EXPECT_FALSE(model->isLoading());
  EXPECT_EQ(changes, 0) << "a set's own change leaves the copies as they are";

  // A copy's change reads the place again: a loose one added elsewhere shows.
  copy(QStringLiteral("fig-2"), 2);
  store_.view().save();
  EXPECT_EQ(figNums(settled(*model)), QStringList{"fig-2"});

  // Deleting the set's copy deletes its figures with it: none turns up as loose.
  store_.view().deleteObject(source.get());
  store_.view().save();
  EXPECT_EQ(figNums(settled(*model)), QStringList{"fig-2"});
}

// A read that fails after the place has listed its copies lists none and keeps the store's message.
TEST_F(MinifigCollectionListViewModelTest, APlaceWhoseCopiesCannotBeReadListsNoneAndSaysWhy) {
  QTemporaryDir folder;
  // Replaces the fixture's store, before any copy is made, with one in a file, whose path is what
  // failReads is given below.
  store_ = test::CollectionStoreFixture(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  copy(QStringLiteral("fig-1"), 1);
  auto model = makeModel(Kind::allMinifigs);
  ASSERT_EQ(figNums(model->groupedItems()), QStringList{"fig-1"});
  EXPECT_FALSE(model->loadFailure());

  // Set up after the first read has succeeded. The save of another copy then starts the read that
  // fails, and fig-1, listed until then, has to disappear as well.
  test::failReads(store_.container->storePath(), MinifigCollectionItem::entityName());
  copy(QStringLiteral("fig-2"), 2);
  store_.view().save();
  EXPECT_TRUE(settled(*model).isEmpty());
  EXPECT_FALSE(model->hasRecords());
  ASSERT_TRUE(model->loadFailure());
  EXPECT_FALSE(model->loadFailure()->isEmpty());
}

TEST_F(MinifigCollectionListViewModelTest, ACopyCameFromASetByItsTypeElseByItsSourceNumber) {
  struct Case {
    std::optional<QString> type;
    std::optional<QString> sourceSetNumber;
    bool fromSet;
  };
  // "set" and "external" settle the matter whatever the number says, so an external copy with
  // 6000-1 is not from a set. A missing or unknown type such as "bulk" leaves it to whether there
  // is a number.
  const QList<Case> cases = {
      {QStringLiteral("set"), std::nullopt, true},
      {QStringLiteral("external"), QStringLiteral("6000-1"), false},
      {std::nullopt, QStringLiteral("6000-1"), true},
      {std::nullopt, std::nullopt, false},
      {QStringLiteral("bulk"), QStringLiteral("6000-1"), true},
      {QStringLiteral("bulk"), std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The origin is worked out from the object's two fields alone, so neither a save nor a model
    // is needed here.
    auto item = std::static_pointer_cast<MinifigCollectionItem>(copy(QStringLiteral("fig-1"), 1));
    item->setSourceType(c.type);
    item->setSourceSetNumber(c.sourceSetNumber);
    EXPECT_EQ(MinifigCollectionListViewModel::cameFromSet(*item), c.fromSet)
        << c.type.value_or("-").toStdString() << " " << c.sourceSetNumber.value_or("-").toStdString();
  }
}

TEST_F(MinifigCollectionListViewModelTest, TheSelectionIsTheCatalogFigureElseTheCopysOwn) {
  test::CatalogFixture catalogFixture;
  auto known = std::static_pointer_cast<MinifigCollectionItem>(copy(QStringLiteral("fig-000001"), 1));
  known->setName(QStringLiteral("My name"));
  auto unknown = std::static_pointer_cast<MinifigCollectionItem>(copy(QStringLiteral("fig-999999"), 2));
  unknown->setNumParts(7);
  unknown->setImgURL(QStringLiteral("http://127.0.0.1:9/x.png"));
  auto model = makeModel(Kind::allMinifigs);

  // Without a catalog the copy speaks for itself.
  EXPECT_EQ(model->catalogMinifig(rowOf(known)).name, QStringLiteral("My name"));
  // Assigned after the model was built. The same row now gives the catalog's name, so the model
  // must ask its source again and not hold on to the earlier null.
  catalog_ = catalogFixture.open();
  EXPECT_EQ(model->catalogMinifig(rowOf(known)).name, QStringLiteral("Police Officer"));
  // This figure is not in the catalog, so the copy's own data is used: its number doubles as the
  // missing name, with the 7 parts and the image address set above.
  const RebrickableCatalog::CatalogMinifigResult own = {QStringLiteral("fig-999999"), QStringLiteral("fig-999999"), 7,
                                                        QStringLiteral("http://127.0.0.1:9/x.png")};
  EXPECT_EQ(model->catalogMinifig(rowOf(unknown)), own);
}

}  // namespace
