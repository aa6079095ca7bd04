/*
 * Drives the set list view through a real window model and checks what the user would see: the
 * page shown, the rows, the cards, the sort indicator and the selection. Most tests put copies
 * into a store, build the view with makeView(), choose a place with select() and wait for
 * settled() or collectionSettled() before they read anything, because both lists load
 * asynchronously. The view must be made before a place is selected, since select() and the waits
 * go through the window and view the fixture holds. The catalog fixture is shared by the suite,
 * while store, defaults, notification centre and folder are new for each test. The SetListPlaces
 * tests start the whole application instead and check how its one list moves between places.
 */
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "HttpTransport.h"
#include "Images/ImageCacheService.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/SmartCollection.h"
#include "NotificationCenter.h"
#include "Services/OwnedCopyOperations.h"
#include "SmartCollections/FilterCondition.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Sets/CatalogSetListModel.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/ShellStore.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/Sets/SetCardGridView.h"
#include "Views/Sets/SetListView.h"
#include "Views/Sets/SetTableView.h"
#include "Views/Sets/ThemeBrowserView.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/MainWindow.h"
#include "Views/SmartCollections/ConditionRowView.h"
#include "Views/SmartCollections/RuleValueEditor.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"
#include "support/StoreReadFailure.h"
#include "support/WrittenFileAlert.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace pellworth;
using Kind = SidebarItem::Kind;
using Page = SetListView::Page;

namespace {

// Pictures never leave the machine in these tests: every request fails at once.
class OfflineTransport final : public HttpTransport {
 public:
  // The request, the progress callback and the cancellation token are ignored: the answer is there
  // as soon as the call returns, so an image load cannot hold up a test or make its outcome depend
  // on a network.
  HttpResult send(const HttpRequest&, const CancellationToken&) override { return failed(); }
  HttpResult download(const HttpRequest&, const QString&, Progress, const CancellationToken&) override {
    return failed();
  }

 private:
  // Reports a failed connection, not a server's answer, so the image service is told that nothing
  // was reached. Both entry points share this one result.
  static HttpResult failed() {
    HttpResult result;
    result.failure = HttpFailure::connection;
    result.errorText = QStringLiteral("offline");
    return result;
  }
};

// Holds everything a list needs for one test. GoogleTest builds a new fixture object for each
// test, so the defaults file, the store and the selection of one test do not reach the next; the
// static catalog fixture is the exception.
class SetListViewTest : public testing::Test {
 protected:
  // The catalog fixture is built once for the suite and each test opens its own catalog from it in
  // the constructor. It has to outlive the fixture objects, which is why GoogleTest's suite hooks
  // own it and not a test.
  static void SetUpTestSuite() { catalogFixture_ = new test::CatalogFixture(); }
  static void TearDownTestSuite() { delete catalogFixture_; }

  // The image cache gets the temporary folder and the offline transport before any view exists,
  // because makeView() hands the service's raw pointer to the view. The catalog opened here can
  // still be replaced by a test, as long as that happens before the window is built.
  SetListViewTest() {
    ImageCacheConfiguration configuration;
    configuration.applicationFolder = dir_.path();
    configuration.transport = std::make_shared<OfflineTransport>();
    images_ = std::make_unique<ImageCacheService>(configuration);
    catalog_ = catalogFixture_->open();
  }
  // The real panel comes back for the tests after this one.
  ~SetListViewTest() override { FilePanels::savePanel() = savedSave_; }
  // A member initializer runs before the test body, so this keeps the panel that was in place
  // before a test swaps it. The replacements capture local variables of a test by reference and
  // would dangle if they stayed after its end.
  FilePanels::SavePanel savedSave_ = FilePanels::savePanel();

  // The plain form posts to the test's own centre, so what one test announces is not heard through
  // the application's default centre.
  void makeWindow() { makeWindow(&center_); }
  // `notifications`: none for the application's default centre, where the editors post.
  void makeWindow(NotificationCenter* notifications) {
    // The order of the assignments matters: the sidebar lookup is made from the catalog function
    // and the context, so both must be set before it.
    ContentViewModel::Environment environment;
    environment.defaults = &defaults_;
    environment.viewContext = &store_.view();
    // The function reads catalog_ each time it is called instead of keeping the pointer of this
    // moment, so it follows the fixture's member.
    environment.catalog = [this] { return catalog_; };
    environment.lookup = SidebarItemLookup::make(environment.catalog, environment.viewContext);
    environment.notifications = notifications;
    window_ = std::make_unique<ContentViewModel>(SceneStorage(QStringLiteral("scene-1"), defaults_), environment);
  }
  // Builds the window only if the test has not made one, which lets a test call
  // makeWindow(nullptr) first and keep its choice of notification centre. The view takes the
  // window by reference and the image service by pointer, so both must outlive it. It is shown at
  // a fixed size because the tests click headers and ask for visibility and positions.
  SetListView& makeView() {
    if (!window_) makeWindow();
    view_ = std::make_unique<SetListView>(*window_, nullptr, images_.get());
    view_->resize(600, 700);
    view_->show();
    return *view_;
  }
  // A window over a store of a test's own, without a catalog.
  ContentViewModel::Environment environmentOver(ManagedObjectContext& context) {
    // The catalog function is left unset, and the lookup is built from it in that state, so such a
    // window has the collection alone to show. The context is kept as a pointer: the store passed
    // in must live longer than the window made from this environment.
    ContentViewModel::Environment environment;
    environment.defaults = &defaults_;
    environment.viewContext = &context;
    environment.lookup = SidebarItemLookup::make(environment.catalog, environment.viewContext);
    environment.notifications = &center_;
    return environment;
  }
  // Selects through the sidebar model, the same path a click in the sidebar feeds, and returns
  // before the rows have loaded. It needs window_, so makeWindow() or makeView() comes first.
  void select(const SidebarItem& item) { window_->sidebarVM()->setSelectedItem(item); }
  // Waits up to five seconds for the catalog load to end and gives false on a timeout, so callers
  // wrap it in ASSERT_TRUE. It looks at the loading flag alone and says nothing about what was
  // loaded, or whether a load that waits for the typing pause has begun.
  bool settled() {
    return test::waitFor([&] { return !window_->listVM()->isLoadingCatalog(); }, 5000);
  }
  // The collection's rows for the last change have landed.
  bool collectionSettled() {
    // Reads the flag from the view's own model, so makeView() must have run. Like settled() it
    // waits for the end of a load, not for particular rows; tests that expect a certain result
    // wait for that result instead.
    return test::waitFor([&] { return !view_->collectionModel()->isLoading(); }, 10000);
  }
  // Adds one owned copy of a set and saves the context, which is what the list reacts to. The
  // optional name goes on the catalog set and not on the copy, and it is written before the save
  // so that one save carries both. Without a name the set keeps what the store fixture gave it.
  ObjectPtr copyOf(const QString& number, const QString& name = {}) {
    ObjectPtr set = store_.catalogSet(number);
    if (!name.isEmpty()) set->setValue(QStringLiteral("name"), name);
    ObjectPtr copy = store_.brickSet(set);
    store_.view().save();
    return copy;
  }

  // Declared inline so that the static needs no definition outside the class. It is null until
  // SetUpTestSuite() has run.
  static inline test::CatalogFixture* catalogFixture_ = nullptr;
  // Members are destroyed in reverse order of declaration, and the order here relies on it: the
  // view goes first, then the window it refers to, then the image service, the catalog, the
  // notification centre, the store, the defaults and at last the folder that holds their files. A
  // new member belongs after whatever it points to.
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
  test::CollectionStoreFixture store_;
  NotificationCenter center_;
  std::shared_ptr<RebrickableCatalog> catalog_;
  std::unique_ptr<ImageCacheService> images_;
  std::unique_ptr<ContentViewModel> window_;
  std::unique_ptr<SetListView> view_;
};

}  // namespace

