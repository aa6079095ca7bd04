/*
 * Drives the collection and catalog table models, and the CSV export, from known data and compares
 * the rows, cell texts and signals that come out. The collection model reads an in-memory object
 * store and finishes its reads later, so a test saves the context, waits until the model is no
 * longer loading, and only then looks at the rows. The view model shared by both table models
 * carries the search text, the sort choice and the owned set numbers, so the tests change or check
 * it alongside the rows. Catalog rows come from results placed straight into that view model and
 * can be read at once. Copies are told apart by their notes, which serve as labels.
 */
#include "CatalogFixture.h"
#include "CurrencyFormatter.h"
#include "Model/CollectionFixture.h"
#include "Model/CollectionModel.h"
#include "ObjectStore/PersistentContainer.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Sets/CatalogSetListModel.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Sets/SmartCollectionSetListExport.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pellworth;
using Kind = SidebarItem::Kind;
using SortOrder = SetListViewModel::SortOrder;
using CatalogSetResult = RebrickableCatalog::CatalogSetResult;

namespace {

// The catalog fixture is shared by the whole suite, while the store, the defaults and the view
// model are new for each test, so saved sorts and inserted copies do not leak from one test to the
// next. Models are created inside the tests as locals, and so are destroyed before the view model
// and the context they refer to.
class SetListItemModelsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { catalogFixture_ = new test::CatalogFixture(); }
  static void TearDownTestSuite() { delete catalogFixture_; }

  // The fixture's objects are saved before a model exists, so that the first read already finds
  // them in the store. The view model gets the catalog through a callback that reads the member
  // each time it is called, which ties it to the life of this test object.
  void SetUp() override {
    catalog_ = catalogFixture_->open();
    fixture_ = std::make_unique<test::CollectionFixture>(context());
    context().save();
    list_ = std::make_unique<SetListViewModel>([this] { return catalog_; }, defaults_, &context());
  }

  ManagedObjectContext& context() { return container_.viewContext(); }

  // A copy of `set` with a checklist of one line per quantity pair (owned, needed).
  std::shared_ptr<BrickSet> copyWithChecklist(const char* label, const std::shared_ptr<CatalogSet>& set,
                                              const QList<std::pair<int, int>>& counts) {
    // Nothing is saved here; a test that reads through a model or another context has to save
    // afterwards. A null `set` gives a copy without a set number. Line keys count from zero, so
    // {{2, 2}, {5, 3}} makes "line0" with 2 of 2 owned and "line1" with 5 of 3, and a test's own
    // checklist lines must use the same keys to match.
    auto copy = context().insert<BrickSet>();
    copy->setNotes(QString::fromLatin1(label));
    copy->setCatalogSet(set.get());
    for (qsizetype at = 0; at < counts.size(); ++at) {
      const auto& [owned, needed] = counts[at];
      auto line = context().insert<CatalogSetPart>();
      line->setCatalogSet(set.get());
      line->setQuantity(needed);
      auto entry = context().insert<PartInventoryEntry>();
      entry->setBrickSet(copy.get());
      entry->setCatalogSetPart(line.get());
      entry->setLineKey(QStringLiteral("line%1").arg(at));
      entry->setQuantityOwned(owned);
    }
    return copy;
  }

