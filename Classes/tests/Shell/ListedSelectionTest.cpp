/*
 * Runs the real application against a filled store and checks that the detail column and the list
 * beside it agree on one selected item. A shared fixture stores the records, opens the main window
 * on a sidebar place, and offers helpers that read rows, type and click as a user would. The
 * parameterised suites then choose an item or post a navigation request, disturb the list, and
 * wait for the window to settle. Items of different kinds are compared as QVariant keys, so one
 * test body can serve sets, owned copies, figures and parts. Test and application share one view
 * context, so a change made through the store reaches the window as if another window had made it.
 */
#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Services/OwnedCopyOperations.h"
#include "SmartCollections/FilterCondition.h"
#include "TimeBounds.h"
#include "TolvanMacApp.h"
#include "ViewModels/Parts/PartsBrowserViewModel.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/NavigationRequests.h"
#include "ViewModels/Shell/StoreListModel.h"
#include "Views/Inventory/TrashDetailView.h"
#include "Views/Inventory/TrashListView.h"
#include "Views/Minifigs/MinifigCatalogListView.h"
#include "Views/Minifigs/MinifigCatalogTableModel.h"
#include "Views/Minifigs/MinifigCollectionListModel.h"
#include "Views/Minifigs/MinifigCollectionListView.h"
#include "Views/Parts/PartsBrowserTableModel.h"
#include "Views/Parts/PartsCatalogListView.h"
#include "Views/Sets/SetListView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/SidebarView.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace pellworth;
using Kind = SidebarItem::Kind;

namespace {

// What the store holds for every case: copies of four sets (one more trashed), loose figures,
// wished figures, and a smart collection of each kind.
struct Records {
  // Copies of 6000-1, 6001-1, 6002-1 and 6003-1, in this order. The first shares its number with
  // the trashed copies, so a request for 6000-1 also tests that the owned copy is found and not a
  // trashed one.
  ObjectPtr police, harbor, castle, tower;  // owned copies
  QList<ObjectPtr> trashed;                 // three trashed copies of 6000-1, newest last
  QUuid catalogSmart, minifigSmart;
  QString brick;  // a part row's key: a 2 x 4 brick in one colour
};

// The item the detail column shows, named as the list's rows name it; invalid for none.
QVariant shownItem(const ContentViewModel& window) {
  // The first selection found wins, so the order matters if more than one is set. Stored objects
  // yield their ObjectID, while catalog sets, figures and parts yield their number or id. The page
  // of an owned copy and the catalog page of the same set therefore have different keys.
  if (window.selectedTrashedMinifig()) return QVariant::fromValue(*window.selectedTrashedMinifig());
  if (window.selectedBrickSet()) return QVariant::fromValue(*window.selectedBrickSet());
  if (window.selectedCatalogSet()) return window.selectedCatalogSet()->setNum;
  if (window.selectedMinifig()) return window.selectedMinifig()->figNum;
  if (window.selectedCatalogPart()) return window.selectedCatalogPart()->id();
  return {};
}

// How the chosen item leaves the list.
enum class Leave { search, trashElsewhere, restoreInDetail, unwishElsewhere };

// One way for a chosen item to leave one kind of list. The places and keys are functions of the
// records because GoogleTest builds the parameters when it registers the tests, before SetUp has
// stored anything that has an id.
struct Case {
  const char* name;
  std::function<SidebarItem(const Records&)> place;
  // The role must yield the same type as `chosen`: an object id role goes with id(), a number role
  // with text(). Otherwise no row ever matches and the test stops at "the item is listed".
  int keyRole;
  QString typedFirst;  // typed before the item is chosen ("" for none)
  std::function<QVariant(const Records&)> chosen;
  Leave leave;
  // Read only when `leave` is a search; the other ways pass "".
  QString typedThen;  // the search that the chosen item leaves by
  // What the list highlights and the column shows afterwards: invalid for nothing.
  std::function<QVariant(const Records&)> after = [](const Records&) { return QVariant(); };
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string describe(const QVariant& item) {
  if (!item.isValid()) return "nothing";
  // QVariant::toString() gives an empty string for a custom type with no registered converter, so
  // an object id is written out through its URI.
  if (item.metaType() == QMetaType::fromType<ObjectID>()) return item.value<ObjectID>().uriText().toStdString();
  return item.toString().toStdString();
}

// Makes the key of rows named by a number; id() makes the key of rows named by a stored object.
QVariant text(const char* value) { return QString::fromLatin1(value); }
QVariant id(const ObjectPtr& object) { return QVariant::fromValue(object->objectID()); }

// Holds the store, the shell and the helpers that the suites below share. SetUp fills the store
// before a test builds its application. open() must run before any helper that reads the window,
// since it sets `content_`.
class ListFixture : public testing::Test {
 protected:
  void SetUp() override {
    // Must be set before a test calls shell_.services(), so that the application works on the same
    // context that the tests change and save.
    shell_.viewContext = &store_.view();
    records_.police = store_.brickSet(store_.catalogSet(QStringLiteral("6000-1")));
    records_.harbor = store_.brickSet(store_.catalogSet(QStringLiteral("6001-1")));
    records_.castle = store_.brickSet(store_.catalogSet(QStringLiteral("6002-1")));
    records_.tower = store_.brickSet(store_.catalogSet(QStringLiteral("6003-1")));
    for (int i = 0; i < 3; ++i) {
      ObjectPtr copy = store_.brickSet(store_.catalogSet(QStringLiteral("6000-1")), true);
      // Gives the copies distinct dates 60, 59 and 58 seconds in the past, so their order by date
      // does not depend on how fast the loop runs. The cases choose at(1), the middle one by date,
      // which leaves a neighbour on either side that could wrongly take over the selection.
      copy->setValue(QStringLiteral("trashedDate"), QDateTime::currentDateTimeUtc().addSecs(-60 + i));
      records_.trashed.append(copy);
    }
    for (const char* figure : {"fig-000001", "fig-000002", "fig-000003"}) {
      // Each figure is stored twice, once loose and once wished, so the same number can be listed
      // by the loose list and by the wishlist.
      store_.minifig(QString::fromLatin1(figure), false, false, false, QStringLiteral("external"));
      store_.minifig(QString::fromLatin1(figure), true);
    }
    store_.wishlistItem(QStringLiteral("6004-1"));
    store_.wishlistItem(QStringLiteral("6008-1"));
    store_.view().save();
    records_.catalogSmart = store_.savedSmartCollection(QStringLiteral("Recent"), QStringLiteral("allSets"),
                                                        {FilterCondition::year(FilterOperator::greaterThan, 2000)});
    records_.minifigSmart = store_.savedSmartCollection(QStringLiteral("Figures"), QStringLiteral("myMinifigures"));
    // The key is read from the catalog instead of being spelled out here. If the search found no
    // part, value(0) would return a default-constructed one, and the parts case would fail while
    // waiting for its row, not crash here.
    records_.brick = shell_.openCatalog->browseParts(QStringLiteral("3001"), std::nullopt, {}, 1).value(0).id();
  }