// Three copies of two sets must give two rows: 6000-1 is owned twice and 6001-1 once, so
// rowCount() is 2 and not 3.
TEST_F(SetListViewTest, CollectionShowsOneRowPerSetNumberOrTheEmptyState) {
  SetListView& view = makeView();
  // Until the collection's first read lands the list does not claim to be empty.
  EXPECT_EQ(view.page(), Page::loading);
  ASSERT_TRUE(collectionSettled());
  EXPECT_EQ(view.page(), Page::collectionEmpty);
  EXPECT_EQ(view.emptyState()->title(), localized(QStringLiteral("setList.noSets.title")));
  EXPECT_EQ(view.titleLabel()->text(), localized(QStringLiteral("setList.allSets.title")));

  const ObjectPtr first = copyOf(QStringLiteral("6000-1"), QStringLiteral("Police Station"));
  // The second copy is attached to the catalog set object of the first, so both copies belong to
  // one and the same set and not to two sets with equal numbers.
  ObjectPtr again = store_.brickSet(first->object(QStringLiteral("catalogSet")));
  store_.view().save();
  copyOf(QStringLiteral("6001-1"));
  // Waits for the page to change and not for the loading flag, because the flag may still be down
  // from the first read when the saves have only just been made.
  ASSERT_TRUE(test::waitFor([&] { return view.page() == Page::collectionTable; }, 2000));
  EXPECT_EQ(view.collectionModel()->rowCount(), 2);
  EXPECT_FALSE(view.isCatalogMode());
  EXPECT_EQ(view.searchField()->placeholderText(), localized(QStringLiteral("setList.filter.prompt")));
}

// A read that fails shows the failure instead of the rows shown before; the owned set numbers stay
// as they were, since an unread collection is not an empty one.
TEST_F(SetListViewTest, ACollectionWhoseCopiesCannotBeReadShowsTheFailure) {
  // The store is replaced by one kept in a file, because failReads() below works on a store path.
  // This must come before the first copy and before makeView(): the window keeps a pointer to the
  // store's context.
  store_ = test::CollectionStoreFixture(dir_.filePath(QStringLiteral("Pellworth.sqlite")));
  copyOf(QStringLiteral("6000-1"));
  SetListView& view = makeView();
  select(SidebarItem(Kind::allSets));
  ASSERT_TRUE(collectionSettled());
  ASSERT_EQ(view.page(), Page::collectionTable);

  // Reads of the copies fail from here on. The rows already listed are not touched by that; it
  // takes the next saved change, made by copyOf(), to start the read that fails.
  test::failReads(store_.container->storePath(), QStringLiteral("BrickSet"));
  copyOf(QStringLiteral("6001-1"));
  ASSERT_TRUE(collectionSettled());
  EXPECT_EQ(view.page(), Page::collectionEmpty);
  EXPECT_EQ(view.collectionModel()->rowCount(), 0);
  // The failed read and an empty collection share the page collectionEmpty and both have no rows.
  // The recorded failure and the title tell them apart.
  EXPECT_TRUE(view.collectionModel()->loadFailure());
  EXPECT_EQ(view.emptyState()->title(), localized(QStringLiteral("catalog.queryFailed.title")));
  EXPECT_TRUE(window_->listVM()->ownedSetNumbers().contains(QStringLiteral("6000-1")));
}

// The grid button is clicked once, in the collection, and the catalog then opens as a grid without
// a further click: one flag in the list model serves both modes. Going back to the table is done
// from the catalog side, so both buttons are tried in different modes.
TEST_F(SetListViewTest, GridSwitchServesBothModesAndIsPersisted) {
  copyOf(QStringLiteral("6000-1"));
  SetListView& view = makeView();
  select(SidebarItem(Kind::allSets));
  ASSERT_TRUE(collectionSettled());
  EXPECT_EQ(view.page(), Page::collectionTable);
  view.gridButton()->click();
  EXPECT_TRUE(window_->listVM()->isGridView());
  // Read from the defaults and not from the model, to prove that the choice was written under its
  // key and would be found by a later window.
  EXPECT_EQ(defaults_.get<bool>(QStringLiteral("collectionIsGridView")), true);
  EXPECT_EQ(view.page(), Page::collectionGrid);
  EXPECT_TRUE(view.gridButton()->isChecked());

  select(SidebarItem(Kind::catalogAll));
  ASSERT_TRUE(settled());
  EXPECT_TRUE(view.isCatalogMode());
  EXPECT_EQ(view.page(), Page::catalogGrid);
  view.listButton()->click();
  EXPECT_EQ(view.page(), Page::catalogTable);
  EXPECT_EQ(view.searchField()->placeholderText(), localized(QStringLiteral("catalog.search.prompt")));
}

// Counts how often the catalog search task is replaced while a word is typed. Six key strokes must
// lead to one load, and that load may start only after a pause in the typing.
TEST_F(SetListViewTest, CatalogTypingReloadsOnceAfterThePause) {
  SetListView& view = makeView();
  select(SidebarItem(Kind::catalogAll));
  ASSERT_TRUE(settled());
  // The spy is attached after the first load has settled, so the load caused by selecting the
  // catalog is not counted and the numbers below start from zero.
  QSignalSpy loads(window_->listVM(), &SetListViewModel::catalogSearchTaskChanged);
  QTest::keyClicks(view.searchField(), QStringLiteral("Police"));
  QCoreApplication::processEvents();
  EXPECT_EQ(loads.size(), 0);  // not yet: the pause runs
  ASSERT_TRUE(test::waitFor([&] { return loads.size() > 0; }, 2000));
  ASSERT_TRUE(settled());
  // Gives a surplus load time to show itself. Without this wait the count of one could be read
  // just before a second load started.
  QTest::qWait(50);
  EXPECT_EQ(loads.size(), 1);  // one load for six key strokes
  EXPECT_TRUE(test::setNumbers(view.displayedCatalogResults()).contains(QStringLiteral("6000-1")));

  // An emptied search reloads without waiting.
  window_->listVM()->setSearchText({});
  // One round of events is enough here, with no waitFor: the count goes from 1 to 2 at once, which
  // is how an emptied search differs from a typed one.
  QCoreApplication::processEvents();
  EXPECT_EQ(loads.size(), 2);
}

