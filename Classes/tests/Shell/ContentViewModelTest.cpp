/*
 * Drives a window's content model over a fixture catalog and a test store. A sidebar selection,
 * set directly or through a notification, is persisted, starts the matching list load and may
 * clear detail selections; the tests then look at the model and its list view models. List loads
 * finish later through the event loop, so results are awaited, while selections and loading flags
 * are read at once. Where a test changes the defaults, the store or the catalog switch, it does so
 * before the step that reads them.
 */
#include "CatalogFixture.h"
#include "Concurrency/ServiceThreads.h"
#include "EventuallyAssertions.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "SQLite/SQLiteConnection.h"
#include "Services/CatalogDatabaseService.h"
#include "LogCapture.h"
#include "SmartCollections/FilterCondition.h"
#include "UserDefaults.h"
#include "ViewModels/Minifigs/MinifigListViewModel.h"
#include "ViewModels/Parts/PartsBrowserViewModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/NavigationRequests.h"
#include "support/CollectionStoreFixture.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace pellworth;
using Kind = SidebarItem::Kind;

namespace {

// The catalog fixture is built once for the suite and opened anew for each test; the defaults,
// store and notification center belong to the single test. Models point into these members, so a
// model must not outlive the test body that made it.
class ContentViewModelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { catalogFixture_ = new test::CatalogFixture(); }
  static void TearDownTestSuite() { delete catalogFixture_; }

  void SetUp() override { catalog_ = catalogFixture_->open(); }

  // A window's model over the fixture catalog (or none) and the test store.
  std::unique_ptr<ContentViewModel> makeModel(const QString& scene = QStringLiteral("scene-1")) {
    ContentViewModel::Environment environment;
    environment.defaults = &defaults_;
    environment.viewContext = &store_.view();
    // The switch is read when the catalog is asked for, not when the model is made.
    environment.catalog = [this] { return withCatalog_ ? catalog_ : nullptr; };
    environment.lookup = SidebarItemLookup::make(environment.catalog, environment.viewContext);
    environment.notifications = &center_;
    // Models with different scene names share one defaults file, which is how a test stands in for
    // several windows.
    return std::make_unique<ContentViewModel>(SceneStorage(scene, defaults_), environment);
  }
  // Writes the value that restoreSelection reads for that scene, so it has to be called before it.
  void storeSelection(const QString& id, const QString& scene = QStringLiteral("scene-1")) {
    SceneStorage(scene, defaults_).set(QStringLiteral("sidebar.selectedItem"), id);
  }
  // Creates the catalog set in the store together with a copy of it, and saves, so an object ID
  // taken from the result belongs to a saved object.
  ObjectPtr ownedCopy(const QString& setNumber, bool trashed = false) {
    ObjectPtr copy = store_.brickSet(store_.catalogSet(setNumber), trashed);
    store_.view().save();
    return copy;
  }

  static inline test::CatalogFixture* catalogFixture_ = nullptr;
  std::shared_ptr<RebrickableCatalog> catalog_;
  bool withCatalog_ = true;
  int trashedCopies_ = 0;
  QTemporaryDir dir_;
  // Must stay below dir_, because members are initialised in declaration order and the path comes
  // from it.
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
  test::CollectionStoreFixture store_;
  NotificationCenter center_;
};

TEST_F(ContentViewModelTest, ANewUserWithACatalogStartsInTheCatalog) {
  struct Case {
    bool catalog;
    bool onlyTrashedCopies;
    QString stored;
    SidebarItem expected;
  };
  // The whole catalog is the start only if there is a catalog, no copy of any kind and no usable
  // stored id. An unreadable id counts as none. The theme number 4294967297 is 2^32 + 1 and would
  // turn into theme 1 if it were cut to 32 bits, so it has to be refused as out of range.
  const QList<Case> cases{
      {true, false, QString(), SidebarItem(Kind::catalogAll)},
      {false, false, QString(), SidebarItem(Kind::allSets)},
      {true, true, QString(), SidebarItem(Kind::allSets)},  // trashed copies count
      {true, false, QStringLiteral("trash"), SidebarItem(Kind::trash)},
      {true, false, QStringLiteral("catalog_parts"), SidebarItem(Kind::catalogParts)},
      {true, false, QStringLiteral("garbage"), SidebarItem(Kind::catalogAll)},
      {false, false, QStringLiteral("catalog_theme_4294967297"), SidebarItem(Kind::allSets)},
  };
  int scene = 0;
  for (const Case& c : cases) {
    withCatalog_ = c.catalog;
    if (c.onlyTrashedCopies && trashedCopies_ == 0) {
      ownedCopy(QStringLiteral("6000-1"), true);
      ++trashedCopies_;
    }
    // A fresh scene per case keeps the selection stored by one case out of the next.
    const QString sceneID = QStringLiteral("s%1").arg(++scene);
    if (!c.stored.isNull()) storeSelection(c.stored, sceneID);
    auto model = makeModel(sceneID);
    model->restoreSelection();
    EXPECT_EQ(model->sidebarVM()->selectedItem(), c.expected) << c.stored.toStdString() << " catalog=" << c.catalog;
    if (c.onlyTrashedCopies) {
      // Without this the trashed copy would still count in the later cases, and the one with
      // "garbage" would start in the collection instead of the catalog.
      store_.view().executeBatchDelete({FetchRequest(QStringLiteral("BrickSet"))});
      trashedCopies_ = 0;
    }
  }
}