  // A copy without notes gives an empty label instead of being left out, so the list stays as long
  // as the rows.
  static QStringList labels(const QList<std::shared_ptr<BrickSet>>& copies) {
    QStringList out;
    for (const auto& copy : copies) out.append(copy->notes().value_or(QString()));
    return out;
  }
  // The notes of the copies shown, once the rows of the last change have landed.
  QStringList labels(const CollectionSetListModel& model) {
    // Waiting here lets a test change the place, search or sort and compare labels on the next
    // line. Each displayed ID is then looked up in the view context, so it must still name an
    // existing object.
    settle(model);
    QStringList out;
    for (const ObjectID& id : model.displayedSets()) {
      out.append(std::static_pointer_cast<BrickSet>(context().existingObject(id))->notes().value_or(QString()));
    }
    return out;
  }
  static void settle(const CollectionSetListModel& model) {
    // A timeout is recorded as a failure but does not stop the test, so the comparison that
    // follows still reports what the model held.
    EXPECT_TRUE(test::waitFor([&] { return !model.isLoading(); }, 10000));
  }
  // Values are compared as text: a bool role gives "true" or "false", and an invalid value gives
  // an empty string, so a test that must tell missing from empty checks isValid() itself.
  static QStringList column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) out.append(model.index(row, column).data(role).toString());
    return out;
  }

  static inline test::CatalogFixture* catalogFixture_ = nullptr;
  std::shared_ptr<RebrickableCatalog> catalog_;
  QTemporaryDir dir_;
  // Members are initialised in the order they are declared, so the folder has to come before the
  // defaults that take a path inside it.
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
  PersistentContainer container_{QStringLiteral("Pellworth"), collectionModel(),
                                 PersistentContainer::inMemoryStorePath()};
  std::unique_ptr<test::CollectionFixture> fixture_;
  // Declared last so that it is destroyed first, while the defaults and the context it was given
  // still exist.
  std::unique_ptr<SetListViewModel> list_;
};

// ---- which copies show ----

TEST_F(SetListItemModelsTest, OneRowPerSetNumberAndPartsInProgressSkipsOnlyCompleteCopies) {
  const auto& f = *fixture_;
  // Complete means enough of each line: 2 of 2 and 5 of 3, so a surplus does not count against it.
  const auto complete = copyWithChecklist("complete", f.falcon, {{2, 2}, {5, 3}});
  const auto incomplete = copyWithChecklist("incomplete", f.falcon, {{2, 2}, {1, 3}});
  // Owns 0 of "line0" and has no entry for "line1", so it is incomplete too. It shares the
  // Falcon's number and must stay hidden behind whichever Falcon copy is shown.
  const auto secondIncomplete = copyWithChecklist("incomplete2", f.falcon, {{0, 1}});
  const auto unchecked = copyWithChecklist("unchecked", f.cafe, {});
  auto orphanEntry = context().insert<BrickSet>();  // an entry whose inventory line is gone
  orphanEntry->setNotes(QStringLiteral("orphan"));
  orphanEntry->setCatalogSet(f.treeHouse.get());
  context().insert<PartInventoryEntry>()->setBrickSet(orphanEntry.get());
  // Two copies without a set have no number to be grouped by, so both must keep a row of their
  // own.
  const auto noSet1 = copyWithChecklist("noSet1", nullptr, {});
  const auto noSet2 = copyWithChecklist("noSet2", nullptr, {});

  const QList<std::shared_ptr<BrickSet>> copies{complete, incomplete, secondIncomplete, unchecked, orphanEntry,
                                                noSet1,   noSet2};
  // The Falcon's checklist as the catalog lists it; the catalog lists no other set.
  const ChecklistLines falconLines{{QStringLiteral("line0"), 2}, {QStringLiteral("line1"), 3}};
  // The returned pointer refers to the local lines above, which outlive the calls. Null means that
  // no lines are known for that number, which is a different answer from an empty checklist.
  const CollectionSetListModel::LinesOf linesOf = [&](const QString& number) -> const ChecklistLines* {
    return number == f.falcon->setNumber() ? &falconLines : nullptr;
  };
  // With the filter off, the first copy of each number wins whatever its progress, so "complete"
  // hides both other Falcons.
  EXPECT_EQ(labels(CollectionSetListModel::displayedCopies(copies, false, linesOf)),
            (QStringList{"complete", "unchecked", "orphan", "noSet1", "noSet2"}));
  // A complete first copy does not hide the incomplete copy of the same number behind it.
  EXPECT_EQ(labels(CollectionSetListModel::displayedCopies(copies, true, linesOf)),
            (QStringList{"incomplete", "unchecked", "orphan", "noSet1", "noSet2"}));
  // When the only copy of a number is complete, the number has no row at all.
  EXPECT_TRUE(CollectionSetListModel::displayedCopies({complete}, true, linesOf).isEmpty());
  // Without the catalog's lines a copy is not known to be complete, and stays in progress.
  EXPECT_EQ(labels(CollectionSetListModel::displayedCopies({complete}, true)), QStringList{"complete"});
}