// The line that says a catalog list is cut stands above the search field: the field stays where
// the user clicks as the line comes and goes.
TEST_F(SetListViewTest, TheSearchFieldStaysPutAsTheCutListLineComesAndGoes) {
  // The recursive query adds 1001 sets, bulk1-1 to bulk1001-1, each with "Bucket" in its name. The
  // empty search and "bucket" therefore both find more than the list shows and bring up the line,
  // while "police" finds few enough to hide it.
  test::CatalogFixture bulk({.extraRows = QStringLiteral(R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001)
INSERT INTO sets SELECT 'bulk' || i || '-1', 'Bulk Bucket ' || i, 2003, 1, 100, NULL FROM n;
)sql")});
  catalog_ = bulk.open();
  SetListView& view = makeView();
  select(SidebarItem(Kind::catalogAll));
  // Holds the field's position from the first pass, and every later pass is compared with it. The
  // five searches take the line through shown, hidden, shown, shown and hidden, so both directions
  // of the change are covered.
  std::optional<int> top;
  for (const auto& [search, cut] : {std::pair{"", true}, std::pair{"police", false}, std::pair{"bucket", true},
                                    std::pair{"", true}, std::pair{"police", false}}) {
    SCOPED_TRACE(search);
    window_->listVM()->setSearchText(QString::fromLatin1(search));
    // All three conditions are needed. Right after the text is set the loading flag can still be
    // down because the load has not begun, and the state of the line is what shows that the new
    // result has arrived.
    ASSERT_TRUE(test::waitFor(
        [&] {
          return !window_->listVM()->isLoadingCatalog() && view.moreThanNote()->isVisibleTo(&view) == cut &&
                 view.page() == Page::catalogTable;
        },
        5000));
    QCoreApplication::processEvents();
    // Measured in the coordinates of the whole view, so a shift of a container around the field
    // would count too. The events processed just before let the layout take in the line's new
    // visibility.
    const int fieldTop = view.searchField()->mapTo(&view, QPoint()).y();
    if (!top) top = fieldTop;
    EXPECT_EQ(fieldTop, *top);
  }
}

// A search that leaves one match selects it without a click, in the collection and in the catalog.
// The collection starts with two copies, of which the text "harbor" fits only "Harbor Patrol".
TEST_F(SetListViewTest, SingleMatchesSelectThemselves) {
  const ObjectPtr harbor = copyOf(QStringLiteral("6001-1"), QStringLiteral("Harbor Patrol"));
  copyOf(QStringLiteral("6000-1"), QStringLiteral("Police Station"));
  SetListView& view = makeView();
  select(SidebarItem(Kind::allSets));
  window_->listVM()->setSearchText(QStringLiteral("harbor"));
  ASSERT_TRUE(test::waitFor([&] { return window_->selectedBrickSet().has_value(); }, 2000));
  EXPECT_EQ(*window_->selectedBrickSet(), harbor->objectID());
  // Clearing the text keeps the selection.
  window_->listVM()->setSearchText({});
  // A selection that is meant to stay gives nothing to wait for, so the test lets a short time
  // pass and then checks that it is still there.
  QTest::qWait(20);
  EXPECT_EQ(*window_->selectedBrickSet(), harbor->objectID());

  // A catalog search with one result selects that set and drops the owned copy.
  select(SidebarItem(Kind::catalogAll));
  ASSERT_TRUE(settled());
  // The owned copy is selected again on purpose: only then does the check after the search show
  // that choosing a catalog set drops it. The search "10179" is written without the suffix and
  // finds 10179-1.
  window_->setSelectedBrickSet(harbor->objectID());
  window_->listVM()->setSearchText(QStringLiteral("10179"));
  ASSERT_TRUE(test::waitFor([&] { return window_->selectedCatalogSet().has_value(); }, 3000));
  EXPECT_EQ(window_->selectedCatalogSet()->setNum, QStringLiteral("10179-1"));
  EXPECT_FALSE(window_->selectedBrickSet().has_value());
  EXPECT_EQ(view.page(), Page::catalogTable);

  // Results that become empty clear the catalog selection; the empty state names the search.
  window_->listVM()->setSearchText(QStringLiteral("zzzz"));
  ASSERT_TRUE(test::waitFor([&] { return !window_->selectedCatalogSet().has_value(); }, 3000));
  ASSERT_TRUE(settled());
  EXPECT_EQ(view.page(), Page::catalogEmpty);
  EXPECT_EQ(view.emptyState()->title(), localized(QStringLiteral("catalog.noResults.title")));
}

TEST_F(SetListViewTest, TablesAndWindowSelectionFollowEachOther) {
  const ObjectPtr first = copyOf(QStringLiteral("6000-1"));
  const ObjectPtr second = copyOf(QStringLiteral("6001-1"));
  SetListView& view = makeView();
  select(SidebarItem(Kind::allSets));
  ASSERT_TRUE(collectionSettled());
  SetTableView* table = view.collectionTable();
  ASSERT_EQ(view.page(), Page::collectionTable);

  // From the table to the window first: choosing a row must arrive as the copy's object ID. The
  // row is looked up by ID because the sort order decides where the copy stands.
  table->selectRow(view.collectionModel()->row(second->objectID()));
  ASSERT_TRUE(window_->selectedBrickSet().has_value());
  EXPECT_EQ(*window_->selectedBrickSet(), second->objectID());

  // Now the other way round, from the window to the list. The grid is checked although the table
  // is the page shown: both keep the selection, so switching between them does not lose it.
  window_->setSelectedBrickSet(first->objectID());
  EXPECT_EQ(table->selectedKey().value<ObjectID>(), first->objectID());
  EXPECT_EQ(view.collectionGrid()->selectedKey().value<ObjectID>(), first->objectID());

  // The catalog table: choosing a row selects the catalog set and clears the owned copy.
  select(SidebarItem(Kind::catalogAll));
  ASSERT_TRUE(settled());
  window_->setSelectedBrickSet(first->objectID());
  CatalogTableContent* catalogTable = view.catalogTable();
  // Catalog rows are looked up by set number, not by object ID, since they come from the catalog
  // and not from the store. A negative result means that the set is not listed.
  const int row = view.catalogModel()->row(QStringLiteral("6002-1"));
  ASSERT_GE(row, 0);
  catalogTable->selectRow(row);
  ASSERT_TRUE(window_->selectedCatalogSet().has_value());
  EXPECT_EQ(window_->selectedCatalogSet()->setNum, QStringLiteral("6002-1"));
  EXPECT_FALSE(window_->selectedBrickSet().has_value());
  catalogTable->clearSelection();
  EXPECT_FALSE(window_->selectedCatalogSet().has_value());
}

// The detail column shows what the list selects, or nothing: a selected copy moved to the trash
// leaves the window's selection with its row; while another copy still lists its set, the set's
// row stays selected with it.
TEST_F(SetListViewTest, ASelectedCopyThatLeavesTheListLeavesTheDetailColumn) {
  // secondCopy adds another copy of the same set, otherSet a copy of a different one.
  // stillSelected is the expected outcome and is true just for the case in which the set keeps a
  // row after the deletion.
  struct Case {
    const char* what;
    bool secondCopy;
    bool otherSet;
    bool stillSelected;
  };
  const QList<Case> cases = {
      {"the only copy of the only set", false, false, false},
      {"the only copy of one of two sets", false, true, false},
      {"one of two copies of a set", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own store, declared before the window and the view so that it is
    // destroyed after them. The rows of one case can therefore not keep a selection alive in the
    // next.
    test::CollectionStoreFixture fresh;
    const ObjectPtr police = fresh.catalogSet(QStringLiteral("6000-1"));
    fresh.brickSet(police);
    if (c.secondCopy) fresh.brickSet(police);
    if (c.otherSet) fresh.brickSet(fresh.catalogSet(QStringLiteral("6001-1")));
    fresh.view().save();
    ContentViewModel window(SceneStorage(QStringLiteral("scene-trash"), defaults_), environmentOver(fresh.view()));
    SetListView view(window, nullptr, images_.get());
    view.show();
    window.sidebarVM()->setSelectedItem(SidebarItem(Kind::allSets));
    // Both flags are asked for: before the first read has begun the model is not loading either,
    // and hasLoaded() tells that state from a finished read.
    ASSERT_TRUE(test::waitFor(
        [&] { return view.collectionModel()->hasLoaded() && !view.collectionModel()->isLoading(); }, 10000));
    const int row = view.collectionModel()->rowOfSet(QStringLiteral("6000-1"));
    ASSERT_GE(row, 0);
    // With two copies the row stands for one of them, and the test does not assume which. It takes
    // the ID from the row and moves exactly that copy to the trash, since trashing the other one
    // would not put the selection to the test.
    const ObjectID trashed = view.collectionModel()->setRow(row)->id;
    view.collectionTable()->selectRow(row);
    ASSERT_EQ(window.selectedBrickSet(), trashed);

    const auto copy = std::dynamic_pointer_cast<BrickSet>(fresh.view().objectIfExists(trashed));
    ASSERT_TRUE(copy);
    ASSERT_EQ(OwnedCopyOperations::moveToTrash(*copy, fresh.view()), std::nullopt);
    // The row disappears by ID in all three cases. With a second copy the set is still listed
    // afterwards, but under the ID of the copy that remains, so row(trashed) is negative there
    // too.
    ASSERT_TRUE(test::waitFor(
        [&] { return !view.collectionModel()->isLoading() && view.collectionModel()->row(trashed) < 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.selectedBrickSet().has_value(), c.stillSelected);
    // Checks what the window would put into the detail column, not just the stored selection: the
    // owned copy if one is still selected, otherwise the placeholder.
    EXPECT_EQ(detailPlaceFor(window.sidebarVM()->selectedItem(), window.detailSelections()),
              c.stillSelected ? DetailPlace::ownedCopy : DetailPlace::placeholder);
    const QVariant highlighted = view.collectionTable()->selectedKey();
    if (c.stillSelected) {
      ASSERT_TRUE(highlighted.isValid());
      // The highlighted key now belongs to the other copy, so it cannot be compared with the
      // trashed ID. The test follows the key to its row and compares the set number.
      EXPECT_EQ(view.collectionModel()->setRow(view.collectionModel()->row(highlighted.value<ObjectID>()))->setNumber,
                QStringLiteral("6000-1"));
    } else {
      EXPECT_FALSE(highlighted.isValid());
    }
  }
}

// My Sets that show nothing say why: a collection with no sets invites adding one; a filter or a
// smart collection that matches none of the sets says that nothing matches.
TEST_F(SetListViewTest, AnEmptyCollectionListSaysWhetherNothingIsOwnedOrNothingMatches) {
  // One line of the table below: what is owned, what is typed, which rules apply, and the page and
  // title that must come out. The title is part of it because the same page appears with different
  // titles.
  struct Case {
    const char* what;
    bool owned;
    const char* filter;
    const char* smartMatching;  // the set numbers a smart collection's rules hold; none for My Sets
    Page page;
    QString title;
  };
  const QString noSets = localized(QStringLiteral("setList.noSets.title"));
  const QString noMatches = localized(QStringLiteral("setList.noMatches.title"));
  const QString noneInRules =
      localizedFormat(QStringLiteral("smartCollection.noResults %@"), {QStringLiteral("Nothing")});
  const QList<Case> cases = {
      {"no sets", false, "", nullptr, Page::collectionEmpty, noSets},
      {"no sets, a filter", false, "castle", nullptr, Page::collectionEmpty, noMatches},
      {"a filter that matches none", true, "castle", nullptr, Page::collectionEmpty, noMatches},
      {"a smart collection that matches none", true, "", "zzz", Page::smartCollectionEmpty, noneInRules},
      // A search left in the field hides the sets the rules match: the page says so, not that the
      // rules match nothing.
      {"a smart collection under a search that hides its sets", true, "castle", "600", Page::smartCollectionEmpty,
       noMatches},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CollectionStoreFixture fresh;
    if (c.owned) {
      fresh.brickSet(fresh.catalogSet(QStringLiteral("6000-1")));
      fresh.brickSet(fresh.catalogSet(QStringLiteral("6001-1")));
    }
    fresh.view().save();
    // The smart collection is saved in every case but selected only where smartMatching is set;
    // for the other cases it is just there in the store.
    const QUuid smart = fresh.savedSmartCollection(
        QStringLiteral("Nothing"), QStringLiteral("myCollection"),
        {FilterCondition::make(FilterFieldID::setNumber, FilterOperator::contains,
                               FilterValue::string(QString::fromLatin1(c.smartMatching ? c.smartMatching : "")))});
    ContentViewModel window(SceneStorage(QStringLiteral("scene-empty"), defaults_), environmentOver(fresh.view()));
    SetListView view(window, nullptr, images_.get());
    view.show();
    // The text stays in the field as the user moves from My Sets to the collection.
    window.sidebarVM()->setSelectedItem(SidebarItem(Kind::allSets));
    // Typed as key strokes into the visible field while My Sets is selected, so the text is
    // already there when the smart collection is opened. An empty filter types nothing.
    if (*c.filter) QTest::keyClicks(view.searchField(), QString::fromLatin1(c.filter));
    if (c.smartMatching) window.sidebarVM()->setSelectedItem(SidebarItem::smartCollection(smart, QStringLiteral("Nothing")));
    ASSERT_TRUE(test::waitFor(
        [&] {
          // Page and title are awaited together, because the page alone does not settle it: "no
          // sets" and "a filter that matches none" both end on collectionEmpty and differ in the
          // title only.
          return view.collectionModel()->hasLoaded() && !view.collectionModel()->isLoading() && view.page() == c.page &&
                 view.emptyState() && view.emptyState()->title() == c.title;
        },
        10000))
        << (view.emptyState() ? view.emptyState()->title().toStdString() : "no empty state");
    // True for the last case alone: its rules match 6000-1 and 6001-1 through "600", and the
    // search "castle" hides both. The pages of My Sets with a filter do not offer the button.
    const bool searchHides = c.page == Page::smartCollectionEmpty && c.title == noMatches;
    EXPECT_EQ(view.clearSearchButton()->isVisibleTo(&view), searchHides);
    if (searchHides) {
      EXPECT_FALSE(view.editSmartCollectionButton()->isVisibleTo(&view));
    }
    if (!searchHides) continue;
    // A catalog set's page shown from elsewhere goes with Clear Search, as with any other new search.
    RebrickableCatalog::CatalogSetResult shown;
    // A set number is all this stand-alone result needs: the test asks whether the selection goes
    // away, not what the detail page would show. 6005-1 is not among the owned sets, so it cannot
    // come from this list.
    shown.setNum = QStringLiteral("6005-1");
    window.setSelectedCatalogSet(shown);
    view.clearSearchButton()->click();
    EXPECT_TRUE(view.searchField()->text().isEmpty());
    EXPECT_FALSE(window.selectedCatalogSet()) << "the page from elsewhere stays";
    // With the search gone the rules alone decide again, and both owned sets contain "600", which
    // gives the two rows expected below.
    ASSERT_TRUE(test::waitFor([&] { return view.page() == Page::collectionTable; }, 10000));
    EXPECT_EQ(view.collectionModel()->rowCount(), 2);
  }
}

TEST_F(SetListViewTest, CatalogSmartCollectionFiltersInMemoryAndExports) {
  // The quotation marks in the name are there for the export: the proposed file name must carry
  // them unchanged. The domain allSets makes this a smart collection over the catalog, so the list
  // is in catalog mode.
  const QUuid id = store_.savedSmartCollection(QStringLiteral("Old \"Town\""), QStringLiteral("allSets"),
                                               {FilterCondition::year(FilterOperator::lessThan, 2011)});
  SetListView& view = makeView();
  select(SidebarItem::smartCollection(id, QStringLiteral("Old \"Town\"")));
  ASSERT_TRUE(settled());
  ASSERT_TRUE(view.isCatalogMode());
  EXPECT_FALSE(view.subtitleLabel()->text().isEmpty());
  const QStringList loaded = test::setNumbers(view.displayedCatalogResults());
  ASSERT_FALSE(loaded.isEmpty());
  EXPECT_TRUE(view.exportButton()->isVisibleTo(&view));

  // Typing narrows the loaded rows at once, without a load.
  const auto task = window_->listVM()->catalogSearchTask();
  window_->listVM()->setSearchText(QStringLiteral("castle"));
  QCoreApplication::processEvents();
  // The same task as before the typing means that no new load was started: the rows were narrowed
  // from those already loaded. This differs from the plain catalog list, where typing leads to a
  // load after a pause.
  EXPECT_EQ(window_->listVM()->catalogSearchTask(), task);
  const QStringList narrowed = test::setNumbers(view.displayedCatalogResults());
  EXPECT_LT(narrowed.size(), loaded.size());

  const QString target = dir_.filePath(QStringLiteral("out.csv"));
  QString proposed;
  // Stands in for the save dialog, which would block the test. It records the name the view
  // proposes and answers with a path in the temporary folder; the fixture's destructor puts the
  // former panel back.
  FilePanels::savePanel() = [&](QWidget*, const QString& name, const QString&) {
    proposed = name;
    return target;
  };
  view.exportButton()->click();
  EXPECT_EQ(proposed, QStringLiteral("Old \"Town\".csv"));
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  EXPECT_EQ(lines.first(), QByteArray("Set Number,Name,Year,Theme,Pieces"));
  // For example, three rows give a header and three lines, each ended by a line feed, and split()
  // then returns five parts. The export is compared with the narrowed list, so it must follow the
  // search and not the whole collection.
  EXPECT_EQ(lines.size(), narrowed.size() + 2);  // the header, the rows, and the empty rest after the last line feed
  EXPECT_TRUE(test::writtenFileAlert(&view, target));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed alert goes

  // A file that cannot be written is reported.
  FilePanels::savePanel() = [&](QWidget*, const QString&, const QString&) {
    return dir_.filePath(QStringLiteral("missing/out.csv"));
  };
  view.exportButton()->click();
  // Any message box found now belongs to the failed write, because the alert of the first export
  // was deleted above by sending the deferred deletions. Without that step the old alert could
  // satisfy this search.
  ASSERT_TRUE(test::waitFor([&] { return view.findChild<QMessageBox*>() != nullptr; }, 2000));

  // Nothing left to show under the search: the page says the search hides the rows, offers to
  // clear it, and nothing is exported.
  window_->listVM()->setSearchText(QStringLiteral("zzzz"));
  QCoreApplication::processEvents();
  EXPECT_EQ(view.page(), Page::smartCollectionEmpty);
  EXPECT_EQ(view.emptyState()->title(), localized(QStringLiteral("setList.noMatches.title")));
  EXPECT_FALSE(view.editSmartCollectionButton()->isVisibleTo(&view));
  EXPECT_FALSE(view.exportButton()->isVisibleTo(&view));
  view.clearSearchButton()->click();
  QCoreApplication::processEvents();
  // Clearing the search brings back the rows from before the typing, in the same order, because
  // the two string lists are compared as a whole.
  EXPECT_EQ(test::setNumbers(view.displayedCatalogResults()), loaded);
}

// The list takes over a place it serves and ignores the others: Wishlist leaves it on Favorites,
// and the catalog theme after that is taken up again. The checks follow select() directly, so the
// item changes without waiting for rows.
TEST_F(SetListViewTest, WaitsWhileAnotherPlaceIsShown) {
  copyOf(QStringLiteral("6000-1"));
  SetListView& view = makeView();
  select(SidebarItem(Kind::favorites));
  EXPECT_EQ(view.sidebarItem(), SidebarItem(Kind::favorites));
  select(SidebarItem(Kind::wishlist));
  EXPECT_EQ(view.sidebarItem(), SidebarItem(Kind::favorites));
  select(SidebarItem::catalogTheme(4, QStringLiteral("Castle")));
  EXPECT_EQ(view.sidebarItem(), SidebarItem::catalogTheme(4, QStringLiteral("Castle")));
  EXPECT_TRUE(view.isCatalogMode());
}

TEST(SetListPlaces, OneSetListServesTheSetPlacesAndTheThemeBrowserSelectsATheme) {
  test::ShellFixture fixture;
  // The application is built from the fixture's services and is declared after it, so it is gone
  // before the fixture is destroyed.
  TolvanMacApp app(fixture.services());
  app.start();
  ASSERT_EQ(app.mainWindows().size(), 1);
  ContentView* content = app.mainWindows().first()->contentView();
  ContentViewModel* model = content->model();
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::allSets));
  auto* list = content->findChild<SetListView*>();
  ASSERT_NE(list, nullptr);
  // The parent tells where the list currently is. The pointer found here is used for the rest of
  // the test, so the later checks show that this same widget is moved and not a new one created.
  EXPECT_EQ(list->parentWidget(), content->contentPlaceWidget(ContentPlace::setList));

  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::favorites));
  EXPECT_EQ(content->currentContentPlace(), ContentPlace::favoritesSetList);
  // One list in the whole content view, even after a second place was opened: the place widgets
  // take turns as its parent.
  EXPECT_EQ(content->findChildren<SetListView*>().size(), 1);
  EXPECT_EQ(list->parentWidget(), content->contentPlaceWidget(ContentPlace::favoritesSetList));
  EXPECT_EQ(list->sidebarItem(), SidebarItem(Kind::favorites));

  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::catalogAllThemes));
  auto* browser = qobject_cast<ThemeBrowserView*>(content->contentPlaceWidget(ContentPlace::themeBrowser));
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(test::waitFor([&] { return browser->model()->rowCount() > 0; }, 2000));
  // The search leaves a single theme, so row 0 is known to be Harbor. Selecting it sends the theme
  // to the sidebar, and the sidebar's change brings the set list back with that theme, which the
  // checks below follow step by step.
  browser->setSearchText(QStringLiteral("harbor"));
  ASSERT_EQ(browser->model()->rowCount(), 1);
  browser->table()->selectRow(0);
  EXPECT_EQ(model->sidebarVM()->selectedItem(), SidebarItem::catalogTheme(3, QStringLiteral("Harbor")));
  EXPECT_EQ(content->currentContentPlace(), ContentPlace::setList);
  EXPECT_EQ(list->sidebarItem(), SidebarItem::catalogTheme(3, QStringLiteral("Harbor")));
  EXPECT_TRUE(list->isCatalogMode());
}