  // Opens the main window on `place`, as a list, with `typed` in its search field.
  void open(TolvanMacApp& app, const SidebarItem& place, const QString& typed) {
    // The order matters: the window must exist before its content view can be fetched, and the
    // place must be shown before it can be switched to a list and searched. A fatal assertion
    // leaves only this method, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the
    // test as well.
    app.start();
    content_ = app.mainWindows().first()->contentView();
    content_->model()->sidebarVM()->setSelectedItem(place);
    // Lets the window handle events queued by the new selection before showAsList() looks up the
    // widget of the current place.
    QApplication::processEvents();
    showAsList();
    if (typed.isEmpty()) return;
    // Typing starts once the unfiltered rows are there. The result is not checked: if the list
    // stays empty the search is typed anyway, and the caller's own wait for a row reports the
    // failure. With nothing to type, the method has already returned, so callers must not assume
    // that rows are loaded.
    test::waitFor([this] { return rows() && rows()->model()->rowCount() > 0; }, 10000);
    ASSERT_NO_FATAL_FAILURE(type(typed));
    QTest::qWait(500);  // past the pause before a catalog search, and its load
  }

  // The list of the shown place, in its table or list form.
  QWidget* placeWidget() const { return content_->contentPlaceWidget(content_->currentContentPlace()); }
  // At most the casts that fit the shown place take effect, and a place of another type, such as
  // the trash, is left as it is. The parts list is switched through its view model, the others by
  // a click on their own button.
  void showAsList() {
    QWidget* place = placeWidget();
    if (auto* sets = qobject_cast<SetListView*>(place)) sets->listButton()->click();
    if (auto* figures = qobject_cast<MinifigCatalogListView*>(place)) figures->tableButton()->click();
    if (auto* figures = qobject_cast<MinifigCollectionListView*>(place)) figures->listButton()->click();
    if (qobject_cast<PartsCatalogListView*>(place)) content_->model()->partsBrowserVM()->setTableView(true);
  }
  // Finds the item view that the user sees now, or null if there is none. Hidden views are skipped
  // because a place can keep its other form alive beside the list, and headers are skipped because
  // QHeaderView is itself a QAbstractItemView. The view is looked up on every call, so a switch of
  // place or form is noticed.
  QAbstractItemView* rows() const {
    for (QAbstractItemView* view : placeWidget()->findChildren<QAbstractItemView*>())
      if (view->isVisible() && !qobject_cast<QHeaderView*>(view)) return view;
    return nullptr;
  }
  // Scans the first column for the key and returns an invalid index if no row holds it. The index
  // is good only until the model changes, which is why the tests call this again for the click and
  // do not keep the index from the wait.
  QModelIndex rowOf(const QVariant& key, int role) const {
    QAbstractItemView* view = rows();
    if (!view) return {};
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const QModelIndex index = view->model()->index(row, 0);
      if (index.data(role) == key) return index;
    }
    return {};
  }
  // Yields an invalid QVariant when nothing is selected, the same value shownItem() gives for an
  // empty column, so "nothing" on both sides compares equal. selectedRows() counts a row only if
  // all its columns are selected; a single selected cell would read as no highlight.
  QVariant highlighted(int role) const {
    QAbstractItemView* view = rows();
    const QModelIndexList selected = view ? view->selectionModel()->selectedRows() : QModelIndexList{};
    return selected.isEmpty() ? QVariant() : selected.first().data(role);
  }
  // Types into the place's search field as the user does: the old text selected and typed over.
  void type(const QString& text) {
    // Hidden fields are passed over; if several are visible, the last one found is used. Not
    // finding one is a fatal failure, so callers wrap this method as they do open().
    QLineEdit* field = nullptr;
    for (QLineEdit* edit : placeWidget()->findChildren<QLineEdit*>())
      if (edit->isVisible()) field = edit;
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // The selected text is replaced by the first key typed. An empty `text` sends no keys, so it
    // would leave the old search standing and cannot be used to clear the field.
    field->selectAll();
    QTest::keyClicks(field, text);
  }
  // The mouse on the row: the way the user chooses.
  void click(const QModelIndex& index) {
    // Needs a visible list and a valid index, so callers first wait until rowOf() finds the row.
    QAbstractItemView* view = rows();
    // Must come before the click: the rectangle of a row scrolled out of sight lies outside the
    // viewport, and a click there would miss it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }

  // Declared before `shell_`, which points to this store's view, and before `records_`, so that it
  // is destroyed after both of them.
  test::CollectionStoreFixture store_;
  test::ShellFixture shell_;
  Records records_;
  // Borrowed from the application's first main window and null until open() has run. The
  // application is a local of each test body, so this pointer must not be used once the body has
  // ended, for instance in a TearDown.
  ContentView* content_ = nullptr;
};

// ListFixture already derives from testing::Test, so the parameter comes through
// WithParamInterface. TestWithParam would bring in a second Test base.
class ListedSelectionTest : public ListFixture, public testing::WithParamInterface<Case> {};

// One rule for every list beside the detail column: it shows the item the list highlights, or
// nothing. An item that leaves the list (a search, a change in another window, a restore) takes
// the selection with it and no neighbour takes its place; a lone search result replaces it.
TEST_P(ListedSelectionTest, TheDetailColumnShowsOnlyWhatTheListHighlights) {
  const Case& c = GetParam();
  TolvanMacApp app(shell_.services());
  ASSERT_NO_FATAL_FAILURE(open(app, c.place(records_), c.typedFirst));
  ContentViewModel& window = *content_->model();

  const QVariant chosen = c.chosen(records_);
  // Loading is asynchronous, and open() does not wait for rows when no search was typed, so the
  // test waits here for the row itself.
  ASSERT_TRUE(test::waitFor([&] { return rowOf(chosen, c.keyRole).isValid(); }, 10000)) << "the item is listed";
  click(rowOf(chosen, c.keyRole));
  ASSERT_TRUE(test::waitFor([&] { return shownItem(window) == chosen; }, 5000)) << "the click shows the item";
  // Proves that both sides agree before the item leaves; otherwise a list that never highlighted
  // anything would pass the cases that expect nothing.
  ASSERT_EQ(highlighted(c.keyRole), chosen);

  // Holds a value only in the restore case, where it switches on the count of copies still trashed
  // at the end.
  std::optional<int> restoredBefore;
  switch (c.leave) {
    case Leave::search: ASSERT_NO_FATAL_FAILURE(type(c.typedThen)); break;
    case Leave::trashElsewhere: {
      // The copy is fetched by the chosen key and trashed in the shared context, not through the
      // window, so the window has to learn of it from the store.
      auto copy = std::dynamic_pointer_cast<BrickSet>(store_.view().objectIfExists(chosen.value<ObjectID>()));
      ASSERT_EQ(OwnedCopyOperations::moveToTrash(*copy, store_.view()), std::nullopt);
      break;
    }
    case Leave::unwishElsewhere: {
      // The fetch is not limited to one figure, so the loop picks the number out itself. It meets
      // both the loose and the wished record of that number and clears the flag on each, which
      // takes the wished one off the list.
      for (const ObjectPtr& figure : store_.view().fetch(FetchRequest(MinifigCollectionItem::entityName()))) {
        if (figure->value(QStringLiteral("figNum")) == chosen) figure->setValue(QStringLiteral("isWishlisted"), false);
      }
      store_.view().save();
      break;
    }
    case Leave::restoreInDetail: {
      auto* page = qobject_cast<TrashDetailView*>(content_->detailPage());
      ASSERT_NE(page, nullptr);
      // Two clicks in a row: only the chosen copy comes back.
      QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
      // If a neighbour took the selection after the first click, this would restore that copy too.
      // The count at the end would then be 1 instead of 2.
      QTest::mouseDClick(page->restoreButton(), Qt::LeftButton);
      restoredBefore = 0;
      break;
    }
  }

  const QVariant after = c.after(records_);
  // Column and highlight must both hold the expected key at the same moment. When `after` is
  // invalid, both must be empty.
  const auto settled = [&] { return shownItem(window) == after && highlighted(c.keyRole) == after; };
  EXPECT_TRUE(test::waitFor(settled, 10000))
      << "shows " << describe(shownItem(window)) << ", highlights " << describe(highlighted(c.keyRole));
  QTest::qWait(300);  // and stays so once every read has landed
  EXPECT_TRUE(settled());
  // With nothing selected, an invalid key alone does not prove which page is up. The trash has a
  // placeholder of its own, so either one is accepted.
  if (!after.isValid()) {
    EXPECT_TRUE(content_->currentDetailPlace() == DetailPlace::placeholder ||
                content_->currentDetailPlace() == DetailPlace::trashPlaceholder);
  }
  if (restoredBefore) {
    int stillTrashed = 0;
    // Adds each flag as 0 or 1. Of the three copies one has been restored, so 2 must remain.
    for (const ObjectPtr& copy : records_.trashed) stillTrashed += copy->value(QStringLiteral("isTrashed")).toBool();
    EXPECT_EQ(stillTrashed, 2) << "one restore per chosen copy";
  }
}

// The key role for catalog, theme, smart collection and wishlist set rows. The number is repeated
// here, so it must change together with the model's role.
constexpr int kCatalogSet = Qt::UserRole + 1;  // CatalogSetListModel::SetNumRole

// Cases without a last function expect an empty column. In catalogSets_loneResultReplaced, "6000"
// is typed and 6000-1 is clicked; typing "6001" then drops that row and leaves 6001-1 as the lone
// result, so both the highlight and the column must move to 6001-1. The case names become parts of
// the test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryListAndWayOut, ListedSelectionTest,
    testing::Values(
        Case{"catalogSets_search", [](const Records&) { return SidebarItem(Kind::catalogAll); }, kCatalogSet, "",
             [](const Records&) { return text("6000-1"); }, Leave::search, "castle"},
        Case{"catalogSets_loneResultReplaced", [](const Records&) { return SidebarItem(Kind::catalogAll); },
             kCatalogSet, "6000", [](const Records&) { return text("6000-1"); }, Leave::search, "6001",
             [](const Records&) { return text("6001-1"); }},
        Case{"themeSets_loneResultReplaces",
             [](const Records&) { return SidebarItem::catalogTheme(1, QStringLiteral("Town")); }, kCatalogSet, "",
             [](const Records&) { return text("10179-1"); }, Leave::search, "Combo",
             [](const Records&) { return text("6007-1"); }},
        Case{"catalogSmartCollection_filter",
             [](const Records& r) { return SidebarItem::smartCollection(r.catalogSmart, QStringLiteral("Recent")); },
             kCatalogSet, "", [](const Records&) { return text("6005-1"); }, Leave::search, "Set"},
        Case{"mySets_filter", [](const Records&) { return SidebarItem(Kind::allSets); },
             CollectionSetListModel::ObjectIDRole, "", [](const Records& r) { return id(r.police); }, Leave::search,
             "castle"},
        Case{"mySets_trashedInAnotherWindow", [](const Records&) { return SidebarItem(Kind::allSets); },
             CollectionSetListModel::ObjectIDRole, "", [](const Records& r) { return id(r.harbor); },
             Leave::trashElsewhere, ""},
        Case{"trash_restoredTwice", [](const Records&) { return SidebarItem(Kind::trash); },
             StoreListModel::ObjectIDRole, "", [](const Records& r) { return id(r.trashed.at(1)); },
             Leave::restoreInDetail, ""},
        Case{"catalogMinifigures_search", [](const Records&) { return SidebarItem(Kind::catalogMinifigs); },
             MinifigCatalogTableModel::kIdRole, "Batman", [](const Records&) { return text("fig-000002"); },
             Leave::search, "Police"},
        Case{"allMinifigures_filter", [](const Records&) { return SidebarItem(Kind::allMinifigs); },
             MinifigCollectionListModel::kFigNumRole, "", [](const Records&) { return text("fig-000001"); },
             Leave::search, "Batman"},
        Case{"looseMinifigures_filter", [](const Records&) { return SidebarItem(Kind::externalMinifigs); },
             MinifigCollectionListModel::kFigNumRole, "", [](const Records&) { return text("fig-000003"); },
             Leave::search, "Police"},
        Case{"minifigureSmartCollection_filter",
             [](const Records& r) { return SidebarItem::smartCollection(r.minifigSmart, QStringLiteral("Figures")); },
             MinifigCollectionListModel::kFigNumRole, "", [](const Records&) { return text("fig-000002"); },
             Leave::search, "Police"},
        Case{"minifigureWishlist_filteredToNothing", [](const Records&) { return SidebarItem(Kind::minifigWishlist); },
             MinifigCollectionListModel::kFigNumRole, "", [](const Records&) { return text("fig-000001"); },
             Leave::search, "nothing like it"},
        Case{"minifigureWishlist_unwishedInAnotherWindow",
             [](const Records&) { return SidebarItem(Kind::minifigWishlist); }, MinifigCollectionListModel::kFigNumRole,
             "", [](const Records&) { return text("fig-000002"); }, Leave::unwishElsewhere, ""},
        Case{"parts_search", [](const Records&) { return SidebarItem(Kind::catalogParts); },
             PartsBrowserTableModel::kIdRole, "Brick", [](const Records& r) { return QVariant(r.brick); },
             Leave::search, "Plate"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// How an item reaches the detail column from outside the list: a link on a page, or an identify
// window's "Show in Catalog", both through the window's navigation requests.
enum class Elsewhere { set, minifigure };
// What makes the list's rows land again for the same search.
enum class Reload { sortByColumn, storeChange };

// One item shown beside a list that does not hold it. The search, the item and the reload have to
// fit together: `typedFirst` must leave some rows, but not the item's own.
struct ElsewhereCase {
  const char* name;
  std::function<SidebarItem(const Records&)> place;
  // Describes the list's rows, not the item. The two may be of different kinds, such as a figure's
  // page beside a list of sets, and then no row can match the item's key.
  int keyRole;
  QString typedFirst;  // the search the list shows, which does not hold the item
  Elsewhere way;
  QString number;  // the set or figure shown
  // The key that `number` leads to. A request for 6000-1 shows the owned copy, so its key is that
  // copy's object id, whereas 6005-1 has no copy in the store and is shown under its number.
  std::function<QVariant(const Records&)> shown;
  Reload reload;
  QString typedThen;  // a new search ("" where the list has none)
  // What the column shows after the new search: invalid for nothing.
  std::function<QVariant(const Records&)> afterSearch = [](const Records&) { return QVariant(); };
};

void PrintTo(const ElsewhereCase& c, std::ostream* out) { *out << c.name; }

class ListedSelectionFromElsewhereTest : public ListFixture, public testing::WithParamInterface<ElsewhereCase> {
 protected:
  // Clicks the table's column headers in turn until one sorts the rows: they land again.
  void sortByColumn(const int& landings) {
    // `landings` is a reference to the counter that the test's signal connections raise, so the
    // loop sees it change while waiting. Only a table has column headers to click, hence the cast
    // must succeed.
    auto* table = qobject_cast<QTableView*>(rows());
    ASSERT_NE(table, nullptr);
    QHeaderView* header = table->horizontalHeader();
    // A click on a column that does not sort leaves the counter at 0, and the next visible column
    // is tried. If none sorts, the loop simply ends and the test's own wait for the rows fails.
    for (int section = 0; section < header->count() && landings == 0; ++section) {
      if (header->isSectionHidden(section)) continue;
      // Aims at the middle of the section, away from the edges that resize it. A section starting
      // at 120 that is 80 wide, in a header 24 high, is clicked at (160, 12).
      const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                      header->height() / 2);
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
      test::waitFor([&] { return landings > 0; }, 1000);
    }
  }
};

// An item shown from elsewhere that no listing held is not one that left the list: it stays
// through the list's reloads, with no row highlighted, until the user searches anew.
TEST_P(ListedSelectionFromElsewhereTest, StaysThroughReloadsUntilANewSearch) {
  const ElsewhereCase& c = GetParam();
  TolvanMacApp app(shell_.services());
  ASSERT_NO_FATAL_FAILURE(open(app, c.place(records_), c.typedFirst));
  ContentViewModel& window = *content_->model();
  ASSERT_TRUE(test::waitFor([&] { return rows() && rows()->model()->rowCount() > 0; }, 10000)) << "the list shows rows";
  // The signals below are connected to this view's model, so the reload has to reach that same
  // model to be counted.
  QAbstractItemView* view = rows();

  // No scene is named, so the request is left to the frontmost main window, here the only one.
  if (c.way == Elsewhere::set) {
    postNavigateToSet(c.number);
  } else {
    postNavigateToMinifig(*shell_.openCatalog->minifig(c.number));
  }
  const QVariant shown = c.shown(records_);
  ASSERT_TRUE(test::waitFor([&] { return shownItem(window) == shown; }, 5000)) << "the link shows the item";
  // Guards the case itself: if the list held the item, the reload would exercise the rule for
  // listed items instead.
  ASSERT_FALSE(rowOf(shown, c.keyRole).isValid()) << "the list does not hold it";

  int landings = 0;
  const QObject counting;  // ends the counting before `landings` goes
  const auto count = [&landings] { ++landings; };
  // Connected only after the item is shown, so that the first load is not counted. A model may
  // announce new rows by a reset, an insertion or a changed layout, so all three signals count as
  // a landing.
  QObject::connect(view->model(), &QAbstractItemModel::modelReset, &counting, count);
  QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, &counting, count);
  QObject::connect(view->model(), &QAbstractItemModel::layoutChanged, &counting, count);
  // A change in the store may only redraw rows (a count, an owned mark).
  if (c.reload == Reload::storeChange)
    QObject::connect(view->model(), &QAbstractItemModel::dataChanged, &counting, count);
  switch (c.reload) {
    case Reload::sortByColumn: ASSERT_NO_FATAL_FAILURE(sortByColumn(landings)); break;
    case Reload::storeChange:
      // One batch of changes serves all the places: a wished set, a wished figure, two loose
      // figures and a second copy of 6003-1. None of them adds the item that a case shows, so it
      // stays unlisted after the reload.
      store_.wishlistItem(QStringLiteral("6006-1"));
      store_.minifig(QStringLiteral("fig-000002"), true);
      store_.minifig(QStringLiteral("fig-000003"), false, false, false, QStringLiteral("external"));
      store_.minifig(QStringLiteral("fig-001234"), false, false, false, QStringLiteral("external"));
      store_.brickSet(store_.catalogSet(QStringLiteral("6003-1")));
      store_.view().save();
      break;
  }
  ASSERT_TRUE(test::waitFor([&] { return landings > 0; }, 10000)) << "the rows land again";
  QTest::qWait(300);  // and every read has landed
  // The item must stay although the rows have landed again without it, and no row may be
  // highlighted in its place.
  EXPECT_EQ(shownItem(window), shown) << "shows " << describe(shownItem(window));
  EXPECT_FALSE(highlighted(c.keyRole).isValid()) << "highlights " << describe(highlighted(c.keyRole));

  // The set wishlist case has no search to type and ends here, after the reload checks.
  if (c.typedThen.isEmpty()) return;
  ASSERT_NO_FATAL_FAILURE(type(c.typedThen));
  const QVariant after = c.afterSearch(records_);
  const auto settled = [&] { return shownItem(window) == after && highlighted(c.keyRole) == after; };
  EXPECT_TRUE(test::waitFor(settled, 10000)) << "after the search shows " << describe(shownItem(window))
                                             << ", highlights " << describe(highlighted(c.keyRole));
}

// In mySets_storeChange the list is narrowed to "6002" and a request for 6000-1 shows the owned
// copy beside it. The copy stays through the store change; typing "6001" then leaves the copy of
// 6001-1 as the lone row, which must be both highlighted and shown. Cases without a last function
// expect the new search to empty the column.
INSTANTIATE_TEST_SUITE_P(
    EveryListShownFromElsewhere, ListedSelectionFromElsewhereTest,
    testing::Values(
        ElsewhereCase{"catalogSets_sorted", [](const Records&) { return SidebarItem(Kind::catalogAll); }, kCatalogSet,
                      "castle", Elsewhere::set, "6005-1", [](const Records&) { return text("6005-1"); },
                      Reload::sortByColumn, "Set"},
        ElsewhereCase{"themeSets_sorted",
                      [](const Records&) { return SidebarItem::catalogTheme(1, QStringLiteral("Town")); }, kCatalogSet,
                      "", Elsewhere::set, "6005-1", [](const Records&) { return text("6005-1"); }, Reload::sortByColumn,
                      "Combo", [](const Records&) { return text("6007-1"); }},
        ElsewhereCase{
            "catalogSmartCollection_sorted",
            [](const Records& r) { return SidebarItem::smartCollection(r.catalogSmart, QStringLiteral("Recent")); },
            kCatalogSet, "Set", Elsewhere::set, "6005-1", [](const Records&) { return text("6005-1"); },
            Reload::sortByColumn, "P"},
        ElsewhereCase{"setWishlist_storeChange", [](const Records&) { return SidebarItem(Kind::wishlist); },
                      kCatalogSet, "", Elsewhere::set, "6005-1", [](const Records&) { return text("6005-1"); },
                      Reload::storeChange, ""},
        ElsewhereCase{"mySets_storeChange", [](const Records&) { return SidebarItem(Kind::allSets); },
                      CollectionSetListModel::ObjectIDRole, "6002", Elsewhere::set, "6000-1",
                      [](const Records& r) { return id(r.police); }, Reload::storeChange, "6001",
                      [](const Records& r) { return id(r.harbor); }},
        ElsewhereCase{"catalogMinifigures_storeChange",
                      [](const Records&) { return SidebarItem(Kind::catalogMinifigs); },
                      MinifigCatalogTableModel::kIdRole, "Batman", Elsewhere::minifigure, "fig-000001",
                      [](const Records&) { return text("fig-000001"); }, Reload::storeChange, "2019"},
        ElsewhereCase{"allMinifigures_storeChange", [](const Records&) { return SidebarItem(Kind::allMinifigs); },
                      MinifigCollectionListModel::kFigNumRole, "000002", Elsewhere::minifigure, "fig-000001",
                      [](const Records&) { return text("fig-000001"); }, Reload::storeChange, "000003"},
        ElsewhereCase{"looseMinifigures_storeChange",
                      [](const Records&) { return SidebarItem(Kind::externalMinifigs); },
                      MinifigCollectionListModel::kFigNumRole, "000002", Elsewhere::minifigure, "fig-000001",
                      [](const Records&) { return text("fig-000001"); }, Reload::storeChange, "000003"},
        ElsewhereCase{"minifigureWishlist_storeChange",
                      [](const Records&) { return SidebarItem(Kind::minifigWishlist); },
                      MinifigCollectionListModel::kFigNumRole, "000002", Elsewhere::minifigure, "fig-000001",
                      [](const Records&) { return text("fig-000001"); }, Reload::storeChange, "000003"},
        ElsewhereCase{
            "minifigureSmartCollection_storeChange",
            [](const Records& r) { return SidebarItem::smartCollection(r.minifigSmart, QStringLiteral("Figures")); },
            MinifigCollectionListModel::kFigNumRole, "000002", Elsewhere::minifigure, "fig-000001",
            [](const Records&) { return text("fig-000001"); }, Reload::storeChange, "000003"},
        // A page of another kind than the list's is never listed: it goes with the next search.
        ElsewhereCase{"catalogSets_figurePage", [](const Records&) { return SidebarItem(Kind::catalogAll); },
                      kCatalogSet, "castle", Elsewhere::minifigure, "fig-000001",
                      [](const Records&) { return text("fig-000001"); }, Reload::sortByColumn, "Set"},
        ElsewhereCase{"catalogSets_ownedCopyPage", [](const Records&) { return SidebarItem(Kind::catalogAll); },
                      kCatalogSet, "castle", Elsewhere::set, "6000-1", [](const Records& r) { return id(r.police); },
                      Reload::sortByColumn, "Set"},
        ElsewhereCase{"mySets_catalogSetPage", [](const Records&) { return SidebarItem(Kind::allSets); },
                      CollectionSetListModel::ObjectIDRole, "6002", Elsewhere::set, "6005-1",
                      [](const Records&) { return text("6005-1"); }, Reload::storeChange, "600"},
        ElsewhereCase{"mySets_figurePage", [](const Records&) { return SidebarItem(Kind::allSets); },
                      CollectionSetListModel::ObjectIDRole, "6002", Elsewhere::minifigure, "fig-000001",
                      [](const Records&) { return text("fig-000001"); }, Reload::storeChange, "600"},
        ElsewhereCase{"catalogMinifigures_setPage", [](const Records&) { return SidebarItem(Kind::catalogMinifigs); },
                      MinifigCatalogTableModel::kIdRole, "Batman", Elsewhere::set, "6005-1",
                      [](const Records&) { return text("6005-1"); }, Reload::storeChange, "2019"},
        ElsewhereCase{"allMinifigures_ownedCopyPage", [](const Records&) { return SidebarItem(Kind::allMinifigs); },
                      MinifigCollectionListModel::kFigNumRole, "000002", Elsewhere::set, "6000-1",
                      [](const Records& r) { return id(r.police); }, Reload::storeChange, "000003"},
        ElsewhereCase{"parts_setPage", [](const Records&) { return SidebarItem(Kind::catalogParts); },
                      PartsBrowserTableModel::kIdRole, "Brick", Elsewhere::set, "6005-1",
                      [](const Records&) { return text("6005-1"); }, Reload::sortByColumn, "Plate"},
        ElsewhereCase{"parts_figurePage", [](const Records&) { return SidebarItem(Kind::catalogParts); },
                      PartsBrowserTableModel::kIdRole, "Brick", Elsewhere::minifigure, "fig-000001",
                      [](const Records&) { return text("fig-000001"); }, Reload::sortByColumn, "Plate"}),
    [](const testing::TestParamInfo<ElsewhereCase>& info) { return std::string(info.param.name); });

// An owned copy's page shown from elsewhere, beside any list, leaves the column once another window
// moves the copy to the Trash: no page offers changes to a trashed copy.
struct TrashedElsewhereCase {
  const char* name;
  // A plain kind is enough here, because none of these places needs an id from the records.
  Kind place;
  QString typedFirst;  // a search that does not list the copy
};

void PrintTo(const TrashedElsewhereCase& c, std::ostream* out) { *out << c.name; }

class TrashedElsewhereTest : public ListFixture, public testing::WithParamInterface<TrashedElsewhereCase> {};

// The copy is never among the listed rows, so no row leaving the list can clear the column. The
// page has to go because of the change to the copy itself.
TEST_P(TrashedElsewhereTest, TheCopysPageLeavesTheColumn) {
  const TrashedElsewhereCase& c = GetParam();
  TolvanMacApp app(shell_.services());
  ASSERT_NO_FATAL_FAILURE(open(app, SidebarItem(c.place), c.typedFirst));
  ContentViewModel& window = *content_->model();
  postNavigateToSet(QStringLiteral("6000-1"));
  ASSERT_TRUE(test::waitFor([&] { return shownItem(window) == id(records_.police); }, 5000)) << "the link shows it";

  // The same object that the page shows, trashed in the shared context without touching the
  // window.
  auto copy = std::dynamic_pointer_cast<BrickSet>(records_.police);
  ASSERT_EQ(OwnedCopyOperations::moveToTrash(*copy, store_.view()), std::nullopt);
  EXPECT_TRUE(test::waitFor([&] { return !shownItem(window).isValid(); }, 5000))
      << "shows " << describe(shownItem(window));
  // The sidebar still stands on an ordinary list, so the general placeholder is expected and not
  // that of the trash.
  EXPECT_EQ(content_->currentDetailPlace(), DetailPlace::placeholder);
}

// Each search keeps the copy of 6000-1 out of the rows; "6002", for example, narrows the owned
// sets to another copy.
INSTANTIATE_TEST_SUITE_P(EveryList, TrashedElsewhereTest,
                         testing::Values(TrashedElsewhereCase{"catalogSets", Kind::catalogAll, "castle"},
                                         TrashedElsewhereCase{"mySets", Kind::allSets, "6002"},
                                         TrashedElsewhereCase{"catalogMinifigures", Kind::catalogMinifigs, "Batman"},
                                         TrashedElsewhereCase{"allMinifigures", Kind::allMinifigs, "000002"},
                                         TrashedElsewhereCase{"parts", Kind::catalogParts, "Brick"}),
                         [](const testing::TestParamInfo<TrashedElsewhereCase>& info) {
                           return std::string(info.param.name);
                         });

// A request to show an item while the trash is listed: the trash's page holds only the trashed
// copies it lists, so the item is shown where it lives, and no Delete Permanently reaches it.
struct TrashWayIn {
  // One request made while the trash is open, with the place and the key that the window must end
  // on.
  const char* name;
  Elsewhere way;
  QString number;
  bool figureChosen;  // a trashed loose figure is chosen in the trash first, else a trashed set copy
  bool fromAnotherWindow;
  // Depends on ownership: 6000-1 has a copy in the store and belongs under the owned sets, while
  // 6005-1 has none and belongs in the catalog.
  Kind place;  // where the item lives
  std::function<QVariant(const Records&)> shown;
};

void PrintTo(const TrashWayIn& c, std::ostream* out) { *out << c.name; }

class TrashShowsOnlyTrashedCopiesTest : public ListFixture, public testing::WithParamInterface<TrashWayIn> {};

TEST_P(TrashShowsOnlyTrashedCopiesTest, ARequestShowsTheItemWhereItLives) {
  const TrashWayIn& c = GetParam();
  // Added here and not in SetUp, so that the trash of the other suites holds just the three set
  // copies. It is saved before the application starts.
  const ObjectPtr figure = store_.minifig(QStringLiteral("fig-000003"), false, true, false, QStringLiteral("external"));
  store_.view().save();
  TolvanMacApp app(shell_.services());
  ASSERT_NO_FATAL_FAILURE(open(app, SidebarItem(Kind::trash), ""));
  ContentViewModel& window = *content_->model();
  if (c.fromAnotherWindow) {
    ASSERT_NE(app.openMainWindow(), nullptr);
    // The request comes from a separate window while this one is the frontmost main window.
    MainWindow* first = app.mainWindows().first();
    // `content_` belongs to the first window. A request that names no window goes to the frontmost
    // one, so the first is brought back to the front after the second has opened; otherwise the
    // checks would watch the wrong window.
    first->activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return app.frontmostMainWindow() == first; }, 2000));
  }

  const QVariant chosen = c.figureChosen ? id(figure) : id(records_.trashed.at(1));
  ASSERT_TRUE(test::waitFor([&] { return rowOf(chosen, StoreListModel::ObjectIDRole).isValid(); }, 10000));
  click(rowOf(chosen, StoreListModel::ObjectIDRole));
  ASSERT_TRUE(test::waitFor([&] { return shownItem(window) == chosen; }, 5000)) << "the click shows the copy";

  if (c.way == Elsewhere::set) {
    postNavigateToSet(c.number);
  } else {
    postNavigateToMinifig(*shell_.openCatalog->minifig(c.number));
  }
  const QVariant shown = c.shown(records_);
  // The sidebar must have left the trash as well. Checking the item alone would pass a window that
  // shows the right page while the trash is still listed beside it.
  const auto settled = [&] {
    const std::optional<SidebarItem>& item = window.sidebarVM()->selectedItem();
    return item && item->is(c.place) && shownItem(window) == shown;
  };
  EXPECT_TRUE(test::waitFor(settled, 10000)) << "shows " << describe(shownItem(window));
  QTest::qWait(300);  // and stays so once every read has landed
  EXPECT_TRUE(settled()) << "shows " << describe(shownItem(window));
  EXPECT_NE(content_->currentDetailPlace(), DetailPlace::trashDetail);

  // Whatever page the column shows, its Delete Permanently leaves every copy not trashed alone.
  if (auto* page = qobject_cast<TrashDetailView*>(content_->detailPage())) page->deleteButton()->click();
  // Lets work queued by the click run first, so that a wrong deletion would be visible to the
  // lookups below.
  QApplication::processEvents();
  for (const ObjectPtr& copy : {records_.police, records_.harbor, records_.castle, records_.tower})
    EXPECT_NE(store_.view().objectIfExists(copy->objectID()), nullptr);
}