// A collection read in pages gives what one read of every copy gives: each copy in the request's
// order, and a set shown on an earlier page not shown again.
TEST_F(SetListItemModelsTest, AReadOfManyPagesEqualsOneReadOfEveryCopy) {
  const auto& f = *fixture_;
  // Makes 1500 copies of one set, 1500 of another and 1500 without a set. The long runs of one
  // number make it likely that a set reaches over a page boundary, where it could be shown twice.
  for (int i = 0; i < 4500; ++i) copyWithChecklist("copy", i % 3 == 0 ? f.cafe : i % 3 == 1 ? f.falcon : nullptr, {});
  context().save();
  // Thousands of copies tie on this sort key, so the comparison below also requires that paging
  // neither reorders, drops nor repeats copies within a tie.
  const FetchRequest request(BrickSet::entityName(), Predicate(),
                             {SortDescriptor(QStringLiteral("catalogSet.setNumber"), false)});
  const auto reader = container_.newBackgroundContext();
  const CollectionSetListModel::Read read = CollectionSetListModel::read(*reader, request, false);
  // The reference read uses the same context and request, so only the paging differs between the
  // two results.
  const auto every = reader->fetch<BrickSet>(request);
  QList<ObjectID> everyID, shownIDs, rowIDs;
  for (const auto& copy : every) everyID.append(copy->objectID());
  for (const auto& copy : CollectionSetListModel::displayedCopies(every, false)) shownIDs.append(copy->objectID());
  for (const auto& row : read.rows) rowIDs.append(row.id);
  // `fetched` holds the copies before they are reduced to one row per set, while `rows` holds them
  // after, so each is compared with its own list.
  EXPECT_EQ(read.fetched, everyID);
  EXPECT_EQ(rowIDs, shownIDs);
  // The loop alone adds 1500 copies without a set, and the rows for the numbered sets come on top.
  // Were the set-less copies folded into one row, only a handful would remain.
  EXPECT_GT(rowIDs.size(), 1500) << "every set-less copy stands alone";
}

TEST_F(SetListItemModelsTest, CollectionRowsFollowThePlaceTheSearchAndTheSort) {
  CollectionSetListModel model(*list_, context());
  // Checks the model's signals and indexes on each change and aborts at the first inconsistency,
  // so a bad reset or row count fails here rather than in a view.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Sorted by name: b4 has no set and so an empty name, which comes before "Millennium Falcon" and
  // "Tree House". b2 is in the trash and is left out.
  EXPECT_EQ(labels(model), (QStringList{"b4", "b1", "b3"}));
  // Three rows but two numbers, since b4 has no set to contribute one.
  EXPECT_EQ(list_->ownedSetNumbers(), (QSet<QString>{"75192-1", "21318-1"}));

  model.setSidebarItem(SidebarItem(Kind::favorites));
  EXPECT_EQ(labels(model), (QStringList{"b1"}));
  EXPECT_EQ(list_->ownedSetNumbers(), (QSet<QString>{"75192-1"}));

  // A catalog place fetches every copy not in the trash, whatever came before.
  model.setSidebarItem(SidebarItem(Kind::catalogAll));
  settle(model);
  EXPECT_EQ(list_->ownedSetNumbers(), (QSet<QString>{"75192-1", "21318-1"}));

  model.setSidebarItem(std::nullopt);
  list_->setSearchText(QStringLiteral("tree"));
  EXPECT_EQ(labels(model), (QStringList{"b3"}));
  // With exactly one row left by the search, the model names that copy; clearing the text below
  // brings back several rows and takes the match away.
  EXPECT_EQ(model.singleSearchMatch(), fixture_->copies[2]->objectID());
  list_->setSearchText({});
  settle(model);
  EXPECT_FALSE(model.singleSearchMatch());

  // A header click persists the new sort and the rows come back in its order.
  QSignalSpy indicator(&model, &CollectionSetListModel::sortIndicatorChanged);
  model.clickHeader(CollectionSetListModel::PiecesColumn);
  // b4 has no piece count and comes first when ascending. A second click on the same column turns
  // the order round, which puts it last.
  EXPECT_EQ(labels(model), (QStringList{"b4", "b3", "b1"}));
  EXPECT_EQ(model.sortIndicator(), (std::pair{int(CollectionSetListModel::PiecesColumn), Qt::AscendingOrder}));
  model.clickHeader(CollectionSetListModel::PiecesColumn);
  EXPECT_EQ(labels(model), (QStringList{"b1", "b3", "b4"}));
  // Read from the defaults rather than the model, to show that the click was stored under these
  // keys.
  EXPECT_EQ(defaults_.value(QStringLiteral("collectionSortColumn")), QStringLiteral("pieces"));
  EXPECT_EQ(defaults_.get<bool>(QStringLiteral("collectionSortAscending")), false);
  EXPECT_GE(indicator.count(), 2);
  // A click on an unsortable column must leave the stored choice alone, not clear it or fall back
  // to a default.
  model.clickHeader(CollectionSetListModel::ThemeColumn);  // not sortable
  EXPECT_EQ(list_->collectionSortColumn(), SetListViewModel::SortColumn::pieces);
}