TEST_F(ContentViewModelTest, ADeletedSmartCollectionIsRestoredWithAnEmptyName) {
  const QUuid gone = QUuid::createUuid();
  // The id survives although no such record exists; only the name and the domain, which come from
  // the record, are missing.
  storeSelection(QStringLiteral("smart_") + gone.toString(QUuid::WithoutBraces));
  auto model = makeModel();
  model->restoreSelection();
  EXPECT_EQ(model->sidebarVM()->selectedItem(), SidebarItem::smartCollection(gone, QString()));
  EXPECT_FALSE(model->currentSmartCollectionDomainID());
}

TEST_F(ContentViewModelTest, EveryChoiceIsStoredForTheWindowAndAsTheLastSelection) {
  auto model = makeModel();
  model->restoreSelection();
  model->sidebarVM()->setSelectedItem(SidebarItem::catalogTheme(4, QStringLiteral("Castle")));
  EXPECT_EQ(model->persistedSidebarItem(), QStringLiteral("catalog_theme_4"));
  EXPECT_EQ(defaults_.get<QString>(QStringLiteral("sidebar.lastSelectedItem")), QStringLiteral("catalog_theme_4"));

  QSignalSpy applied(model.get(), &ContentViewModel::selectionApplied);
  // Clearing the selection is applied like any other choice, but the stored id stays, so the
  // window can come back to its last real item.
  model->sidebarVM()->setSelectedItem(std::nullopt);
  EXPECT_EQ(applied.count(), 1);
  EXPECT_EQ(model->persistedSidebarItem(), QStringLiteral("catalog_theme_4"));

  // A second window starts from the last selection until its own stored one is applied.
  auto other = makeModel(QStringLiteral("scene-2"));
  EXPECT_EQ(other->sidebarVM()->selectedItem(), SidebarItem::catalogTheme(4, QStringLiteral("Castle")));
  other->restoreSelection();
  // This scene has nothing stored of its own, so restoring falls back to the start for a catalog
  // with an empty collection.
  EXPECT_EQ(other->sidebarVM()->selectedItem(), SidebarItem(Kind::catalogAll));
}

TEST_F(ContentViewModelTest, CatalogItemsLoadTheirListsAndClearingASearchLeavesTheLoadToTheList) {
  auto model = makeModel();
  model->restoreSelection();  // catalogAll: all sets
  SetListViewModel* list = model->listVM();
  // Rows are awaited as well as the flag, since an idle list may also be one that has not loaded
  // yet.
  ASSERT_EVENTUALLY(!list->isLoadingCatalog() && !list->catalogResults().isEmpty());

  model->sidebarVM()->setSelectedItem(SidebarItem::catalogTheme(2, QStringLiteral("Police")));
  EXPECT_EQ(list->currentCatalogThemeID(), 2);
  ASSERT_EVENTUALLY(!list->isLoadingCatalog());
  EXPECT_EQ(test::setNumbers(list->catalogResults()),
            (QStringList{QStringLiteral("6001-1"), QStringLiteral("6000-1")}));

  list->setSearchText(QStringLiteral("castle"));
  // The spy is set after the search text and counts changes of the loading flag. Going to the
  // whole catalog clears the text and the theme, but the model must not start a load of its own,
  // or the flag would change here.
  QSignalSpy loads(list, &SetListViewModel::isLoadingCatalogChanged);
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::catalogAll));
  EXPECT_EQ(list->searchText(), QString());
  EXPECT_FALSE(list->currentCatalogThemeID());
  EXPECT_EQ(loads.count(), 0);

  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::catalogAllThemes));
  // Read without waiting: the theme browser has no set rows, so the old ones go at once.
  EXPECT_TRUE(list->catalogResults().isEmpty());

  model->sidebarVM()->setSelectedItem(SidebarItem::catalogPartCategory(14, QStringLiteral("Plates")));
  EXPECT_EQ(model->partsBrowserVM()->currentCategoryID(), 14);
  ASSERT_EVENTUALLY(!model->partsBrowserVM()->isLoading() && !model->partsBrowserVM()->catalogResults().isEmpty());

  model->sidebarVM()->setSelectedItem(SidebarItem::catalogMinifigTheme(2, QStringLiteral("Police")));
  ASSERT_EVENTUALLY(!model->minifigListVM()->isLoadingCatalog() && !model->minifigListVM()->catalogResults().isEmpty());
  EXPECT_EQ(model->minifigListVM()->browsingThemeID(), 2);
}