// Leaving All Sets with a search and coming back shows what the cleared search gives: the whole
// list, not the old results nor an empty "no match" page.
TEST(SetListPlaces, ComingBackToAllSetsAfterASearchShowsTheWholeListAgain) {
  test::ShellFixture fixture;
  TolvanMacApp app(fixture.services());
  app.start();
  ContentView* content = app.mainWindows().first()->contentView();
  ContentViewModel* model = content->model();
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::catalogAll));
  auto* list = content->findChild<SetListView*>();
  ASSERT_NE(list, nullptr);
  ASSERT_EVENTUALLY(!list->displayedCatalogResults().isEmpty());
  // The full list before any search, used as the yardstick for each return. It is taken once the
  // rows are there, because an empty list at this point would make the comparisons worthless.
  const QStringList everything = test::setNumbers(list->displayedCatalogResults());

  // Four places to go to and two searches make eight rounds. "Police" leaves some rows and "zzzz"
  // none, so the way back is tried from a narrowed table and from the page without matches.
  for (const Kind away : {Kind::catalogParts, Kind::catalogMinifigs, Kind::externalMinifigs, Kind::catalogAllThemes}) {
    for (const QString& search : {QStringLiteral("Police"), QStringLiteral("zzzz")}) {
      SCOPED_TRACE(search.toStdString() + " then away to " + std::to_string(int(away)));
      QTest::keyClicks(list->searchField(), search);
      // The search must have taken effect before the place is left. During the typing pause the
      // list is still complete, and the check after the return would then pass without proving
      // anything.
      ASSERT_EVENTUALLY(test::setNumbers(list->displayedCatalogResults()) != everything);
      ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog());
      model->sidebarVM()->setSelectedItem(SidebarItem(away));
      // Lets events run while the other place is shown, so that work left over from the search
      // happens there and not after the return.
      QTest::qWait(20);
      model->sidebarVM()->setSelectedItem(SidebarItem(Kind::catalogAll));
      // The field is emptied by leaving and returning, with no action on the field itself. Each
      // round depends on it, as the next word is typed into whatever the field holds.
      EXPECT_TRUE(list->searchField()->text().isEmpty());
      ASSERT_EVENTUALLY_EQ(test::setNumbers(list->displayedCatalogResults()), everything);
      ASSERT_EVENTUALLY_EQ(list->page(), Page::catalogTable);
    }
  }
}