// A set's row shows the copy its copy list shows first (the earliest added) under every order of
// sets, whatever order the store holds the copies in: the row read "Unknown" and today's date
// beside a copy list that began with a sealed copy added in 2020.
TEST_F(SetListItemModelsTest, ASetsRowShowsTheCopyItsCopyListShowsFirst) {
  const auto& f = *fixture_;
  // The copy with the later date is inserted first, so a row chosen by insertion order would show
  // "today" and fail.
  const auto today = copyWithChecklist("today", f.cafe, {});
  today->setDateAdded(QDateTime::currentDateTimeUtc());
  const auto sealed = copyWithChecklist("2020", f.cafe, {});
  sealed->setDateAdded(QDateTime(QDate(2020, 3, 1), QTime(10, 0), Qt::UTC));
  sealed->setOverallCondition(QStringLiteral("new"));
  context().save();
  CollectionSetListModel model(*list_, context());
  // Reduces the labels to the two copies of this set, since the other rows move with each sort. An
  // empty first item means that "today" is hidden.
  const auto shown = [&] {
    const QStringList all = labels(model);
    return QStringList{all.contains(QStringLiteral("today")) ? QStringLiteral("today") : QString(),
                       all.contains(QStringLiteral("2020")) ? QStringLiteral("2020") : QString()};
  };
  EXPECT_EQ(shown(), (QStringList{QString(), QStringLiteral("2020")})) << "by name";
  for (const auto column : {CollectionSetListModel::SetNumberColumn, CollectionSetListModel::YearColumn,
                            CollectionSetListModel::PiecesColumn}) {
    // The direction text only labels a failure. The order itself comes from the clicks: the first
    // on a new column sorts ascending, the second turns it round.
    for (const char* direction : {"ascending", "descending"}) {
      model.clickHeader(column);
      EXPECT_EQ(shown(), (QStringList{QString(), QStringLiteral("2020")})) << int(column) << " " << direction;
    }
  }
}

TEST_F(SetListItemModelsTest, CollectionRowsFollowStoreInsertsAndDeletes) {
  CollectionSetListModel model(*list_, context());
  // The first load has to land before the spy is attached, or its signal would be counted with
  // those of the insert and the delete.
  settle(model);
  QSignalSpy changed(&model, &CollectionSetListModel::displayedSetsChanged);
  auto copy = context().insert<BrickSet>();
  copy->setNotes(QStringLiteral("b5"));
  copy->setCatalogSet(fixture_->unowned.get());
  context().save();
  // b5 lands in its sorted place by name, between the unnamed b4 and the Falcon, not at the end.
  EXPECT_EQ(labels(model), (QStringList{"b4", "b5", "b1", "b3"}));
  EXPECT_TRUE(list_->ownedSetNumbers().contains(QStringLiteral("6080-1")));
  // The insert and both setters reach the model as one change, because they are saved together.
  EXPECT_EQ(changed.count(), 1);
  context().deleteObject(copy.get());
  context().save();
  EXPECT_EQ(labels(model), (QStringList{"b4", "b1", "b3"}));
  EXPECT_EQ(changed.count(), 2);
}