TEST_F(ContentViewModelTest, SmartCollectionsRouteByTheirDomainAndLoadCatalogRowsOffTheMainThread) {
  auto model = makeModel();
  model->restoreSelection();
  const QUuid castles = store_.savedSmartCollection(QStringLiteral("Old castles"), QStringLiteral("allSets"),
                                                    {FilterCondition::year(FilterOperator::lessThan, 2000)});
  model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(castles, QStringLiteral("Old castles")));
  EXPECT_EQ(model->currentSmartCollectionDomainID(), QStringLiteral("allSets"));
  // The flag is up as soon as the selection returns, while the rows arrive later from a background
  // query.
  EXPECT_TRUE(model->listVM()->isLoadingCatalog());
  ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog());
  // Newest year first; the undated set has no year to be less than another.
  EXPECT_EQ(test::setNumbers(model->listVM()->catalogResults()),
            (QStringList{QStringLiteral("2015-1"), QStringLiteral("6002-1")}));

  const QUuid unknown = store_.savedSmartCollection(QStringLiteral("Odd"), QStringLiteral("no-such-domain"));
  model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(unknown, QStringLiteral("Odd")));
  // A domain that is not known is recorded as the default one and not as the stored text.
  EXPECT_EQ(model->currentSmartCollectionDomainID(), QStringLiteral("myCollection"));

  // Collection items leave the recorded domain alone.
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::allMinifigs));
  EXPECT_EQ(model->currentSmartCollectionDomainID(), QStringLiteral("myCollection"));
  // The item for all sets, unlike the minifigure item before it, does clear the recorded domain.
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::allSets));
  EXPECT_FALSE(model->currentSmartCollectionDomainID());
}

// Damaged stored rules must not fall back to "no rules", which would list the whole catalog.
TEST_F(ContentViewModelTest, ACatalogSmartCollectionWithUnreadableRulesListsNothing) {
  auto model = makeModel();
  model->restoreSelection();
  // Waits for the three lists together, so the same check serves whichever domain the loop is at.
  const auto idle = [&model] {
    return !model->listVM()->isLoadingCatalog() && !model->minifigListVM()->isLoadingCatalog() &&
           !model->partsBrowserVM()->isLoading();
  };
  // A domain other than the first two is read from the parts list, which is right only for the
  // three domains used below.
  const auto rowsOf = [&model](const QString& domain) -> qsizetype {
    if (domain == QLatin1String("allSets")) return model->listVM()->catalogResults().size();
    if (domain == QLatin1String("allMinifigures")) return model->minifigListVM()->catalogResults().size();
    return model->partsBrowserVM()->catalogResults().size();
  };
  for (const QString& domain :
       {QStringLiteral("allSets"), QStringLiteral("allMinifigures"), QStringLiteral("allParts")}) {
    // The same domain with readable, empty rules lists rows, so the empty result below is the rules' doing.
    const QUuid everything = store_.savedSmartCollection(domain + QStringLiteral(" all"), domain);
    model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(everything, domain));
    ASSERT_EVENTUALLY(idle());
    ASSERT_GT(rowsOf(domain), 0) << qPrintable(domain);

    // The rules go in as raw text that is not valid JSON, which the helper taking filter
    // conditions could not produce.
    ObjectPtr record = store_.smartCollection(domain, domain, 0, QStringLiteral("{not json"));
    store_.view().save();
    const QUuid damaged = record->value(QStringLiteral("id")).toUuid();
    model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(damaged, domain));
    ASSERT_EVENTUALLY(idle());
    EXPECT_EQ(rowsOf(domain), 0) << qPrintable(domain);
  }
}