// In ownedSet the number 6000-1 fits one owned copy and three trashed ones, one of which is chosen
// at that moment. The window must move to the owned sets and show the owned copy's id.
INSTANTIATE_TEST_SUITE_P(
    EveryWayIn, TrashShowsOnlyTrashedCopiesTest,
    testing::Values(TrashWayIn{"ownedSet", Elsewhere::set, "6000-1", false, false, Kind::allSets,
                               [](const Records& r) { return id(r.police); }},
                    TrashWayIn{"ownedSet_fromAnotherWindow", Elsewhere::set, "6001-1", false, true, Kind::allSets,
                               [](const Records& r) { return id(r.harbor); }},
                    TrashWayIn{"ownedSet_whileAFigureIsChosen", Elsewhere::set, "6002-1", true, false, Kind::allSets,
                               [](const Records& r) { return id(r.castle); }},
                    TrashWayIn{"catalogSet", Elsewhere::set, "6005-1", false, false, Kind::catalogAll,
                               [](const Records&) { return text("6005-1"); }},
                    TrashWayIn{"catalogSet_fromAnotherWindow", Elsewhere::set, "6005-1", false, true, Kind::catalogAll,
                               [](const Records&) { return text("6005-1"); }},
                    TrashWayIn{"minifigure_whileAFigureIsChosen", Elsewhere::minifigure, "fig-000001", true, false,
                               Kind::catalogMinifigs, [](const Records&) { return text("fig-000001"); }},
                    TrashWayIn{"minifigure_fromAnotherWindow", Elsewhere::minifigure, "fig-000002", false, true,
                               Kind::catalogMinifigs, [](const Records&) { return text("fig-000002"); }}),
    [](const testing::TestParamInfo<TrashWayIn>& info) { return std::string(info.param.name); });