// A newer place supersedes a read still running: only its rows land. A store change that leaves the
// same copies only redraws them with the new values.
TEST_F(SetListItemModelsTest, TheLastRequestLandsAndNewValuesRedrawWithoutAReset) {
  CollectionSetListModel model(*list_, context());
  settle(model);
  QSignalSpy landed(&model, &CollectionSetListModel::displayedSetsChanged);
  // No events are processed between the two requests, so the read for the favorites is still
  // pending when the trash is asked for. One landing in total shows that its rows were dropped,
  // not shown briefly.
  model.setSidebarItem(SidebarItem(Kind::favorites));
  model.setSidebarItem(SidebarItem(Kind::trash));
  EXPECT_EQ(labels(model), (QStringList{"b2"}));
  EXPECT_EQ(landed.count(), 1);

  model.setSidebarItem(std::nullopt);
  settle(model);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy redrawn(&model, &QAbstractItemModel::dataChanged);
  // The change is on the catalog set, not on the copy, so the model must also notice changes to
  // objects its rows draw from. The new name still sorts last, which keeps the rows in the same
  // order and makes a redraw enough.
  fixture_->treeHouse->setName(QStringLiteral("Tree House (renamed)"));
  context().save();
  // Waits for the redraw signal itself, and stops the test without it, since the cell texts would
  // then still be the old ones.
  ASSERT_TRUE(test::waitFor([&] { return !redrawn.isEmpty(); }, 10000));
  EXPECT_EQ(column(model, CollectionSetListModel::NameColumn),
            (QStringList{"", "Millennium Falcon", "Tree House (renamed)"}));
  EXPECT_EQ(resets.count(), 0);
}

// The catalog places share one fetch of the collection: going from one to another reads nothing
// again, and the rows and owned set numbers still follow the store.
TEST_F(SetListItemModelsTest, CatalogPlacesShareOneFetchThatFollowsTheStore) {
  CollectionSetListModel model(*list_, context());
  model.setSidebarItem(SidebarItem(Kind::catalogAll));
  settle(model);
  QSignalSpy recomputed(&model, &CollectionSetListModel::displayedSetsChanged);
  model.setSidebarItem(SidebarItem::catalogTheme(158, QStringLiteral("Star Wars")));
  model.setSidebarItem(SidebarItem(Kind::catalogRecentlyAdded));
  // Checked straight after the switches, with no wait in between, so a read that had been started
  // would show up here as loading.
  EXPECT_FALSE(model.isLoading());
  EXPECT_EQ(recomputed.count(), 0);

  auto copy = context().insert<BrickSet>();
  copy->setNotes(QStringLiteral("b5"));
  copy->setCatalogSet(fixture_->unowned.get());
  context().save();
  // The copy was saved while another catalog place was selected. Coming back must show it, so the
  // shared rows may not be kept as they were first read.
  model.setSidebarItem(SidebarItem(Kind::catalogAll));
  EXPECT_EQ(labels(model), (QStringList{"b4", "b5", "b1", "b3"}));
  EXPECT_TRUE(list_->ownedSetNumbers().contains(QStringLiteral("6080-1")));
  EXPECT_EQ(column(model, CollectionSetListModel::NameColumn).size(), 4);

  // Leaving the catalog places must end the sharing: both the rows and the owned numbers narrow to
  // the one favorite.
  model.setSidebarItem(SidebarItem(Kind::favorites));
  EXPECT_EQ(labels(model), (QStringList{"b1"}));
  EXPECT_EQ(list_->ownedSetNumbers(), (QSet<QString>{"75192-1"}));
}