// Follows one set with several copies, one without a name and one copy without a set through the
// collection, Favorites and the catalog, and compares the card each of them gets.
TEST_F(SetListViewTest, CardsShowTheirSetCountEveryCopyAndFallBack) {
  ObjectPtr falcon = store_.catalogSet(QStringLiteral("10179-1"));
  falcon->setValue(QStringLiteral("name"), QStringLiteral("Ultimate Falcon"));
  falcon->setValue(QStringLiteral("year"), qint16(2007));
  falcon->setValue(QStringLiteral("pieceCount"), qint32(5195));
  store_.brickSet(falcon);
  // Of the three falcon copies one is plain, one is a favourite and one is in the trash. The card
  // must therefore say two copies and carry the star, and in Favorites the same set comes down to
  // one copy.
  store_.brickSet(falcon, /*trashed=*/false, /*favorite=*/true);
  store_.brickSet(falcon, /*trashed=*/true);
  const ObjectPtr unnamed = store_.brickSet(store_.catalogSet(QStringLiteral("6000-2")));
  // A copy that belongs to no catalog set. It still gets a card of its own, with empty texts and a
  // count of one, and not a crash or an invented name.
  const ObjectPtr loose = store_.brickSet(nullptr);
  store_.view().save();
  SetListView& view = makeView();
  select(SidebarItem(Kind::allSets));
  ASSERT_TRUE(collectionSettled());
  CollectionSetListModel& model = *view.collectionModel();
  // Finds a card by the copy's ID, which works for sets with a single copy. The falcon is looked
  // up by set number instead, because its row may stand for either of the two listed copies.
  const auto card = [&](const ObjectPtr& copy) { return collectionCard(model.index(model.row(copy->objectID()), 0)); };

  const SetCardContent two = collectionCard(model.index(model.rowOfSet(QStringLiteral("10179-1")), 0));
  EXPECT_EQ(two.name, QStringLiteral("Ultimate Falcon"));
  // The card drops the ending "-1", so 10179-1 reads 10179, but keeps other endings: 6000-2 below
  // stays 6000-2, as it would otherwise look like 6000-1.
  EXPECT_EQ(two.setNumber, QStringLiteral("10179"));
  EXPECT_EQ(two.year, QStringLiteral("2007"));
  // The expected text is built with the same locale formatting as on the card, so the test does
  // not depend on the thousands separator of the machine it runs on.
  EXPECT_EQ(two.pieces, localizedFormat(QStringLiteral("setList.pieceCount.%@"), {QLocale().toString(5195)}));
  // Whichever copy the row stands for, a favourite among the listed copies stars it; the badge
  // counts the copies the list holds, not the one in the trash.
  EXPECT_TRUE(two.isFavorite);
  EXPECT_EQ(two.copyCount, 2);
  EXPECT_FALSE(two.countBadge().isEmpty());

  const SetCardContent one = card(unnamed);
  EXPECT_EQ(one.name, QStringLiteral("6000-2"));
  EXPECT_EQ(one.setNumber, QStringLiteral("6000-2"));
  EXPECT_EQ(one.copyCount, 1);
  EXPECT_TRUE(one.countBadge().isEmpty());

  const SetCardContent none = card(loose);
  EXPECT_EQ(none.name, QString());
  EXPECT_EQ(none.setNumber, QString());
  EXPECT_EQ(none.year, QString());
  EXPECT_EQ(none.pieces, QString());
  EXPECT_EQ(none.copyCount, 1);

  // Favorites holds the favourite copy alone.
  select(SidebarItem(Kind::favorites));
  ASSERT_TRUE(collectionSettled());
  const SetCardContent favourite = collectionCard(model.index(model.rowOfSet(QStringLiteral("10179-1")), 0));
  EXPECT_TRUE(favourite.isFavorite);
  EXPECT_EQ(favourite.copyCount, 1);
  EXPECT_TRUE(favourite.countBadge().isEmpty());

  // Catalog cards mark the sets the collection owns.
  select(SidebarItem(Kind::catalogAll));
  ASSERT_TRUE(settled());
  // The owned numbers are set by hand and differ from what the store holds, so the mark is shown
  // to come from this set of numbers. 6000-1 is in it and 6001-1 is not.
  window_->listVM()->setOwnedSetNumbers({QStringLiteral("6000-1")});
  CatalogSetListModel& catalog = *view.catalogModel();
  const SetCardContent owned = catalogCard(catalog.index(catalog.row(QStringLiteral("6000-1")), 0));
  EXPECT_EQ(owned.name, QStringLiteral("Police Station"));
  EXPECT_EQ(owned.setNumber, QStringLiteral("6000"));
  EXPECT_TRUE(owned.isOwned);
  EXPECT_EQ(owned.imageURL, QStringLiteral("http://127.0.0.1:9/img/sets/6000-1.jpg"));
  EXPECT_FALSE(catalogCard(catalog.index(catalog.row(QStringLiteral("6001-1")), 0)).isOwned);
}