// A request to show something (a page's link, a separate window's "Show in Catalog", a new smart
// collection) goes to the main window the user acted in, or the frontmost one when it names none;
// every other main window keeps what it shows.
struct RequestCase {
  const char* name;
  // Posts the request; an empty `scene` means that no window is named.
  std::function<void(const RebrickableCatalog& catalog, const QString& scene)> post;
  bool namesTheFirstWindow;  // else it names none, and the second window is the frontmost
  // Whether `window` shows what the request asked for.
  std::function<bool(const ContentViewModel& window)> acted;
};

void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class RequestsGoToOneWindowTest : public ListFixture, public testing::WithParamInterface<RequestCase> {};

// The second window is frontmost in every case. A request naming the first must therefore override
// the frontmost window, and one naming none must fall to the second.
TEST_P(RequestsGoToOneWindowTest, OnlyTheWindowActedInShowsTheRequest) {
  const RequestCase& c = GetParam();
  TolvanMacApp app(shell_.services());
  ASSERT_NO_FATAL_FAILURE(open(app, SidebarItem(Kind::wishlist), ""));
  MainWindow* first = app.mainWindows().first();
  MainWindow* second = app.openMainWindow();
  ASSERT_NE(second, nullptr);
  // Both windows start on the wishlist with nothing selected, so the one not acted in has a known
  // state to be compared with afterwards.
  second->contentView()->model()->sidebarVM()->setSelectedItem(SidebarItem(Kind::wishlist));
  second->activateWindow();
  test::waitFor([&] { return second->isActiveWindow(); }, 2000);
  QApplication::processEvents();
  // Checks the outcome of the wait above, whose own result is ignored. Without this, a request
  // that names no window could rightly go to the first one and the case would prove nothing.
  ASSERT_EQ(app.frontmostMainWindow(), second);

  c.post(*shell_.openCatalog, c.namesTheFirstWindow ? first->scene().sceneID() : QString());
  MainWindow* actor = c.namesTheFirstWindow ? first : second;
  MainWindow* other = c.namesTheFirstWindow ? second : first;
  EXPECT_TRUE(test::waitFor([&] { return c.acted(*actor->contentView()->model()); }, 5000));
  // Gives a request that wrongly reached the other window time to show there before the checks
  // that it did not.
  QTest::qWait(100);
  const ContentViewModel& kept = *other->contentView()->model();
  EXPECT_FALSE(c.acted(kept));
  EXPECT_TRUE(kept.sidebarVM()->selectedItem() && kept.sidebarVM()->selectedItem()->is(Kind::wishlist));
  EXPECT_FALSE(shownItem(kept).isValid()) << "shows " << describe(shownItem(kept));
}