// A smart collection whose statement cannot run is a failure the lists show, never an empty list
// that passes for "nothing matches"; the next load that runs clears it.
TEST_F(ContentViewModelTest, AListQueryThatCannotRunIsAFailureNotAnEmptyList) {
  auto model = makeModel();
  model->restoreSelection();
  // Capturing starts here, so the count below covers this failure and the loads after it.
  test::LogCapture log;
  // A theme path nested deeper than SQLite takes.
  const QString path = QStringList(1500, QStringLiteral("Town")).join(QStringLiteral(" > "));
  const QUuid deep = store_.savedSmartCollection(QStringLiteral("Deep"), QStringLiteral("allSets"),
                                                 {FilterCondition::theme(FilterOperator::equals, path)});
  model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(deep, QStringLiteral("Deep")));
  // SQLite takes seconds to refuse so deep a statement under the sanitizers.
  ASSERT_EVENTUALLY_WITHIN(!model->listVM()->isLoadingCatalog(), 60000);
  // The failure and the empty rows are checked together, because empty rows alone would look like
  // a collection that matches nothing.
  ASSERT_TRUE(model->listVM()->catalogLoadFailure());
  EXPECT_TRUE(model->listVM()->catalogLoadFailure()->startsWith(QStringLiteral("Failed to prepare statement: ")));
  EXPECT_TRUE(model->listVM()->catalogResults().isEmpty());
  EXPECT_EQ(log.count("Catalog list query failed: Failed to prepare statement: "), 1);

  const QUuid everything = store_.savedSmartCollection(QStringLiteral("All"), QStringLiteral("allSets"));
  model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(everything, QStringLiteral("All")));
  ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog());
  // A load that runs has to clear the earlier failure, or the list would show an error over good
  // rows.
  EXPECT_FALSE(model->listVM()->catalogLoadFailure());
  EXPECT_FALSE(model->listVM()->catalogResults().isEmpty());

  // The minifigure and parts lists take the same way.
  const auto failing = [](const RebrickableCatalog&) -> QList<RebrickableCatalog::CatalogMinifigResult> {
    throw SQLiteConnection::SQLiteError(SQLiteConnection::SQLiteError::Kind::executeFailed, "interrupted");
  };
  model->minifigListVM()->loadCatalogResults(failing);
  model->partsBrowserVM()->loadCatalogResults(
      [](const RebrickableCatalog&) -> QList<RebrickableCatalog::CatalogBrowsePartResult> {
        throw SQLiteConnection::SQLiteError(SQLiteConnection::SQLiteError::Kind::executeFailed, "interrupted");
      });
  ASSERT_EVENTUALLY(!model->minifigListVM()->isLoadingCatalog() && !model->partsBrowserVM()->isLoading());
  EXPECT_EQ(model->minifigListVM()->catalogLoadFailure(), QStringLiteral("SQL execution failed: interrupted"));
  EXPECT_EQ(model->partsBrowserVM()->catalogLoadFailure(), QStringLiteral("SQL execution failed: interrupted"));
}

// Rules on owned sets need the copies: when they cannot be read, the set list shows the failure
// instead of the rows of an empty collection.
TEST_F(ContentViewModelTest, ASetCollectionWhoseCopiesCannotBeReadShowsTheFailure) {
  QTemporaryDir folder;
  // The failure is set up through the store's path, so this test needs a store in a file. It is
  // replaced before makeModel, which takes the address of the store's view context.
  store_ = test::CollectionStoreFixture(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  ownedCopy(QStringLiteral("6000-1"));
  const QUuid everything = store_.savedSmartCollection(QStringLiteral("All"), QStringLiteral("allSets"));
  // Reads are made to fail only after the copy and the collection are saved, and only BrickSet is
  // named, so the smart collection itself can still be looked up.
  test::failReads(store_.container->storePath(), QStringLiteral("BrickSet"));
  auto model = makeModel();
  model->restoreSelection();
  test::LogCapture log;
  model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(everything, QStringLiteral("All")));
  ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog());
  ASSERT_TRUE(model->listVM()->catalogLoadFailure());
  EXPECT_TRUE(model->listVM()->catalogResults().isEmpty());
  EXPECT_EQ(log.count("Catalog list query failed: "), 1);
}

