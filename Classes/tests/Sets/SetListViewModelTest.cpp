/*
 * Runs a SetListViewModel against a catalog built for the tests, a settings file in a temporary
 * directory and an in-memory object store, and checks the settings it keeps, the order of its rows
 * and what its searches find. Settings and sort tests call the model and look at the result at
 * once. Collection tests take a fetch request from the model, run it on the store's context and
 * compare the notes labels. Catalog tests set the search text, theme or sort first, start a load,
 * wait until isLoadingCatalog is false and then compare set numbers, because the rows arrive later
 * through the event queue.
 */
#include "CatalogFixture.h"
#include "Concurrency/ServiceThreads.h"
#include "EventuallyAssertions.h"
#include "Model/CollectionFixture.h"
#include "Model/CollectionModel.h"
#include "ObjectStore/PersistentContainer.h"
#include "UserDefaults.h"
#include "ViewModels/Sets/SetListViewModel.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>

using namespace pellworth;
using SortColumn = SetListViewModel::SortColumn;
using SortOrder = SetListViewModel::SortOrder;
using Comparators = SetListViewModel::ComparatorList;
using CatalogSetResult = RebrickableCatalog::CatalogSetResult;
using Kind = SidebarItem::Kind;

namespace {

// Keeps the row order, so one comparison of the returned list checks both which sets are present
// and how they are sorted.
QStringList setNumbers(const QList<CatalogSetResult>& rows) {
  QStringList numbers;
  for (const auto& row : rows) numbers.append(row.setNum);
  return numbers;
}

// The parameters are not in the order of the struct's fields: the theme comes before the part
// count in the initializer but after it here. That lets a caller give a part count and leave the
// theme at 1. The last field stays empty.
CatalogSetResult row(const QString& setNum, const QString& name, int year, int parts = 0, int theme = 1) {
  return {setNum, name, year, theme, parts, std::nullopt};
}

// Googletest builds a new object of this class for each test, so the settings, the store and the
// switches below start fresh, while the catalog fixture is shared by the whole suite.
class SetListViewModelTest : public testing::Test {
 protected:
  // Runs once per test suite. The derived collection suite inherits it and so gets a catalog
  // fixture of its own when its turn comes.
  static void SetUpTestSuite() { catalogFixture_ = new test::CatalogFixture(); }
  static void TearDownTestSuite() { delete catalogFixture_; }

  // Opened again for each test, so a test may put another catalog into catalog_ without affecting
  // the next one.
  void SetUp() override { catalog_ = catalogFixture_->open(); }

  // The source captures this and looks at catalog_ and withCatalog_ at the time of each request,
  // not when the model is made. A model must therefore not outlive the fixture. Two models made in
  // one test share defaults_, so the second reads what the first has stored.
  std::unique_ptr<SetListViewModel> makeModel() {
    CatalogSource source = [this] {
      // Counted before the switch is looked at, so a request answered with null counts as well.
      ++catalogRequests_;
      return withCatalog_ ? catalog_ : nullptr;
    };
    return std::make_unique<SetListViewModel>(source, defaults_, &container_.viewContext());
  }

  // The notes labels of the copies a request fetches, in fetch order.
  QStringList fetched(const FetchRequest& request) {
    // Tests tell copies apart by these labels, such as b1 or b4, so a copy added by a test needs
    // notes of its own to be recognised.
    QStringList labels;
    for (const ObjectPtr& copy : container_.viewContext().fetch(request))
      labels.append(copy->value(QStringLiteral("notes")).toString());
    return labels;
  }