// A year or piece count below 1 is not known: the table reads the dash, the card leaves it out.
TEST_F(SetListViewTest, UnknownYearAndPiecesReadAsTheDashNotZero) {
  const QString dash = QStringLiteral("\u2014");
  // Builds the expected piece text for a card. The table cell has the bare number, so the two are
  // kept as separate fields in the cases below.
  const auto pcs = [](int n) {
    return localizedFormat(QStringLiteral("setList.pieceCount.%@"), {QLocale().toString(n)});
  };
  struct Case {
    const char* number;
    int year, pieces;
    QString yearCell, piecesCell, cardYear, cardPieces;
  };
  // The cases surround the limit: 0 and negative values are unknown, 1 is the smallest known
  // value. Year and pieces are also mixed, so that an unknown one is seen not to drag the known
  // one along: 5006-1 has a dash for the year and 1234 pieces.
  const QList<Case> cases{
      {"99999-9", 0, 0, dash, dash, QString(), QString()},
      {"10497", -5, -1, dash, dash, QString(), QString()},
      {"5005-1", 2016, 0, QStringLiteral("2016"), dash, QStringLiteral("2016"), QString()},
      {"5006-1", 0, 1234, dash, QLocale().toString(1234), QString(), pcs(1234)},
      {"5007-1", 1, 1, QStringLiteral("1"), QLocale().toString(1), QStringLiteral("1"), pcs(1)},
  };
  // Maps each number to its copy, because the list sorts its rows and their positions do not
  // follow the order of the cases.
  QHash<QString, ObjectPtr> copies;
  for (const Case& c : cases) {
    ObjectPtr set = store_.catalogSet(QLatin1String(c.number));
    set->setValue(QStringLiteral("year"), qint16(c.year));
    set->setValue(QStringLiteral("pieceCount"), qint32(c.pieces));
    copies.insert(QLatin1String(c.number), store_.brickSet(set));
  }
  store_.view().save();
  SetListView& view = makeView();
  select(SidebarItem(Kind::allSets));
  ASSERT_TRUE(collectionSettled());
  CollectionSetListModel& model = *view.collectionModel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const int row = model.row(copies.value(QLatin1String(c.number))->objectID());
    ASSERT_GE(row, 0);
    // The same row is read twice, through the model's cells and as a card, since the two treat an
    // unknown value differently: the cell shows the dash and the card an empty text.
    EXPECT_EQ(model.index(row, CollectionSetListModel::YearColumn).data().toString(), c.yearCell);
    EXPECT_EQ(model.index(row, CollectionSetListModel::PiecesColumn).data().toString(), c.piecesCell);
    const SetCardContent card = collectionCard(model.index(row, 0));
    EXPECT_EQ(card.year, c.cardYear);
    EXPECT_EQ(card.pieces, c.cardPieces);
  }

  // The catalog's own undated set reads the same way.
  select(SidebarItem(Kind::catalogAll));
  ASSERT_TRUE(settled());
  CatalogSetListModel& catalog = *view.catalogModel();
  const int undated = catalog.row(QStringLiteral("0000-1"));
  ASSERT_GE(undated, 0);
  EXPECT_EQ(catalog.index(undated, CatalogSetListModel::YearColumn).data().toString(), dash);
  EXPECT_EQ(catalogCard(catalog.index(undated, 0)).year, QString());
}