TEST_F(ContentViewModelTest, AMinifigureListOf200RowsStaysWhileTheNextLoadRunsAndOneOf201IsEmptied) {
  auto model = makeModel();
  model->restoreSelection();
  const QUuid figures = store_.savedSmartCollection(QStringLiteral("Figures"), QStringLiteral("allMinifigures"));
  // 200 is the largest list that stays on screen during a reload; one row more and it is emptied
  // first.
  for (const int rows : {200, 201}) {
    QList<RebrickableCatalog::CatalogMinifigResult> list(
        rows, RebrickableCatalog::CatalogMinifigResult{QStringLiteral("fig"), {}, 1, {}});
    list[0].figNum = QString::number(rows);
    model->minifigListVM()->setCatalogResults(list);
    model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(figures, QStringLiteral("Figures")));
    // Read before the event loop runs again, so the new load cannot have delivered rows yet and
    // the count is what was left of the old list.
    EXPECT_EQ(model->minifigListVM()->catalogResults().size(), rows == 200 ? 200 : 0);
    EXPECT_TRUE(model->minifigListVM()->isSmartCollection());
    ASSERT_EVENTUALLY(!model->minifigListVM()->isLoadingCatalog());
    // Leaves the collection, so that selecting it in the next round is a change again.
    model->sidebarVM()->setSelectedItem(SidebarItem(Kind::allSets));
  }
}

// The fault this guards against: a slow smart-collection query finishing after the user moved on
// and replacing the rows of the newer selection.
TEST_F(ContentViewModelTest, AQueryForAnEarlierSelectionNeverLandsInALaterOne) {
  auto model = makeModel();
  model->restoreSelection();
  // The load started by restoring has to be over, or its rows could be mistaken for those of the
  // query tested here.
  ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog());
  const QUuid all = store_.savedSmartCollection(QStringLiteral("All"), QStringLiteral("allSets"));

  QThreadPool* pool = &backgroundPool();
  const int threads = pool->maxThreadCount();
  // With a single worker, held by the semaphore, the smart collection's query has to wait in the
  // queue until the test lets it run. This fixes an order that would otherwise depend on timing.
  pool->setMaxThreadCount(1);
  QSemaphore release;
  startInBackground(*pool, [&release] { release.acquire(); });  // holds the only worker

  model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(all, QStringLiteral("All")));
  EXPECT_TRUE(model->listVM()->isLoadingCatalog());
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::wishlist));
  // Moving on ends the loading state at once, although the old query has not even started.
  EXPECT_FALSE(model->listVM()->isLoadingCatalog());
  // From here the stale query can run. Waiting for the pool lets it finish, and the pause after
  // that lets the event loop deliver whatever it posted, which the model has to drop.
  release.release();
  waitForPool(*pool);
  // The pool is shared with other code, so its size is put back.
  pool->setMaxThreadCount(threads);
  QTest::qWait(50);
  EXPECT_TRUE(model->listVM()->catalogResults().isEmpty());
  EXPECT_FALSE(model->listVM()->isLoadingCatalog());
}

TEST_F(ContentViewModelTest, TheLoadingFlagClearsAlsoWithoutACatalog) {
  withCatalog_ = false;
  auto model = makeModel();
  storeSelection(QStringLiteral("catalog_all"));
  model->restoreSelection();
  // The flag goes up even with no catalog to ask, so the load must still end through the usual
  // path, or the list would show as loading for good.
  EXPECT_TRUE(model->listVM()->isLoadingCatalog());
  ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog());
  const QUuid all = store_.savedSmartCollection(QStringLiteral("All"), QStringLiteral("allParts"));
  model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(all, QStringLiteral("All")));
  ASSERT_EVENTUALLY(!model->partsBrowserVM()->isLoading());
}