bool showsSet(const ContentViewModel& window) {
  return window.selectedCatalogSet() && window.selectedCatalogSet()->setNum == QStringLiteral("6005-1");
}
bool showsFigure(const ContentViewModel& window) {
  return window.selectedMinifig() && window.selectedMinifig()->figNum == QStringLiteral("fig-000001");
}
// Accepts any selected part: no part is chosen before the request, so having one is enough to tell
// the windows apart.
bool showsPart(const ContentViewModel& window) { return window.selectedCatalogPart().has_value(); }
// Made once and shared by postCreated() and showsCreated(), so the check recognises exactly the
// collection that was announced. No collection is stored under this id; only the sidebar's
// selection is examined.
const QUuid kNewCollection = QUuid::createUuid();
void postCreated(const RebrickableCatalog&, const QString& scene) {
  QVariantMap info{{NotificationKeys::kId, kNewCollection}, {NotificationKeys::kName, QStringLiteral("New")}};
  // The key is left out altogether when no window is named, instead of being sent with an empty
  // value.
  if (!scene.isEmpty()) info.insert(NotificationKeys::kScene, scene);
  NotificationCenter::defaultCenter().post(NotificationNames::kSmartCollectionDidCreate, info);
}
bool showsCreated(const ContentViewModel& window) {
  const auto& item = window.sidebarVM()->selectedItem();
  return item && item->is(Kind::smartCollection) && item->smartCollectionID() == kNewCollection;
}
void postFigure(const RebrickableCatalog& catalog, const QString& scene) {
  postNavigateToMinifig(*catalog.minifig(QStringLiteral("fig-000001")), scene);
}
void postSet(const RebrickableCatalog&, const QString& scene) { postNavigateToSet(QStringLiteral("6005-1"), scene); }
void postPart(const RebrickableCatalog&, const QString& scene) { postNavigateToPart(QStringLiteral("3001"), scene); }

// Pairs each of the four requests with both ways of addressing, once naming the first window and
// once naming none.
INSTANTIATE_TEST_SUITE_P(EveryRequest, RequestsGoToOneWindowTest,
                         testing::Values(RequestCase{"set_fromAPage", postSet, true, showsSet},
                                         RequestCase{"set_fromASeparateWindow", postSet, false, showsSet},
                                         RequestCase{"minifigure_fromAPage", postFigure, true, showsFigure},
                                         RequestCase{"minifigure_fromASeparateWindow", postFigure, false, showsFigure},
                                         RequestCase{"part_fromAPage", postPart, true, showsPart},
                                         RequestCase{"part_fromASeparateWindow", postPart, false, showsPart},
                                         RequestCase{"newSmartCollection_fromASheet", postCreated, true, showsCreated},
                                         RequestCase{"newSmartCollection_overTheFrontmostWindow", postCreated, false,
                                                     showsCreated}),
                         [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

}  // namespace