TEST_F(SetListItemModelsTest, CollectionCellsShowFallbacksForMissingValues) {
  CollectionSetListModel model(*list_, context());
  settle(model);
  using C = CollectionSetListModel;
  // The added column is skipped, which leaves seven texts per row, from the set number to the
  // value.
  auto cells = [&](int row) {
    QStringList out;
    for (int c = C::SetNumberColumn; c < C::ColumnCount; ++c) {
      if (c != C::AddedColumn) out.append(model.index(row, c).data().toString());
    }
    return out;
  };
  // b4: no catalog set, condition absent.
  const QString dash = QString::fromUtf8("\u2014");
  EXPECT_EQ(cells(0), (QStringList{"", "", dash, dash, dash, "Not Set", "N/A"}));
  // A missing picture address is an invalid value, not an empty string, so a caller can test for
  // it with isValid().
  EXPECT_FALSE(model.index(0, C::ImageColumn).data(C::ImageURLRole).isValid());
  // b1: the falcon, new, favourite, priced by its used/sold guide.
  EXPECT_EQ(model.index(1, C::SetNumberColumn).data().toString(), QStringLiteral("75192"));
  EXPECT_EQ(model.index(1, C::NameColumn).data().toString(), QStringLiteral("Millennium Falcon"));
  EXPECT_EQ(model.index(1, C::ConditionColumn).data(C::ConditionRole).toString(), QStringLiteral("new"));
  EXPECT_TRUE(model.index(1, C::NameColumn).data(C::IsFavoriteRole).toBool());
  // The object ID is asked for on the last of several different columns here, because the row
  // roles have to answer whichever cell a view passes on.
  EXPECT_EQ(model.index(1, C::AddedColumn).data(C::ObjectIDRole).value<ObjectID>(), fixture_->copies[0]->objectID());
  EXPECT_EQ(model.index(1, C::ImageColumn).data(C::CopyCountRole).toInt(), 1);
  // "mint" is not a condition the model knows. The cell must show the same text as for a copy with
  // no condition, and the role must be invalid rather than pass the raw word on.
  fixture_->copies[2]->setOverallCondition(QStringLiteral("mint"));
  context().save();
  ASSERT_TRUE(test::waitFor(
      [&] { return model.index(2, C::ConditionColumn).data().toString() == overallConditionName(std::nullopt); },
      10000));
  EXPECT_FALSE(model.index(2, C::ConditionColumn).data(C::ConditionRole).isValid());
}