TEST_F(ContentViewModelTest, DetailSelectionsStayExclusive) {
  auto model = makeModel();
  const ObjectID copy = ownedCopy(QStringLiteral("6000-1"))->objectID();
  const RebrickableCatalog::CatalogSetResult set = *catalog_->setByNumber(QStringLiteral("6002-1"));
  const RebrickableCatalog::CatalogMinifigResult figure = *catalog_->minifig(QStringLiteral("fig-000002"));
  const auto part = catalog_->browseParts(QStringLiteral("3001"), std::nullopt, {}, 1).first();

  model->setSelectedCatalogSet(set);
  model->setSelectedBrickSet(copy);  // the copy and the catalog set do not clear each other
  EXPECT_TRUE(model->selectedCatalogSet());
  // Both remain selected here, and the detail column settles it in favour of the copy.
  EXPECT_EQ(detailPlaceFor(SidebarItem(Kind::allSets), model->detailSelections()), DetailPlace::ownedCopy);

  // A minifigure clears the copy as well as the catalog set, while those two tolerate each other.
  model->setSelectedMinifig(figure);
  EXPECT_FALSE(model->selectedBrickSet());
  EXPECT_FALSE(model->selectedCatalogSet());

  model->setSelectedCatalogPart(part);
  EXPECT_FALSE(model->selectedMinifig());
  // The identity joins part number and colour, so the same part in another colour counts as a
  // different page.
  EXPECT_EQ(model->detailIdentity(DetailPlace::catalogPart), QStringLiteral("3001-%1").arg(part.colorID));

  model->setSelectedCatalogSet(set);
  EXPECT_FALSE(model->selectedCatalogPart());
}

TEST_F(ContentViewModelTest, AnOwnedCopyShownFromTheCatalogSwitchesToTheCollection) {
  auto model = makeModel();
  model->restoreSelection();
  const ObjectID copy = ownedCopy(QStringLiteral("6002-1"))->objectID();
  model->sidebarVM()->setSelectedItem(SidebarItem::catalogTheme(4, QStringLiteral("Castle")));
  model->setSelectedCatalogSet(*catalog_->setByNumber(QStringLiteral("6002-1")));
  // The sidebar is on a catalog theme, so the model has to switch to the collection first and
  // still end with the copy selected. A copy left pending would mean the hand-over was not
  // finished.
  model->showOwnedCopy(copy);
  EXPECT_EQ(model->sidebarVM()->selectedItem(), SidebarItem(Kind::allSets));
  EXPECT_EQ(model->selectedBrickSet(), copy);
  EXPECT_FALSE(model->pendingBrickSet());
  EXPECT_FALSE(model->selectedCatalogSet());

  // Elsewhere the copy replaces the catalog page in place.
  model->setSelectedBrickSet(std::nullopt);
  model->setSelectedCatalogSet(*catalog_->setByNumber(QStringLiteral("6002-1")));
  // The sidebar is already on the collection now, so no switch takes place and the copy is
  // selected directly.
  model->showOwnedCopy(copy);
  EXPECT_EQ(model->sidebarVM()->selectedItem(), SidebarItem(Kind::allSets));
  EXPECT_EQ(model->selectedBrickSet(), copy);
}

TEST_F(ContentViewModelTest, NavigateToSetShowsAnUntrashedCopyElseTheCatalogSet) {
  auto model = makeModel();
  model->restoreSelection();
  ownedCopy(QStringLiteral("6001-1"), true);
  const ObjectID owned = ownedCopy(QStringLiteral("6002-1"))->objectID();
  model->setSelectedMinifig(*catalog_->minifig(QStringLiteral("fig-000001")));

  postNavigateToSet(QStringLiteral("6001-1"), {}, &center_);  // only in the trash
  // A copy in the trash does not count as owned, so the catalog set is shown instead.
  EXPECT_FALSE(model->selectedBrickSet());
  ASSERT_TRUE(model->selectedCatalogSet());
  EXPECT_EQ(model->selectedCatalogSet()->setNum, QStringLiteral("6001-1"));
  EXPECT_FALSE(model->selectedMinifig());

  postNavigateToSet(QStringLiteral("6002-1"), {}, &center_);
  EXPECT_EQ(model->selectedBrickSet(), owned);
  EXPECT_FALSE(model->selectedCatalogSet());

  const auto before = model->selectedBrickSet();
  // Neither a number the catalog lacks nor a number passed as an integer instead of text may
  // disturb what is shown.
  postNavigateToSet(QStringLiteral("9999-1"), {}, &center_);                             // unknown to the catalog
  center_.post(NotificationNames::kNavigateToSet, {{NotificationKeys::kSetNum, 6002}});  // ill-typed
  EXPECT_EQ(model->selectedBrickSet(), before);
  // Going to a set changes the detail column only; the sidebar is still where restoring put it.
  EXPECT_EQ(model->sidebarVM()->selectedItem(), SidebarItem(Kind::catalogAll));
}