  static inline test::CatalogFixture* catalogFixture_ = nullptr;
  std::shared_ptr<RebrickableCatalog> catalog_;
  bool withCatalog_ = true;
  // Atomic, so that the source may be called from a pool thread as well as from the test's thread.
  std::atomic<int> catalogRequests_ = 0;
  // Must stay above defaults_: members are built in declaration order and the settings path is
  // taken from this directory. Destruction runs the other way, so the directory is removed after
  // defaults_ is gone.
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
  PersistentContainer container_{QStringLiteral("Pellworth"), collectionModel(),
                                 PersistentContainer::inMemoryStorePath()};
};

// ---- settings ----

TEST_F(SetListViewModelTest, StoredSettingsAreReadAndUnusableColumnsRewritten) {
  // One row gives the settings found at start, the four sort properties expected from them, and
  // what the settings must and must not contain afterwards.
  struct Case {
    const char* label;
    QVariantMap stored;
    SortColumn collectionColumn;
    bool collectionAscending;
    SortColumn catalogColumn;
    bool catalogAscending;
    QVariantMap storedAfter;  // keys that must hold these values afterwards
    QStringList absentAfter;  // keys that must not have been written
  };
  const QString cc = QStringLiteral("collectionSortColumn"), ca = QStringLiteral("collectionSortAscending");
  const QString kc = QStringLiteral("catalogSortColumn"), ka = QStringLiteral("catalogSortAscending");
  // Unknown text and an unusable column are handled differently. "Name" is no raw value, so name
  // is used but the stored text is left alone. "value" is a real column the collection cannot use,
  // so it is rewritten as "name" and the stored direction false is kept. For the catalog,
  // "dateAdded" with ascending true becomes "year" with ascending false, so there the direction is
  // replaced too.
  const QList<Case> cases{
      {"first launch", {}, SortColumn::name, true, SortColumn::year, false, {}, {cc, ca, kc, ka}},
      {"no raw value",
       {{cc, QStringLiteral("Name")}},
       SortColumn::name,
       true,
       SortColumn::year,
       false,
       {{cc, QStringLiteral("Name")}},
       {ca}},
      {"collection value",
       {{cc, QStringLiteral("value")}, {ca, false}},
       SortColumn::name,
       false,
       SortColumn::year,
       false,
       {{cc, QStringLiteral("name")}, {ca, false}},
       {kc}},
      {"catalog dateAdded",
       {{kc, QStringLiteral("dateAdded")}, {ka, true}},
       SortColumn::name,
       true,
       SortColumn::year,
       false,
       {{kc, QStringLiteral("year")}, {ka, false}},
       {cc}},
      {"catalog condition",
       {{kc, QStringLiteral("condition")}},
       SortColumn::name,
       true,
       SortColumn::year,
       false,
       {{kc, QStringLiteral("year")}, {ka, false}},
       {}},
      {"descending collection",
       {{cc, QStringLiteral("pieces")}, {ca, false}},
       SortColumn::pieces,
       false,
       SortColumn::year,
       false,
       {{cc, QStringLiteral("pieces")}},
       {kc}},
      {"ascending catalog by pieces",
       {{kc, QStringLiteral("pieces")}, {ka, true}},
       SortColumn::name,
       true,
       SortColumn::pieces,
       true,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one settings object, so leftovers must go. The "collection value" case
    // leaves collectionSortAscending at false, and the case after it expects true.
    for (const QString& key : defaults_.keys()) defaults_.remove(key);
    for (auto it = c.stored.begin(); it != c.stored.end(); ++it) defaults_.set(it.key(), it.value());
    // The settings must be in place before this line, since building the model is what reads them
    // and rewrites unusable columns. No setter or load is called before the checks.
    auto model = makeModel();
    EXPECT_EQ(model->collectionSortColumn(), c.collectionColumn);
    EXPECT_EQ(model->collectionSortAscending(), c.collectionAscending);
    EXPECT_EQ(model->catalogSortColumn(), c.catalogColumn);
    EXPECT_EQ(model->catalogSortAscending(), c.catalogAscending);
    // No case stores a grid setting, so this checks the default.
    EXPECT_FALSE(model->isGridView());
    for (auto it = c.storedAfter.begin(); it != c.storedAfter.end(); ++it)
      EXPECT_EQ(defaults_.value(it.key()), it.value()) << qPrintable(it.key());
    for (const QString& key : c.absentAfter) EXPECT_FALSE(defaults_.contains(key)) << qPrintable(key);
    // The comparator lists must agree with the column and direction properties. The first
    // comparator is enough for this, because a later one, such as the name after the year, does
    // not take part in the sort state.
    EXPECT_EQ(SetListViewModel::collectionSortState(model->collectionSortOrder().first()),
              (SetListViewModel::SortState{c.collectionColumn, c.collectionAscending}));
    EXPECT_EQ(SetListViewModel::catalogSortState(model->catalogSortOrder().first()),
              (SetListViewModel::SortState{c.catalogColumn, c.catalogAscending}));
  }
}

// The grid setting stands for the persisted fields here. Assigning the value it already has still
// writes the key but emits no signal.
TEST_F(SetListViewModelTest, PersistedFieldsAreWrittenOnEveryAssignmentButSignalOnlyChanges) {
  auto model = makeModel();
  QSignalSpy grid(model.get(), &SetListViewModel::isGridViewChanged);
  // The model starts with false, so this assignment changes nothing in it and the key checked next
  // can come only from the write.
  model->setGridView(false);
  EXPECT_EQ(defaults_.get<bool>(QStringLiteral("collectionIsGridView")), false);
  EXPECT_EQ(grid.count(), 0);
  model->setGridView(true);
  EXPECT_EQ(grid.count(), 1);
  // A second model over the same settings shows that the value was stored and not just held in the
  // first model.
  EXPECT_TRUE(makeModel()->isGridView());
}

TEST_F(SetListViewModelTest, ComparatorListsFollowTheColumnTable) {
  auto model = makeModel();
  // The collection list names key paths that start at a copy, such as catalogSet.name, while the
  // catalog list names the fields of a catalog row, such as numParts for pieces.
  struct Case {
    SortColumn column;
    bool ascending;
    Comparators collection;
    Comparators catalog;
  };
  const auto f = SortOrder::forward, r = SortOrder::reverse;
  // Year brings name forward as a second comparator whatever its own direction. Date added,
  // condition and value have no catalog counterpart and give year reverse, even where ascending is
  // true. For the collection, value falls back to name but keeps the chosen direction.
  const QList<Case> cases{
      {SortColumn::name, false, {{"catalogSet.name", r}}, {{"name", r}}},
      {SortColumn::setNumber, true, {{"catalogSet.setNumber", f}}, {{"setNum", f}}},
      {SortColumn::year, false, {{"catalogSet.year", r}, {"catalogSet.name", f}}, {{"year", r}, {"name", f}}},
      {SortColumn::pieces, true, {{"catalogSet.pieceCount", f}}, {{"numParts", f}}},
      {SortColumn::dateAdded, true, {{"dateAdded", f}}, {{"year", r}}},
      {SortColumn::condition, false, {{"overallCondition", r}}, {{"year", r}}},
      {SortColumn::value, true, {{"catalogSet.name", f}}, {{"year", r}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable(rawValue(c.column)));
    // Through the fields directly: the comparator lists are not re-derived here.
    model->setCollectionSortColumn(c.column);
    model->setCollectionSortAscending(c.ascending);
    model->setCatalogSortColumn(c.column);
    model->setCatalogSortAscending(c.ascending);
    EXPECT_EQ(model->makeCollectionSortOrder(), c.collection);
    EXPECT_EQ(model->makeCatalogSortOrder(), c.catalog);
    // These columns are left out of the way back from comparator to column. Value, for example,
    // sorts by catalogSet.name, which reads back as name and not as value.
    if (c.column == SortColumn::value || c.column == SortColumn::dateAdded || c.column == SortColumn::condition)
      continue;
    EXPECT_EQ(SetListViewModel::collectionSortState(c.collection.first()),
              (SetListViewModel::SortState{c.column, c.ascending}));
  }
  // An unknown key path gives name ascending, and its own direction is dropped: reverse goes in
  // and ascending true comes out.
  EXPECT_EQ(SetListViewModel::collectionSortState({"catalogSet.themeName", r}),
            (SetListViewModel::SortState{SortColumn::name, true}));
  EXPECT_EQ(SetListViewModel::catalogSortState({"themeID", r}), (SetListViewModel::SortState{SortColumn::name, true}));
  // Raw values are case-sensitive, which is why a stored "Name" counts as unknown text.
  EXPECT_EQ(fromRawValue<SortColumn>(u"pieces"), SortColumn::pieces);
  EXPECT_FALSE(fromRawValue<SortColumn>(u"Pieces"));
}

TEST_F(SetListViewModelTest, CollectionSortOrderPersistsOnlyANewFirstColumnOrDirection) {
  auto model = makeModel();
  QSignalSpy column(model.get(), &SetListViewModel::collectionSortColumnChanged);
  // The model starts at name ascending, so this changes both column and direction: pieceCount in
  // reverse is read back as pieces with ascending false, and the column is written under its raw
  // value.
  model->setCollectionSortOrder({{"catalogSet.pieceCount", SortOrder::reverse}});
  EXPECT_EQ(model->collectionSortColumn(), SortColumn::pieces);
  EXPECT_FALSE(model->collectionSortAscending());
  EXPECT_EQ(defaults_.value(QStringLiteral("collectionSortColumn")), QStringLiteral("pieces"));
  EXPECT_EQ(column.count(), 1);

  // An unknown key path stands for name ascending.
  model->setCollectionSortOrder({{"catalogSet.themeName", SortOrder::reverse}});
  EXPECT_EQ(model->collectionSortColumn(), SortColumn::name);
  EXPECT_TRUE(model->collectionSortAscending());
  // Removing the key makes a write visible. The next list differs from the last in direction, but
  // both stand for name ascending, so the key must stay away.
  defaults_.remove(QStringLiteral("collectionSortColumn"));
  model->setCollectionSortOrder({{"catalogSet.themeName", SortOrder::forward}});
  EXPECT_FALSE(defaults_.contains(QStringLiteral("collectionSortColumn")));

  // An empty list is stored and changes nothing else.
  model->setCollectionSortOrder({});
  // The list and the column can differ after this: the list is empty while the column is still
  // name.
  EXPECT_TRUE(model->collectionSortOrder().isEmpty());
  EXPECT_EQ(model->collectionSortColumn(), SortColumn::name);
}

TEST_F(SetListViewModelTest, CatalogSortOrderResortsRowsStablyOnlyWhenTheFirstComparatorChanges) {
  auto model = makeModel();  // year descending, then name
  // The rows are deliberately not in the model's order of year descending. A sort would bring c-1
  // from 2010 to the front, so an unwanted one cannot go unnoticed.
  const QList<CatalogSetResult> rows{row("b-1", "Beta", 2000, 100), row("a-1", "alpha", 2000, 99),
                                     row("c-1", "Gamma", 2010, 100), row("d-1", "Delta", 1990, 100)};
  model->setCatalogResults(rows);
  // Created after the rows are set, so the count below covers re-sorts alone.
  QSignalSpy results(model.get(), &SetListViewModel::catalogResultsChanged);

  // Only a second comparator changed: rows and defaults stay.
  model->setCatalogSortOrder({{"year", SortOrder::reverse}, {"numParts", SortOrder::forward}});
  EXPECT_EQ(model->catalogResults(), rows);
  EXPECT_FALSE(defaults_.contains(QStringLiteral("catalogSortColumn")));

  // Pieces ascending: ties (100) keep their current order.
  model->setCatalogSortOrder({{"numParts", SortOrder::forward}});
  // a-1 has 99 pieces and moves to the front. The other three have 100 and stay in the order b-1,
  // c-1, d-1, which an unstable sort would not guarantee.
  EXPECT_EQ(setNumbers(model->catalogResults()), (QStringList{"a-1", "b-1", "c-1", "d-1"}));
  EXPECT_EQ(results.count(), 1);
  EXPECT_EQ(defaults_.value(QStringLiteral("catalogSortColumn")), QStringLiteral("pieces"));
  EXPECT_EQ(defaults_.get<bool>(QStringLiteral("catalogSortAscending")), true);

  // A key path the model does not know: name ascending, sorted by the given list.
  model->setCatalogSortOrder({{"themeID", SortOrder::forward}, {"year", SortOrder::forward}});
  EXPECT_EQ(model->catalogSortColumn(), SortColumn::name);
  // The four rows have the same theme, so the second comparator decides: 1990, then the two from
  // 2000 in their current order a-1, b-1, then 2010.
  EXPECT_EQ(setNumbers(model->catalogResults()), (QStringList{"d-1", "a-1", "b-1", "c-1"}));
  // Already name ascending: nothing happens.
  model->setCatalogSortOrder({{"themeID", SortOrder::reverse}, {"year", SortOrder::reverse}});
  // Sorting by this list would give c-1 first. The rows stay because the first comparator still
  // stands for name ascending, and it is that column and direction, not the list itself, that
  // decides whether to sort.
  EXPECT_EQ(setNumbers(model->catalogResults()), (QStringList{"d-1", "a-1", "b-1", "c-1"}));
}

// Sorting by character codes would fail both checks: 10000-1 would come before 300-1, "Apple 100"
// before "apple 99", and the accented É after z. By value 99 is less than 100, so 2000-2 leads the
// list by name.
TEST_F(SetListViewModelTest, TextsSortInTheLocaleOrderWithDigitRunsByValue) {
  QList<CatalogSetResult> rows{row("10000-1", "zebra", 0), row("2000-1", "Apple 100", 0), row("2000-2", "apple 99", 0),
                               row("300-1", "Émile", 0)};
  SetListViewModel::sortCatalogRows(rows, {{"setNum", SortOrder::forward}});
  EXPECT_EQ(setNumbers(rows), (QStringList{"300-1", "2000-1", "2000-2", "10000-1"}));
  SetListViewModel::sortCatalogRows(rows, {{"name", SortOrder::forward}});
  EXPECT_EQ(setNumbers(rows), (QStringList{"2000-2", "2000-1", "300-1", "10000-1"}));
}

// Clicking the first column flips it and leaves the rest alone. Clicking another moves it to the
// front without leaving a second entry behind, and the former first column follows with its
// direction unchanged. A column that was not in the list starts forward.
TEST_F(SetListViewModelTest, HeaderClicksFlipTheFirstColumnOrPutANewOneFirst) {
  const Comparators start{{"year", SortOrder::reverse}, {"name", SortOrder::forward}};
  EXPECT_EQ(SetListViewModel::sortOrderAfterHeaderClick(start, "year"),
            (Comparators{{"year", SortOrder::forward}, {"name", SortOrder::forward}}));
  EXPECT_EQ(SetListViewModel::sortOrderAfterHeaderClick(start, "name"),
            (Comparators{{"name", SortOrder::forward}, {"year", SortOrder::reverse}}));
  EXPECT_EQ(SetListViewModel::sortOrderAfterHeaderClick({}, "setNum"), (Comparators{{"setNum", SortOrder::forward}}));
}

TEST_F(SetListViewModelTest, ThemeNamesAreLookedUpOnceAndTheEmDashIsCached) {
  auto model = makeModel();
  // Taken after the model is built, so requests made during construction do not count against the
  // lookups.
  const int before = catalogRequests_;
  EXPECT_EQ(model->themeName(2), QStringLiteral("Police"));
  EXPECT_EQ(model->themeName(424242), QString::fromUtf8("\u2014"));
  const int after = catalogRequests_;
  // One request for the known theme and one for the unknown. The repeated lookups below must add
  // none, so a miss has to be remembered just like a hit.
  EXPECT_EQ(after - before, 2);
  EXPECT_EQ(model->themeName(424242), QString::fromUtf8("\u2014"));
  EXPECT_EQ(model->themeName(2), QStringLiteral("Police"));
  EXPECT_EQ(catalogRequests_, after);

  // A new model is needed here, because the first one already has the name of theme 2 in its cache
  // and would not ask the catalog again.
  withCatalog_ = false;
  EXPECT_EQ(makeModel()->themeName(2), QString::fromUtf8("\u2014"));
}

// ---- collection fetch ----

class CollectionFetchTest : public SetListViewModelTest {
 protected:
  // An override replaces the base version, so that has to be called by hand, or catalog_ would
  // stay null in these tests.
  void SetUp() override {
    SetListViewModelTest::SetUp();
    fixture_ = std::make_unique<test::CollectionFixture>(container_.viewContext());
    container_.viewContext().save();
  }
  // Held by the derived class, so it is destroyed before container_, whose context it was given.
  std::unique_ptr<test::CollectionFixture> fixture_;
};

TEST_F(CollectionFetchTest, EachPlaceListsItsCopies) {
  auto model = makeModel();  // name ascending: Café Corner, Millennium Falcon, Tree House, no set first
  // The expected labels are compared in fetch order, so a case checks the sort as well as the
  // selection.
  struct Case {
    std::optional<SidebarItem> item;
    QString search;
    QStringList expected;
  };
  // No item at all behaves like All Sets, and a search of blanks like no search. b2 is in the
  // trash and appears in no other place. "CAFE" finds it, so the search ignores case and accents.
  const QList<Case> cases{
      {std::nullopt, {}, {"b4", "b1", "b3"}},
      {SidebarItem(Kind::allSets), QStringLiteral("   "), {"b4", "b1", "b3"}},
      {SidebarItem(Kind::trash), {}, {"b2"}},
      {SidebarItem(Kind::trash), QStringLiteral("CAFE"), {"b2"}},
      {SidebarItem(Kind::favorites), {}, {"b1"}},
      {SidebarItem(Kind::recentlyAdded), {}, {"b4", "b1", "b3"}},
      {SidebarItem(Kind::unknownAcquisition), {}, {"b3"}},
      {SidebarItem(Kind::unknownCondition), {}, {"b4"}},
      {SidebarItem(Kind::retired), {}, {"b1"}},
      {SidebarItem(Kind::noPricing), {}, {"b4", "b3"}},
      {SidebarItem(Kind::outdatedPricing), {}, {"b1"}},
      {SidebarItem(Kind::partsInProgress), {}, {"b1", "b3"}},
      {SidebarItem(Kind::allSets), QStringLiteral("falcon"), {"b1"}},
      {SidebarItem(Kind::allSets), QStringLiteral("75192"), {"b1"}},
      // A year token also matches the set's year; every token must match.
      {SidebarItem(Kind::allSets), QStringLiteral("2019"), {"b3"}},
      {SidebarItem(Kind::allSets), QStringLiteral("2019 house"), {"b3"}},
      {SidebarItem(Kind::allSets), QStringLiteral("2019 falcon"), {}},
      {SidebarItem(Kind::trash), QStringLiteral("2007"), {"b2"}},
      // Punctuation and query syntax are plain text to the store.
      {SidebarItem(Kind::allSets), QStringLiteral("\" OR 1=1 --"), {}},
      {SidebarItem(Kind::allSets), QStringLiteral("falcon%"), {}},
      {SidebarItem(Kind::allSets), QStringLiteral("Millennium' %@ ) ("), {}},
      // No search predicate for a catalog item.
      {SidebarItem(Kind::catalogAll), QStringLiteral("falcon"), {"b4", "b1", "b3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable((c.item ? c.item->id() : QStringLiteral("none")) + " / " + c.search));
    // One model runs through the cases, so the text is set even when it is empty; otherwise the
    // search of the case before would still apply.
    model->setSearchText(c.search);
    // The fixture's own time is passed in, so rules that depend on age, such as recently added, do
    // not depend on when the test runs.
    EXPECT_EQ(fetched(model->collectionFetchRequest(c.item, fixture_->now)), c.expected);
  }
}

// My Sets reads a search as the catalog does: apostrophes typed, left out or trailing change
// nothing, and a year is any from the catalog's first sets on.
TEST_F(CollectionFetchTest, ApostrophesAndYearsReadAsTheCatalogReadsThem) {
  auto model = makeModel();
  // Gives an owner to a set that nobody in the fixture has, so the searches below can find it
  // among the copies.
  auto castle = container_.viewContext().insert<BrickSet>();
  castle->setNotes(QStringLiteral("b6"));
  castle->setCatalogSet(fixture_->unowned.get());  // King's Castle, 1984
  container_.viewContext().save();
  // A match needs every word to fit the same copy: "kings" fits b6 and "house" fits b3, so "kings
  // house" finds neither. In "castle 1984" one word matches the name and the other the year.
  const struct {
    const char* search;
    QStringList expected;
  } cases[] = {
      {"kings castle", {"b6"}}, {"king's castle", {"b6"}}, {"king\u2019s castle", {"b6"}},
      {"castle'", {"b6"}},      {"castle 1984", {"b6"}},   {"1984", {"b6"}},
      {"kings house", {}},      {"2019 house", {"b3"}},
  };
  for (const auto& c : cases) {
    model->setSearchText(QString::fromUtf8(c.search));
    EXPECT_EQ(fetched(model->collectionFetchRequest(SidebarItem(Kind::allSets), fixture_->now)), c.expected)
        << c.search;
  }
}

TEST_F(CollectionFetchTest, RecentlyAddedCountsBackThirtyDaysToTheSecond) {
  auto model = makeModel();
  // Exactly thirty days old still counts as recent, and one second more does not. The first copy
  // therefore stays and the third drops out, leaving b4, which has no set and sorts first, and b1.
  fixture_->copies[0]->setDateAdded(fixture_->now.addDays(-30));
  fixture_->copies[2]->setDateAdded(fixture_->now.addDays(-30).addSecs(-1));
  container_.viewContext().save();
  EXPECT_EQ(fetched(model->collectionFetchRequest(SidebarItem(Kind::recentlyAdded), fixture_->now)),
            (QStringList{"b4", "b1"}));
}

TEST_F(CollectionFetchTest, SmartCollectionsApplyTheirRulesOnlyOverTheCollection) {
  auto model = makeModel();
  ManagedObjectContext& context = container_.viewContext();
  // Stores a smart collection and returns a sidebar item that carries just its id and a title, so
  // the model has to find the domain and conditions in the store by that id.
  auto collection = [&](const std::optional<QString>& domain, const std::optional<QString>& conditions) {
    auto record = context.insert<SmartCollection>();
    record->setId(QUuid::createUuid());
    record->setDomain(domain);
    record->setConditionsJSON(conditions);
    context.save();
    return SidebarItem::smartCollection(*record->id(), QStringLiteral("x"));
  };
  const QString recent =
      QString::fromUtf8(FilterCondition::encodeList({FilterCondition::year(FilterOperator::greaterThan, 2010)}));
  // Conditions apply when the domain is missing or is myCollection: "after 2010" keeps b1 and b3
  // and drops b4, which has no set and so no year. With another domain, or an id without a record,
  // the whole collection is listed. Conditions that cannot be parsed give an empty list, not an
  // unfiltered one.
  const QList<std::pair<SidebarItem, QStringList>> cases{
      {collection(std::nullopt, recent), {"b1", "b3"}},
      {collection(QStringLiteral("myCollection"), recent), {"b1", "b3"}},
      {collection(QStringLiteral("allSets"), recent), {"b4", "b1", "b3"}},
      {collection(QStringLiteral("noSuchDomain"), recent), {"b4", "b1", "b3"}},
      {collection(QStringLiteral("myCollection"), QStringLiteral("{not json")), {}},
      {SidebarItem::smartCollection(QUuid::createUuid(), QStringLiteral("deleted")), {"b4", "b1", "b3"}},
  };
  for (const auto& [item, expected] : cases)
    EXPECT_EQ(fetched(model->collectionFetchRequest(item, fixture_->now)), expected);
}

TEST_F(CollectionFetchTest, FiltersAndSortDescriptors) {
  auto model = makeModel();
  ManagedObjectContext& context = container_.viewContext();
  auto twin = context.insert<CatalogSet>();  // same year as the falcon, earlier name
  twin->setSetNumber(QStringLiteral("75000-1"));
  twin->setName(QStringLiteral("Clone Troopers"));
  twin->setYear(2017);
  auto copy = context.insert<BrickSet>();
  copy->setNotes(QStringLiteral("b5"));
  copy->setCatalogSet(twin.get());
  context.save();

  // Just the year is given here. The name and date added that show up in the descriptors below are
  // supplied by the model.
  model->setCollectionSortOrder({{"catalogSet.year", SortOrder::reverse}});
  QStringList descriptors;
  for (const SortDescriptor& d : model->collectionSortDescriptors())
    descriptors.append(d.keyPath + (d.ascending ? " up" : " down"));
  EXPECT_EQ(descriptors, (QStringList{"catalogSet.year down", "catalogSet.name up", "dateAdded up"}));
  // b3 is from 2019. b5 and b1 are both from 2017, so the name decides and Clone Troopers comes
  // before Millennium Falcon. b4 has no set and comes last, as the year is descending.
  EXPECT_EQ(fetched(model->collectionFetchRequest(std::nullopt)), (QStringList{"b3", "b5", "b1", "b4"}));

  model->setFilterYear(qint16(2017));
  EXPECT_EQ(fetched(model->collectionFetchRequest(std::nullopt)), (QStringList{"b5", "b1"}));
  // The filters add up, so one is cleared before the next is tried. With 2017 still set, the Ideas
  // theme would find nothing, since b3 is from 2019.
  model->setFilterYear(std::nullopt);
  model->setFilterTheme(QStringLiteral("Ideas"));
  EXPECT_EQ(fetched(model->collectionFetchRequest(std::nullopt)), (QStringList{"b3"}));
  model->setFilterTheme(std::nullopt);
  model->setFilterCondition(OverallCondition::new_);
  EXPECT_EQ(fetched(model->collectionFetchRequest(std::nullopt)), (QStringList{"b1"}));
}

// ---- catalog loads ----

TEST_F(SetListViewModelTest, CatalogLoadsSortByThePersistedOrderAndNameTheirThemes) {
  auto model = makeModel();
  QSignalSpy loading(model.get(), &SetListViewModel::isLoadingCatalogChanged);
  model->loadCatalogSets();
  // The flag is already true when the call returns, which makes waiting for it to become false a
  // reliable sign that this load has ended.
  EXPECT_TRUE(model->isLoadingCatalog());
  ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  EXPECT_EQ(setNumbers(model->catalogResults()),
            (QStringList{"6005-1", "6001-1", "6000-1", "6007-1", "6006-1", "6003-1", "10179-1", "6004-1", "6008-1",
                         "2015-1", "6002-1", "0000-1"}));
  // The test has not asked for a theme name so far, so these entries were put into the cache by
  // the load.
  EXPECT_EQ(model->themeNameCache().value(9), QStringLiteral("Rockets"));
  EXPECT_EQ(model->themeNameCache().value(6), QStringLiteral("Orphan"));

  model->setCatalogSortOrder({{"name", SortOrder::forward}});
  // Theme, search text and sort must be set before the load is started, and the load combines
  // them.
  model->setCurrentCatalogThemeID(2);
  model->setSearchText(QStringLiteral("harbor"));
  model->loadCatalogSets();
  ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  EXPECT_EQ(setNumbers(model->catalogResults()), (QStringList{"6001-1"}));
}

TEST_F(SetListViewModelTest, ASingleSetNumberSearchAddsTheExactMatchTheSearchMissed) {
  auto model = makeModel();
  model->setCatalogSortOrder({{"year", SortOrder::forward}});
  // "2015-1" searches the year 2015 for set numbers with a word "1": the set numbered 2015-1 (from
  // 1999) is not among them, so the exact-match step adds it. The rows come in the search's order.
  struct Case {
    QString search;
    std::optional<int> theme;
    QStringList expected;
  };
  const QList<Case> cases{
      {QStringLiteral(" 2015-1 "), std::nullopt, {"2015-1", "6000-1", "6001-1"}},
      {QStringLiteral("6003"), std::nullopt, {"6003-1"}},
      {QStringLiteral("2015"), std::nullopt, {"6001-1", "6000-1"}},  // a year: no exact step
      {QStringLiteral("2015-1 x"), std::nullopt, {}},                // two words: no exact step
      {QStringLiteral("2015-1"), 1, {"6000-1", "6001-1"}},           // a theme: no exact step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable(c.search));
    // Set for each case, including the empty value, so that a theme does not carry over to the
    // next search.
    model->setCurrentCatalogThemeID(c.theme);
    model->setSearchText(c.search);
    model->loadCatalogSets();
    ASSERT_EVENTUALLY(!model->isLoadingCatalog());
    EXPECT_EQ(setNumbers(model->catalogResults()), c.expected);
  }
}

// The number typed, and a set of the year typed, among sets its year sort would put first.
const QString kNumberTrapRows = QStringLiteral(R"sql(
INSERT INTO sets VALUES
  ('421-1', 'Trailer', 1975, 1, 10, NULL), ('4210-1', 'Airport Tower', 2024, 1, 10, NULL),
  ('42100-1', 'Excavator', 2019, 1, 10, NULL), ('1999-1', 'Number Nineteen', 1980, 1, 10, NULL),
  ('6399-1', 'Airport Shuttle', 1990, 1, 10, NULL), ('63990-1', 'Shuttle Hangar', 2025, 1, 10, NULL);
)sql");

// The search's order stands until a column is picked; the number typed stays first whatever the
// sort; a year is a year in the search and in the exact-match step alike.
TEST_F(SetListViewModelTest, ASearchShowsItsOwnOrderAndTheExactNumberStaysFirst) {
  // A catalog of its own for this test, with sets whose numbers begin with a number searched for
  // but which are newer than the set with that exact number.
  test::CatalogFixture fixture({.extraRows = kNumberTrapRows});
  catalog_ = fixture.open();
  auto model = makeModel();
  // Set while there is no search text, so it does not count as picking a column during a search,
  // and the loads below still show the search's own order.
  model->setCatalogSortOrder({{"year", SortOrder::reverse}, {"name", SortOrder::forward}});
  struct Case {
    QString search;
    QStringList expected;
  };
  // By year descending, "421" would list 4210-1 from 2024 first and 421-1 from 1975 last; the
  // exact number has to lead instead. "1999" is read as a year, so it finds 2015-1, which came out
  // in 1999, and not the set numbered 1999-1, which is from 1980.
  const QList<Case> cases{
      {QStringLiteral("421"), {"421-1", "4210-1", "42100-1"}},
      {QStringLiteral("6399"), {"6399-1", "63990-1"}},
      {QStringLiteral("1999"), {"2015-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable(c.search));
    model->setSearchText(c.search);
    model->loadCatalogSets();
    ASSERT_EVENTUALLY(!model->isLoadingCatalog());
    EXPECT_EQ(setNumbers(model->catalogResults()), c.expected);
    EXPECT_TRUE(model->showsCatalogSearchOrder());
  }

  // A column picked during a search sorts the rows, the exact number kept first, and holds for
  // the next search until the search is cleared.
  model->setSearchText(QStringLiteral("6399"));
  model->loadCatalogSets();
  ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  // The same list as at the start of the test. During a search, setting it counts as a choice even
  // though column and direction do not change.
  model->setCatalogSortOrder({{"year", SortOrder::reverse}, {"name", SortOrder::forward}});
  EXPECT_FALSE(model->showsCatalogSearchOrder());
  // By year alone 63990-1 from 2025 would come before 6399-1 from 1990; the number typed is kept
  // above the sort.
  EXPECT_EQ(setNumbers(model->catalogResults()), (QStringList{"6399-1", "63990-1"}));
  model->setSearchText(QStringLiteral("421"));
  model->loadCatalogSets();
  ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  EXPECT_FALSE(model->showsCatalogSearchOrder());
  EXPECT_EQ(setNumbers(model->catalogResults()), (QStringList{"421-1", "4210-1", "42100-1"}));
  // With no search there is no search order to show, so the flag stays false. This step also ends
  // the hold of the picked column, as the next search for "421" shows its own order again.
  model->setSearchText(QString());
  model->loadCatalogSets();
  ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  EXPECT_FALSE(model->showsCatalogSearchOrder());
  model->setSearchText(QStringLiteral("421"));
  model->loadCatalogSets();
  ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  EXPECT_TRUE(model->showsCatalogSearchOrder());
}

// A list cut at the limit says so; one that ends below it does not.
TEST_F(SetListViewModelTest, ACatalogListCutAtItsLimitSaysSo) {
  // The recursion counts from 1 to 1001 and makes sets bulk1-1 to bulk1001-1. The number of rows
  // must stay above kCatalogLimit, or the list would not be cut.
  test::CatalogFixture fixture({.extraRows = QStringLiteral(R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001)
INSERT INTO sets SELECT 'bulk' || i || '-1', 'Bulk Bucket ' || i, 2003, 1, 100, NULL FROM n;
)sql")});
  catalog_ = fixture.open();
  auto model = makeModel();
  // The cut list holds exactly kCatalogLimit rows and reports that number as the count it exceeds.
  // "police" finds one set and reports nothing.
  for (const auto& [search, moreThan, count] :
       {std::tuple{QStringLiteral("bucket"), std::optional<int>(SetListViewModel::kCatalogLimit),
                   SetListViewModel::kCatalogLimit},
        std::tuple{QStringLiteral("police"), std::optional<int>(), 1}}) {
    SCOPED_TRACE(qPrintable(search));
    model->setSearchText(search);
    model->loadCatalogSets();
    ASSERT_EVENTUALLY(!model->isLoadingCatalog());
    EXPECT_EQ(model->catalogMoreThan(), moreThan);
    EXPECT_EQ(model->catalogResults().size(), count);
  }
}

TEST_F(SetListViewModelTest, PunctuationInACatalogSearchNeverEmptiesTheList) {
  auto model = makeModel();
  for (const QString& search :
       {QStringLiteral("castle\""), QStringLiteral("\"castle"), QStringLiteral("castle*"), QStringLiteral("castle)"),
        QStringLiteral("(castle"), QStringLiteral("castle:"), QStringLiteral("castle -"), QStringLiteral("castle'"),
        QStringLiteral("castle^"), QStringLiteral("castle."), QStringLiteral("castle%"), QStringLiteral("~castle;")}) {
    SCOPED_TRACE(qPrintable(search));
    model->setSearchText(search);
    model->loadCatalogSets();
    ASSERT_EVENTUALLY(!model->isLoadingCatalog());
    // Looks for one set that matches "castle" and does not compare the whole list, because the
    // point is that a stray sign next to the word does not lose the match.
    EXPECT_TRUE(setNumbers(model->catalogResults()).contains(QStringLiteral("6002-1")));
  }
}

// The fault guarded against: a load whose work had already finished (its answer waiting in the
// event queue) when a newer search started still replaced the newer rows.
TEST_F(SetListViewModelTest, AResultOvertakenByANewerSearchOrPlaceIsDropped) {
  auto model = makeModel();
  QSignalSpy results(model.get(), &SetListViewModel::catalogResultsChanged);
  model->setSearchText(QStringLiteral("castle"));
  model->loadCatalogSets();
  waitForPool(backgroundPool());  // done, its answer not yet delivered
  model->setSearchText(QStringLiteral("police"));
  // Started before the event loop has run again, so the answer for "castle" is still waiting when
  // this newer search takes over.
  model->loadCatalogSets();
  ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  // Keeps the event loop running a little longer, so that an outdated answer would have time to
  // arrive and be noticed below.
  QTest::qWait(20);
  EXPECT_EQ(setNumbers(model->catalogResults()), (QStringList{"6000-1"}));
  // One change in total: the older rows must not appear even for a moment before the newer ones.
  EXPECT_EQ(results.count(), 1);

  // A new place drops the load in flight the same way.
  model->setSearchText(QStringLiteral("castle"));
  model->loadCatalogSets();
  waitForPool(backgroundPool());
  // Cancelling ends the loading state at once, without waiting for the dropped answer. The rows
  // from the last finished load stay in place.
  model->cancelCatalogLoad();
  EXPECT_FALSE(model->isLoadingCatalog());
  QTest::qWait(20);
  EXPECT_EQ(setNumbers(model->catalogResults()), (QStringList{"6000-1"}));
}

TEST_F(SetListViewModelTest, LongListsEmptyWhenALoadStartsAndShortOnesStay) {
  auto model = makeModel();
  // The two sizes lie on either side of the length from which a list is emptied, so 150 rows stay
  // visible during the load and 250 go.
  for (const int size : {150, 250}) {
    QList<CatalogSetResult> rows;
    for (int i = 0; i < size; ++i) rows.append(row(QStringLiteral("x%1").arg(i), QStringLiteral("x"), 2000));
    model->setCatalogResults(rows);
    model->loadCatalogSets();
    // Checked before the event loop runs, so what is seen is the effect of starting the load and
    // not its answer.
    EXPECT_EQ(model->catalogResults().size(), size == 150 ? 150 : 0);
    ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  }
}

TEST_F(SetListViewModelTest, WithoutACatalogTheListEmpties) {
  withCatalog_ = false;
  auto model = makeModel();
  // A row is put in first, so that the empty list at the end shows the load has cleared it and not
  // that nothing was there.
  model->setCatalogResults({row("1-1", "x", 2000)});
  model->loadCatalogSets();
  ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  EXPECT_TRUE(model->catalogResults().isEmpty());
}

TEST_F(SetListViewModelTest, NewlyAddedSetsAreFilteredByNameNumberOrYear) {
  auto model = makeModel();
  // The key with the new set numbers does not exist yet. The load must still end, with an empty
  // list.
  model->loadNewlyAddedSets();
  ASSERT_EVENTUALLY(!model->isLoadingCatalog());
  EXPECT_TRUE(model->catalogResults().isEmpty());

  // Written after the model was built and a load was done, so the model has to read the key again
  // at each load.
  defaults_.set(QStringLiteral("catalog.newlyAddedSetNumbers"), QStringList{"6000-1", "6005-1", "2015-1", "6002-1"});
  // Rows follow the model's sort, not the stored order. " 2015 " is trimmed and matches 6000-1 by
  // its year and 2015-1 by its number, whereas the full catalog search for "2015" takes it as a
  // year and leaves out 2015-1.
  const QList<std::pair<QString, QStringList>> cases{
      {QString(), {"6005-1", "6000-1", "2015-1", "6002-1"}},
      {QStringLiteral(" 2015 "), {"6000-1", "2015-1"}},
      {QStringLiteral("KING"), {"6002-1"}},
  };
  for (const auto& [search, expected] : cases) {
    model->setSearchText(search);
    model->loadNewlyAddedSets();
    ASSERT_EVENTUALLY(!model->isLoadingCatalog());
    EXPECT_EQ(setNumbers(model->catalogResults()), expected) << qPrintable(search);
  }
}

TEST_F(SetListViewModelTest, FilteredCatalogResultsMatchTheUntrimmedLowerCasedText) {
  auto model = makeModel();
  model->setCatalogResults(
      {row("6000-1", "Police Station", 2015), row("6003-1", "castle tower", 2010), row("70-1", "Castle", 2020)});
  // The text is not trimmed, so "castle " with its blank matches "castle tower" but not "Castle".
  // Name and number are compared and the year is not, so "2015" finds nothing although 6000-1 is
  // from that year.
  const QList<std::pair<QString, QStringList>> cases{
      {QString(), {"6000-1", "6003-1", "70-1"}},
      {QStringLiteral("CASTLE"), {"6003-1", "70-1"}},
      {QStringLiteral("castle "), {"6003-1"}},
      {QStringLiteral("6000"), {"6000-1"}},
      {QStringLiteral("2015"), {}},
  };
  for (const auto& [search, expected] : cases) {
    model->setSearchText(search);
    // Filters the rows already held, with no load in between. The rows themselves stay complete:
    // "6000" finds a set that the searches before it had hidden.
    EXPECT_EQ(setNumbers(model->filteredCatalogResults()), expected) << qPrintable(search);
  }
}

}  // namespace