// One value per set, whichever guide it comes from, marked with the copies that guide prices.
TEST_F(SetListItemModelsTest, TheValueCellSaysWhetherItPricesNewOrUsedCopies) {
  struct Guide {
    const char* condition;
    const char* type;
    const char* average;  // none: the guide holds no average
  };
  struct Case {
    const char* label;
    const char* copyCondition;
    QList<Guide> guides;
    QString text;  // %1: the chosen guide's amount
    const char* amount;
    const char* mark;  // none: no mark
  };
  // The first and fourth cases settle the order of choice: a used guide wins over a new one, even
  // for a sealed copy (383.90, not 523.75) and even when it holds listings and the new one holds
  // sales (400, not 523.75). A new guide is used only when there is no used one, and a guide
  // without an average counts as none.
  const QList<Case> cases{
      {"sealed copy, both guides",
       "new",
       {{"new", "sold", "523.75"}, {"used", "sold", "383.90"}},
       "Used %1",
       "383.90",
       "used"},
      {"sealed copy, new guide only", "new", {{"new", "sold", "523.75"}}, "New %1", "523.75", "new"},
      {"used copy, new listings only", "used", {{"new", "stock", "610"}}, "New %1", "610", "new"},
      {"used copy, used listings",
       "used",
       {{"new", "sold", "523.75"}, {"used", "stock", "400"}},
       "Used %1",
       "400",
       "used"},
      {"used copy, no guide", "used", {}, "N/A", nullptr, nullptr},
      {"new copy, guide without an average", "new", {{"new", "sold", nullptr}}, "N/A", nullptr, nullptr},
  };
  // Each case gets its own number, "90000-1", "90001-1" and so on, because copies sharing a number
  // would be folded into one row and hide the other cases.
  for (qsizetype at = 0; at < cases.size(); ++at) {
    const Case& c = cases[at];
    auto set = context().insert<CatalogSet>();
    set->setSetNumber(QStringLiteral("9000%1-1").arg(at));
    for (const Guide& g : c.guides) {
      auto guide = context().insert<CachedPriceGuide>();
      guide->setCatalogSet(set.get());
      guide->setConditionType(QString::fromLatin1(g.condition));
      guide->setGuideType(QString::fromLatin1(g.type));
      guide->setCurrency(QStringLiteral("USD"));
      guide->setLastFetchDate(fixture_->now);
      // Leaving the average unset is not the same as storing zero: the guide then exists but has
      // no price to show.
      if (g.average) guide->setAvgPrice(*Decimal::fromString(QString::fromLatin1(g.average)));
    }
    auto copy = context().insert<BrickSet>();
    copy->setNotes(QString::fromLatin1(c.label));
    copy->setCatalogSet(set.get());
    copy->setOverallCondition(QString::fromLatin1(c.copyCondition));
  }
  context().save();
  CollectionSetListModel model(*list_, context());
  settle(model);
  using C = CollectionSetListModel;
  // Rows follow the model's sort and include the fixture's copies, so each case finds its row by
  // label instead of by position.
  QHash<QString, int> rowOf;
  for (int row = 0; row < model.rowCount(); ++row) {
    const auto id = model.index(row, 0).data(C::ObjectIDRole).value<ObjectID>();
    rowOf.insert(std::static_pointer_cast<BrickSet>(context().existingObject(id))->notes().value_or(QString()), row);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(rowOf.contains(QString::fromLatin1(c.label)));
    const QModelIndex cell = model.index(rowOf.value(QString::fromLatin1(c.label)), C::ValueColumn);
    // The amount is formatted with the application's own formatter, so the expected text follows
    // its currency format. "N/A" has no placeholder and is taken as it stands.
    const QString expected = c.amount ? c.text.arg(CurrencyFormatter::format(
                                            *Decimal::fromString(QString::fromLatin1(c.amount)), QStringLiteral("USD")))
                                      : c.text;
    EXPECT_EQ(cell.data().toString(), expected);
    EXPECT_EQ(cell.data(C::PriceConditionRole).toString(), QString::fromLatin1(c.mark));
    // A missing mark and an empty one both read as an empty string in the line above; only
    // isValid() tells them apart.
    EXPECT_EQ(cell.data(C::PriceConditionRole).isValid(), c.mark != nullptr);
  }
}

// ---- catalog rows ----

TEST_F(SetListItemModelsTest, CatalogRowsSortThroughTheListModelAndKeepTiesInOrder) {
  CatalogSetListModel model(*list_);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The rows are chosen for their ties: two share the year 2001, two others share 100 pieces, and
  // theme 424242 has no name, so its cell shows a dash.
  list_->setCatalogResults({{"10000-1", "b", 2001, 1, 100, std::nullopt},
                            {"2000-1", "a", 2001, 2, 99, std::nullopt},
                            {"300-1", "c", 1999, 424242, 100, QStringLiteral("https://img/1.jpg")}});
  list_->setOwnedSetNumbers({QStringLiteral("300-1")});
  // The cell drops the "-1" suffix, while SetNumRole below returns the full number.
  EXPECT_EQ(column(model, CatalogSetListModel::SetNumberColumn), (QStringList{"10000", "2000", "300"}));
  EXPECT_EQ(column(model, CatalogSetListModel::ThemeColumn),
            (QStringList{"Town", "Police", QString::fromUtf8("\u2014")}));
  EXPECT_EQ(column(model, 0, CatalogSetListModel::IsOwnedRole), (QStringList{"false", "false", "true"}));

  model.clickHeader(CatalogSetListModel::PiecesColumn);
  // 99 pieces come first, and the two sets with 100 keep the order they had before the click,
  // 10000-1 ahead of 300-1.
  EXPECT_EQ(column(model, 0, CatalogSetListModel::SetNumRole), (QStringList{"2000-1", "10000-1", "300-1"}));
  EXPECT_EQ(model.sortIndicator(), (std::pair{int(CatalogSetListModel::PiecesColumn), Qt::AscendingOrder}));
  model.clickHeader(CatalogSetListModel::SetNumberColumn);
  // Numbers are compared by value: 300, 2000, 10000. Compared as text, the order would be the
  // reverse.
  EXPECT_EQ(column(model, 0, CatalogSetListModel::SetNumRole), (QStringList{"300-1", "2000-1", "10000-1"}));
  model.sort(CatalogSetListModel::YearColumn, Qt::DescendingOrder);
  // The two sets from 2001 keep the order left by the sort before, 2000-1 ahead of 10000-1.
  // Descending order therefore must not be made by reversing an ascending result, which would swap
  // them.
  EXPECT_EQ(column(model, 0, CatalogSetListModel::SetNumRole), (QStringList{"2000-1", "10000-1", "300-1"}));
  EXPECT_EQ(list_->catalogSortColumn(), SetListViewModel::SortColumn::year);
  model.clickHeader(CatalogSetListModel::ThemeColumn);
  EXPECT_EQ(list_->catalogSortColumn(), SetListViewModel::SortColumn::year);
}