TEST_F(ContentViewModelTest, NavigateToPartSwitchesToThePartsCatalogAndSelectsTheFirstMatch) {
  auto model = makeModel();
  model->restoreSelection();
  postNavigateToPart(QStringLiteral("3001"), {}, &center_);
  EXPECT_EQ(model->sidebarVM()->selectedItem(), SidebarItem(Kind::catalogParts));
  EXPECT_EQ(model->partsBrowserVM()->searchText(), QStringLiteral("3001"));
  // The part is selected as soon as the notification returns, without waiting for the list, which
  // loads separately.
  ASSERT_TRUE(model->selectedCatalogPart());
  EXPECT_EQ(model->selectedCatalogPart()->partNum, QStringLiteral("3001"));
  ASSERT_EVENTUALLY(!model->partsBrowserVM()->isLoading() && !model->partsBrowserVM()->catalogResults().isEmpty());

  // Leaves the parts catalog, so the next request has to switch to it again.
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::allSets));
  postNavigateToPart(QStringLiteral("nothing-like-it"), {}, &center_);
  EXPECT_EQ(model->sidebarVM()->selectedItem(), SidebarItem(Kind::catalogParts));
  EXPECT_EQ(model->partsBrowserVM()->searchText(), QStringLiteral("nothing-like-it"));
  // A search without a match still opens the parts catalog with the text filled in, but the part
  // shown before must not stay selected.
  EXPECT_FALSE(model->selectedCatalogPart());
}

TEST_F(ContentViewModelTest, NavigateToMinifigAndNewSmartCollections) {
  auto model = makeModel();
  model->restoreSelection();
  model->setSelectedCatalogPart(catalog_->browseParts(QStringLiteral("3001"), std::nullopt, {}, 1).first());
  postNavigateToMinifig(*catalog_->minifig(QStringLiteral("fig-000002")), {}, &center_);
  ASSERT_TRUE(model->selectedMinifig());
  EXPECT_EQ(model->selectedMinifig()->figNum, QStringLiteral("fig-000002"));
  EXPECT_FALSE(model->selectedCatalogPart());

  const QUuid id = QUuid::createUuid();
  // An id without a name is ignored, because the sidebar item needs both.
  center_.post(NotificationNames::kSmartCollectionDidCreate, {{NotificationKeys::kId, id}});  // no name
  EXPECT_EQ(model->sidebarVM()->selectedItem(), SidebarItem(Kind::catalogAll));
  center_.post(NotificationNames::kSmartCollectionDidCreate,
               {{NotificationKeys::kId, id}, {NotificationKeys::kName, QStringLiteral("New")}});
  EXPECT_EQ(model->sidebarVM()->selectedItem(), SidebarItem::smartCollection(id, QStringLiteral("New")));
}

TEST_F(ContentViewModelTest, ARebuiltCatalogReappliesTheSelectionOrMovesAnEmptyCollectionToTheCatalog) {
  auto model = makeModel();
  model->restoreSelection();
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::trash));
  QList<std::optional<SidebarItem>> seen;
  QObject::connect(model->sidebarVM(), &SidebarViewModel::selectedItemChanged, model.get(),
                   [&] { seen.append(model->sidebarVM()->selectedItem()); });
  center_.post(CatalogDatabaseService::kDidUpdateNotification);
  EXPECT_TRUE(seen.isEmpty());  // deferred to later turns
  // Two changes are expected: the selection is cleared and then set. Setting the same item again
  // would not count as a change, so the empty step in between is what makes the lists load from
  // the rebuilt catalog.
  ASSERT_EVENTUALLY_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0], std::nullopt);
  // With no copies in the store the user is moved to the catalog, although the trash was selected.
  EXPECT_EQ(seen[1], SidebarItem(Kind::catalogAll));

  ownedCopy(QStringLiteral("6000-1"));
  seen.clear();
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::trash));
  // Selecting the trash was recorded as a change too, so the list is emptied again to leave only
  // what the notification causes.
  seen.clear();
  center_.post(CatalogDatabaseService::kDidUpdateNotification);
  ASSERT_EVENTUALLY_EQ(seen.size(), 2);
  // One owned copy is enough to keep the selection where it was.
  EXPECT_EQ(seen[1], SidebarItem(Kind::trash));
}

}  // namespace