TEST_F(SetListViewTest, CollectionHeaderSortsThroughTheListModel) {
  // Names and numbers run in opposite directions: 6000-1 is called B and 6001-1 is called A. The
  // first row's name therefore tells which of the two orders applies.
  copyOf(QStringLiteral("6000-1"), QStringLiteral("B"));
  copyOf(QStringLiteral("6001-1"), QStringLiteral("A"));
  SetListView& view = makeView();
  select(SidebarItem(Kind::allSets));
  ASSERT_TRUE(collectionSettled());
  SetTableView* table = view.collectionTable();
  QHeaderView* header = table->horizontalHeader();
  ASSERT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), int(CollectionSetListModel::NameColumn));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  // Sends a real mouse click to the middle of a header section. The position comes from the
  // viewport, so column widths and scrolling are taken into account, and the click needs a view
  // that is shown and laid out.
  const auto clickHeader = [&](int section) {
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  };
  const auto firstName = [&] {
    return view.collectionModel()->index(0, CollectionSetListModel::NameColumn).data().toString();
  };
  EXPECT_EQ(firstName(), QStringLiteral("A"));

  // The list already sorts by name, so a click on that column turns the order round. A click on
  // another column, as with the set number below, starts ascending.
  clickHeader(CollectionSetListModel::NameColumn);
  EXPECT_EQ(window_->listVM()->collectionSortAscending(), false);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  ASSERT_EVENTUALLY_EQ(firstName(), QStringLiteral("B"));

  // From another column: set number ascending, then descending.
  clickHeader(CollectionSetListModel::SetNumberColumn);
  EXPECT_EQ(window_->listVM()->collectionSortColumn(), SetListViewModel::SortColumn::setNumber);
  EXPECT_TRUE(window_->listVM()->collectionSortAscending());
  EXPECT_EQ(header->sortIndicatorSection(), int(CollectionSetListModel::SetNumberColumn));
  clickHeader(CollectionSetListModel::SetNumberColumn);
  EXPECT_FALSE(window_->listVM()->collectionSortAscending());
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

  // The theme and value columns do not sort.
  clickHeader(CollectionSetListModel::ThemeColumn);
  clickHeader(CollectionSetListModel::ValueColumn);
  EXPECT_EQ(window_->listVM()->collectionSortColumn(), SetListViewModel::SortColumn::setNumber);
  // Qt's header moves its sort indicator on a click by itself, so it is worth checking that it
  // stands on the set number again after clicks on two columns that do not sort.
  EXPECT_EQ(header->sortIndicatorSection(), int(CollectionSetListModel::SetNumberColumn));
}

// A smart collection edited while it is shown lists what its stored rules give as soon as the
// sheet's OK saved them, each time, over the owned sets and over the catalog (its list kept the
// rules it was selected with).
TEST_F(SetListViewTest, ASmartCollectionListsWhatItsEditedRulesGiveRightAfterOK) {
  copyOf(QStringLiteral("6000-1"), QStringLiteral("Police Station"));
  copyOf(QStringLiteral("6001-1"), QStringLiteral("Harbor Patrol"));
  // Must precede makeView(), which would otherwise build a window that listens to the test's own
  // centre. The list would then not hear of the edit and would keep the old rules.
  makeWindow(nullptr);  // the sheet tells its edit to the whole application
  SetListView& view = makeView();
  struct Case {
    const char* domain;
    Page empty;  // both name the collection that matches nothing
    Page listed;
  };
  const Case cases[] = {{"myCollection", Page::smartCollectionEmpty, Page::collectionTable},
                        {"allSets", Page::smartCollectionEmpty, Page::catalogTable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.domain);
    // The page expected with rows tells which of the two lists is meant; the wait, the rows and
    // the checks below all branch on it.
    const bool catalog = c.listed == Page::catalogTable;
    // Gives the listed set numbers in row order from whichever model is shown, so the same
    // expectations serve both domains. A row without a number counts as an empty string and is not
    // left out.
    const auto shown = [&] {
      QStringList numbers;
      if (catalog) return test::setNumbers(view.displayedCatalogResults());
      for (int row = 0; row < view.collectionModel()->rowCount(); ++row)
        numbers.append(view.collectionModel()->setRow(row)->setNumber.value_or(QString()));
      return numbers;
    };
    const auto rule = [](const QString& text) {
      return FilterCondition::make(FilterFieldID::setNumber, FilterOperator::contains, FilterValue::string(text));
    };
    const QUuid id = store_.savedSmartCollection(QStringLiteral("Numbers"), QString::fromLatin1(c.domain),
                                                 {rule(QStringLiteral("600"))});
    select(SidebarItem::smartCollection(id, QStringLiteral("Numbers")));
    ASSERT_TRUE(catalog ? settled() : collectionSettled());
    // The starting rule "600" fits at least 6000-1 and 6001-1. Having rows first matters:
    // otherwise the empty list after the first edit would show nothing.
    ASSERT_GE(shown().size(), 2);

    // Runs one edit as a user would: open the sheet, replace the value of the first rule, press
    // OK. The record is fetched by its ID on each call, so the second edit starts from what the
    // first one saved. An ASSERT in here leaves the lambda only, and the waits after it catch the
    // missing result.
    const auto edit = [&](const QString& typed) {
      const auto record = std::dynamic_pointer_cast<SmartCollection>(ShellStore::smartCollection(store_.view(), id));
      ASSERT_TRUE(record);
      auto* sheet = new SmartCollectionEditorView(
          new SmartCollectionEditorViewModel(*record, [](auto&&...) { return 0; }), store_.view(), catalog_);
      // The sheet is created with new and has no other owner here; closing it through OK also
      // deletes it, so it must not be used after the click.
      sheet->setAttribute(Qt::WA_DeleteOnClose);
      sheet->show();
      auto* field = sheet->rows().first()->valueEditor()->findChild<QLineEdit*>();
      ASSERT_TRUE(field);
      // The field opens with the current value. Selecting it first makes the typed text replace
      // it; without that, "zzz" would be added to "600".
      field->selectAll();
      QTest::keyClicks(field, typed);
      sheet->okButton()->click();
      QTest::qWait(0);
    };
    edit(QStringLiteral("zzz"));
    ASSERT_TRUE(test::waitFor([&] { return shown().isEmpty() && view.page() == c.empty; }, 2000))
        << shown().join(u' ').toStdString();
    // A second edit in the same window, from no rows to exactly one, proves that the list follows
    // each save and not just the first. It also leads back from the empty page to the table.
    edit(QStringLiteral("6001"));
    ASSERT_TRUE(test::waitFor([&] { return shown() == QStringList{QStringLiteral("6001-1")}; }, 2000))
        << shown().join(u' ').toStdString();
    EXPECT_EQ(view.page(), c.listed);
  }
}