TEST_F(SetListItemModelsTest, SmartCollectionRowsAreFilteredInMemory) {
  CatalogSetListModel model(*list_);
  model.setSmartCollection(true);
  list_->setCatalogResults({{"6000-1", "Police Station", 2015, 2, 100, std::nullopt},
                            {"6002-1", "King's Castle", 1990, 4, 400, std::nullopt}});
  // The search ignores case, so "KING" finds "King's Castle".
  list_->setSearchText(QStringLiteral("KING"));
  EXPECT_EQ(column(model, 0, CatalogSetListModel::SetNumRole), (QStringList{"6002-1"}));
  // The search text is still set, yet both rows return, so the text filters these rows only while
  // the model is in smart-collection mode.
  model.setSmartCollection(false);
  EXPECT_EQ(model.rowCount(), 2);
}

// ---- smart-collection export ----

TEST_F(SetListItemModelsTest, ExportWritesTheExactBytes) {
  // The two rows cover the characters that force quoting: a comma, a quote and a line break, in
  // the number, the name and the theme. Year 0 and 0 pieces must be written as "0", not left
  // blank.
  const QList<CatalogSetResult> rows{{"6000-1", "Police \"HQ\", Station", 2015, 2, 1234, std::nullopt},
                                     {"x,1", "Line\nbreak", 0, 99, 0, std::nullopt}};
  const auto themes = [](int id) { return id == 2 ? QStringLiteral("Town \"Police\"") : QString::fromUtf8("\u2014"); };
  // Only fields that need it are quoted, and a quote inside one is doubled, so Police "HQ",
  // Station becomes "Police ""HQ"", Station". Rows end in a bare line feed, the dash is written as
  // its three UTF-8 bytes, and no byte order mark precedes the header.
  EXPECT_EQ(SmartCollectionSetListExport::csvText(rows, themes),
            QByteArray("Set Number,Name,Year,Theme,Pieces\n"
                       "6000-1,\"Police \"\"HQ\"\", Station\",2015,\"Town \"\"Police\"\"\",1234\n"
                       "\"x,1\",\"Line\nbreak\",0,\"\xE2\x80\x94\",0\n"));
  EXPECT_EQ(SmartCollectionSetListExport::csvText({}, themes), QByteArray("Set Number,Name,Year,Theme,Pieces\n"));
  // An empty name is used as given and leaves only the extension; the default name stands in only
  // when there is no name at all.
  EXPECT_EQ(SmartCollectionSetListExport::proposedFileName(QString()), QStringLiteral(".csv"));
  EXPECT_EQ(SmartCollectionSetListExport::proposedFileName(std::nullopt), QStringLiteral("Smart Collection.csv"));
}

}  // namespace