// A smart collection opens in the order it was saved with, whatever order the other lists keep,
// until the user clicks a column; that click is the lists' order from then on, and the collection
// opens in its own order again the next time.
TEST_F(SetListViewTest, ASmartCollectionOpensInItsSavedOrderUntilAColumnIsClicked) {
  // The years are chosen so that the order by number, 2015, 1990, 2020, is not the order by year.
  // A list that ignored the saved order and went by number would fail the check.
  for (const auto& [number, year] : {std::pair{"6000-1", 2015}, std::pair{"6002-1", 1990}, std::pair{"6005-1", 2020}}) {
    ObjectPtr set = store_.catalogSet(QString::fromLatin1(number));
    set->setValue(QStringLiteral("year"), qint16(year));
    store_.brickSet(set);
  }
  store_.view().save();
  SetListView& view = makeView();
  // The test uses the collection model's column numbers on both tables. These assertions stop the
  // build if the two models ever number the columns differently, before a wrong column could be
  // clicked.
  static_assert(int(CollectionSetListModel::YearColumn) == int(CatalogSetListModel::YearColumn));
  static_assert(int(CollectionSetListModel::NameColumn) == int(CatalogSetListModel::NameColumn));
  for (const char* domain : {"myCollection", "allSets"}) {
    SCOPED_TRACE(domain);
    const bool catalog = QLatin1String(domain) == QLatin1String("allSets");
    SetListTable* table = catalog ? static_cast<SetListTable*>(view.catalogTable()) : view.collectionTable();
    const auto years = [&] {
      QList<int> shown;
      if (catalog) {
        for (const auto& row : view.displayedCatalogResults()) shown.append(row.year);
      } else {
        for (int row = 0; row < view.collectionModel()->rowCount(); ++row)
          shown.append(view.collectionModel()->setRow(row)->year);
      }
      return shown;
    };
    // Sorted alone is not enough: an empty list or one with equal years would pass as well. At
    // least three rows and a first year below the last make sure that there is an order to see,
    // such as 1990, 2015, 2020.
    const auto inYearOrder = [&] {
      const QList<int> shown = years();
      return shown.size() >= 3 && std::is_sorted(shown.cbegin(), shown.cend()) && shown.first() < shown.last();
    };
    const QUuid id = store_.savedSmartCollection(
        QStringLiteral("Old First"), QString::fromLatin1(domain),
        {FilterCondition::make(FilterFieldID::setNumber, FilterOperator::contains,
                               FilterValue::string(QStringLiteral("600")))});
    // The order is written to the saved record directly and saved again before the collection is
    // opened, since the list is expected to take it from there.
    const ObjectPtr record = ShellStore::smartCollection(store_.view(), id);
    record->setValue(QStringLiteral("sortColumn"), QStringLiteral("year"));
    record->setValue(QStringLiteral("sortAscending"), true);
    store_.view().save();
    // Both orders are noted before the collection is opened, for comparison afterwards. In the
    // second round the collection's order is no longer the initial one: the click in the first
    // round has left it at year, descending.
    const SetListViewModel::SortState collectionOrder{window_->listVM()->collectionSortColumn(),
                                                      window_->listVM()->collectionSortAscending()};
    const SetListViewModel::SortState catalogOrder{window_->listVM()->catalogSortColumn(),
                                                   window_->listVM()->catalogSortAscending()};
    // Goes by way of All Sets each time, so that selecting the smart collection is a true change
    // of place, also on the second call when it is already shown. It then waits for the saved
    // order and checks that the header tells the same.
    const auto open = [&] {
      select(SidebarItem(Kind::allSets));
      ASSERT_TRUE(collectionSettled());
      select(SidebarItem::smartCollection(id, QStringLiteral("Old First")));
      ASSERT_TRUE(catalog ? settled() : collectionSettled());
      ASSERT_TRUE(test::waitFor(inYearOrder, 5000)) << testing::PrintToString(years());
      ASSERT_TRUE(table->horizontalHeader()->isSortIndicatorShown());
      EXPECT_EQ(table->horizontalHeader()->sortIndicatorSection(), int(CollectionSetListModel::YearColumn));
      EXPECT_EQ(table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    };
    open();
    // The lists' own order is not the collection's to change.
    EXPECT_EQ((SetListViewModel::SortState{window_->listVM()->collectionSortColumn(),
                                           window_->listVM()->collectionSortAscending()}),
              collectionOrder);
    EXPECT_EQ((SetListViewModel::SortState{window_->listVM()->catalogSortColumn(),
                                           window_->listVM()->catalogSortAscending()}),
              catalogOrder);

    // The year column clicked: the years go the other way, and that order is the lists' now.
    QHeaderView* header = table->horizontalHeader();
    const int x = header->sectionViewportPosition(CollectionSetListModel::YearColumn) +
                  header->sectionSize(CollectionSetListModel::YearColumn) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    ASSERT_TRUE(test::waitFor(
        [&] {
          // Going through the list backwards in ascending order means that it descends from the
          // front. Size and unequal ends are checked for the same reason as in inYearOrder.
          const QList<int> shown = years();
          return shown.size() >= 3 && std::is_sorted(shown.crbegin(), shown.crend()) && shown.first() != shown.last();
        },
        5000))
        << testing::PrintToString(years());
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    const SetListViewModel::SortState clicked{SetListViewModel::SortColumn::year, false};
    // Only the order of the list that was clicked is compared: the catalog's for the domain
    // allSets, the collection's for the other.
    EXPECT_EQ((catalog ? SetListViewModel::SortState{window_->listVM()->catalogSortColumn(),
                                                     window_->listVM()->catalogSortAscending()}
                       : SetListViewModel::SortState{window_->listVM()->collectionSortColumn(),
                                                     window_->listVM()->collectionSortAscending()}),
              clicked);

    // The lists' order is now year descending, and the collection must still open ascending. This
    // shows that the click changed the lists' order and not the one saved with the collection.
    open();
  }
}
