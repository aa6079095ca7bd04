#include "EventuallyAssertions.h"
#include "Model/AppSettingsKeys.h"
#include "TimeBounds.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FittedColumns.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/SidebarView.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace pellworth;

namespace {

MainWindow* activeMainWindow(TolvanMacApp& app) {
  MainWindow* window = app.frontmostMainWindow();
  if (window == nullptr) return nullptr;
  QApplication::setActiveWindow(window);
  EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  return window;
}

TEST(MainWindow, CommandFTogglesTheSearchTriggerOncePerPressFromAnyColumn) {
  test::ShellFixture fixture;
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = activeMainWindow(app);
  ASSERT_NE(window, nullptr);
  SetListViewModel* model = window->contentView()->model()->listVM();
  QSignalSpy toggles(model, &SetListViewModel::searchFocusTriggerChanged);
  for (QWidget* column : {static_cast<QWidget*>(window->contentView()->sidebar()->list()),
                          static_cast<QWidget*>(window->contentView()->detailColumn())}) {
    column->setFocusPolicy(Qt::StrongFocus);
    column->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_F, Qt::ControlModifier);
  }
  EXPECT_EQ(toggles.count(), 2);
  EXPECT_FALSE(model->searchFocusTrigger());
}

TEST(MainWindow, ToolsShortcutsOpenAnotherWindowOfTheirKindFromAnyWindow) {
  test::ShellFixture fixture;
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = activeMainWindow(app);
  ASSERT_NE(window, nullptr);
  QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(fixture.windows->windows(WindowGroup::kIdentifySet).size(), 1);
  QWidget* identify = fixture.windows->windows(WindowGroup::kIdentifySet).first();
  // Each at its default size, where the test screen (800 x 800) holds it with its frame.
  const auto fitting = [](const QWidget* window, QSize size) {
    return size.boundedTo(window->screen()->availableGeometry().size() -
                          (window->frameGeometry().size() - window->size()));
  };
  EXPECT_EQ(identify->size(), fitting(identify, QSize(720, 760)));
  ASSERT_TRUE(QTest::qWaitForWindowActive(identify));

  // From the identify window: the piece window opens; from that one, a second set window.
  QTest::keyClick(identify, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(fixture.windows->windows(WindowGroup::kIdentifyPiece).size(), 1);
  QWidget* piece = fixture.windows->windows(WindowGroup::kIdentifyPiece).first();
  EXPECT_EQ(piece->size(), fitting(piece, QSize(720, 820)));
  ASSERT_TRUE(QTest::qWaitForWindowActive(piece));
  QTest::keyClick(piece, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(fixture.windows->windows(WindowGroup::kIdentifySet).size(), 2);
  EXPECT_EQ(fixture.windows->windows(WindowGroup::kIdentifyPiece).size(), 1);
}

// The test screen (800 x 600) is smaller than the default size, as a laptop screen at a scale of 2
// is: the first start opens inside it.
TEST(MainWindow, OpensAtTheDefaultSizeFittedToTheScreenWithTheApplicationMenus) {
  test::ShellFixture fixture;
  TolvanMacApp app(fixture.services());
  app.start();
  ASSERT_EQ(app.mainWindows().size(), 1);
  MainWindow* window = app.mainWindows().first();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QRect available = window->screen()->availableGeometry();
  const QSize frame = window->frameGeometry().size() - window->size();
  EXPECT_EQ(window->frameGeometry().size(), (MainWindow::kDefaultSize + frame).boundedTo(available.size()));
  EXPECT_TRUE(available.contains(window->frameGeometry()));
  QStringList menus;
  for (QAction* menu : window->menuBar()->actions()) menus.append(menu->text());
  EXPECT_EQ(menus.size(), 4);
  EXPECT_FALSE(app.commands()->checkForUpdates->isEnabled());  // no feed configured
}

// The mnemonic letter of a menu text ("&File" → 'f'), or none.
std::optional<QChar> mnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return std::nullopt;
}

QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// As on other Linux desktop applications: every title and item has its own letter, Alt and the
// letter open a menu, F10 opens the first; the shortcuts stay.
TEST(MainWindow, MenusHaveMnemonicsAndF10OpensTheMenuBar) {
  test::ShellFixture fixture;
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = activeMainWindow(app);
  ASSERT_NE(window, nullptr);
  QStringList titles;
  QSet<QChar> titleLetters;
  for (QAction* menu : window->menuBar()->actions()) {
    titles.append(menu->text());
    const auto letter = mnemonic(menu->text());
    ASSERT_TRUE(letter) << menu->text().toStdString();
    EXPECT_FALSE(titleLetters.contains(*letter)) << menu->text().toStdString();
    titleLetters.insert(*letter);
    QSet<QChar> itemLetters;
    for (QAction* item : menu->menu()->actions()) {
      if (item->isSeparator()) continue;
      const auto itemLetter = mnemonic(item->text());
      ASSERT_TRUE(itemLetter) << item->text().toStdString();
      EXPECT_FALSE(itemLetters.contains(*itemLetter)) << item->text().toStdString();
      itemLetters.insert(*itemLetter);
    }
  }
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Tools", "&Help"}));
  EXPECT_EQ(app.commands()->quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

  QMenu* file = window->menuBar()->actions().first()->menu();
  QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(test::waitFor([&] { return openMenu() == file; }, 2000)) << "Alt+F opens File";
  if (openMenu()) openMenu()->close();
  ASSERT_TRUE(test::waitFor([] { return openMenu() == nullptr; }, 2000));
  activeMainWindow(app);
  QTest::keyClick(window, Qt::Key_F10);
  EXPECT_TRUE(test::waitFor([&] { return openMenu() == file; }, 2000)) << "F10 opens the first menu";
  if (openMenu()) openMenu()->close();
}

// A plain line takes the text colour, which is bright on a dark palette: the lines of the main
// window (along the sidebar's foot and the window's bottom) are drawn in the separator colour.
TEST(MainWindow, LinesAreDrawnInTheSeparatorColourOnADarkPalette) {
  const QPalette saved = QApplication::palette();
  QPalette dark(QColor(40, 40, 40));
  dark.setColor(QPalette::WindowText, QColor(236, 236, 236));
  QApplication::setPalette(dark);
  {
    test::ShellFixture fixture;
    TolvanMacApp app(fixture.services());
    app.start();
    MainWindow* window = app.mainWindows().first();
    int lines = 0;
    for (QFrame* frame : window->findChildren<QFrame*>()) {
      if (frame->frameShape() != QFrame::HLine || frame->frameShadow() != QFrame::Plain) continue;
      ++lines;
      EXPECT_LT(frame->palette().color(QPalette::WindowText).alphaF(), 0.5)
          << frame->parent()->metaObject()->className();
    }
    EXPECT_GE(lines, 2);
  }
  QApplication::setPalette(saved);
}

// Every main window keeps its own selection; the next start reopens the windows that were open,
// each with its selection, while a window closed beside others is forgotten.
TEST(MainWindow, WindowsAndTheirSelectionsComeBackAfterARestart) {
  test::ShellFixture fixture;
  QString keptScene;
  {
    TolvanMacApp app(fixture.services());
    app.start();
    MainWindow* first = app.mainWindows().first();
    first->contentView()->model()->sidebarVM()->setSelectedItem(SidebarItem(SidebarItem::Kind::trash));
    MainWindow* second = app.openMainWindow();
    second->contentView()->model()->sidebarVM()->setSelectedItem(SidebarItem(SidebarItem::Kind::catalogParts));
    MainWindow* third = app.openMainWindow();
    ASSERT_TRUE(third->close());
    keptScene = first->scene().sceneID();
  }
  TolvanMacApp app(fixture.services());
  app.start();
  const QList<MainWindow*> windows = app.mainWindows();
  ASSERT_EQ(windows.size(), 2);
  EXPECT_EQ(windows[0]->scene().sceneID(), keptScene);
  ASSERT_EVENTUALLY(windows[0]->contentView()->model()->sidebarVM()->selectedItem().has_value());
  EXPECT_EQ(windows[0]->contentView()->model()->sidebarVM()->selectedItem(), SidebarItem(SidebarItem::Kind::trash));
  EXPECT_EQ(windows[1]->contentView()->model()->sidebarVM()->selectedItem(),
            SidebarItem(SidebarItem::Kind::catalogParts));
  EXPECT_EQ(fixture.defaults->get<QString>(QStringLiteral("sidebar.lastSelectedItem")),
            QStringLiteral("catalog_parts"));
}

// A window stored on a larger screen (or at a smaller scale) opens inside the screen it opens on.
TEST(MainWindow, ARestoredGeometryLargerThanTheScreenIsFittedToIt) {
  test::ShellFixture fixture;
  {
    TolvanMacApp app(fixture.services());
    app.start();
    MainWindow* window = app.mainWindows().first();
    const QRect available = window->screen()->availableGeometry();
    window->setGeometry(QRect(available.topLeft() + QPoint(40, 40), available.size() * 2));
    window->storeGeometry();
  }
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  const QRect available = window->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height();
}

// A window made smaller takes its width from the list and the detail column, down to their
// minimums; the sidebar keeps its width.
TEST(MainWindow, ASmallerWindowLeavesTheSidebarsWidthAlone) {
  test::ShellFixture fixture;
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QSplitter* splitter = window->contentView()->splitter();
  window->resize(MainWindow::kDefaultSize);
  QCoreApplication::processEvents();
  const int sidebar = splitter->sizes().first();
  window->resize(1024, 700);
  QCoreApplication::processEvents();
  // What an empty detail column lends the list is not its own width.
  const QList<int> sizes = window->contentView()->ownColumnWidths();
  EXPECT_EQ(sizes[0], sidebar);
  EXPECT_GE(sizes[1], ContentView::kContentMinimumWidth);
  EXPECT_GE(sizes[2], ContentView::kDetailMinimumWidth);
}

// The content column gets its ideal width and the detail column the rest, rather than the detail
// column taking what the window gained while it was laid out; on a narrow window the content column
// gives way first. The list kept to 700 points beside an empty detail column of 900 and elided its
// table's theme names.
TEST(MainWindow, TheColumnsOpenAtTheirWidths) {
  struct Case {
    int columns;
    QList<int> expected;
  };
  constexpr int kDetail = ContentView::kDetailMinimumWidth;
  for (const Case& c : {
           Case{1590, {220, 800, 570}},      // as wide as a large screen: the table's columns whole
           Case{1196, {220, 716, kDetail}},  // the default size: the detail column at its least
           Case{792, {220, 312, kDetail}},   // a small screen: the content column narrows
           Case{700, {220, 300, 180}},       // not below its minimum
       }) {
    EXPECT_EQ(ContentView::openingColumnWidths(c.columns, kDetail), c.expected) << c.columns;
  }

  test::ShellFixture fixture;
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QSplitter* splitter = window->contentView()->splitter();
  // The list may borrow from the empty detail column as soon as its table is fitted: the columns'
  // own widths are the ones they opened with.
  const QList<int> sizes = window->contentView()->ownColumnWidths();
  const QList<int> expected = ContentView::openingColumnWidths(splitter->width() - 2 * splitter->handleWidth(),
                                                               window->contentView()->detailPageMinimumWidth());
  ASSERT_EQ(sizes.size(), 3);
  // The columns take their widths before the window manager's frame is known; fitting the frame in
  // afterwards may take those few pixels from them.
  const int frame = window->frameGeometry().width() - window->width();
  for (int column = 0; column < 3; ++column) EXPECT_NEAR(sizes[column], expected[column], frame) << column;
}

}  // namespace

namespace {

// The fitted table the list column shows, if it shows one.
const FittedColumns* shownTable(const ContentView* view) {
  QWidget* place = view->contentColumn()->currentWidget();
  for (const FittedColumns* columns : view->contentColumn()->findChildren<FittedColumns*>()) {
    if (place && place->isAncestorOf(columns->table()) && columns->table()->isVisible()) return columns;
  }
  return nullptr;
}

// The application over `store`'s collection, its first window shown and made `size`.
struct WindowOver {
  WindowOver(test::CollectionStoreFixture& store, QSize size) {
    fixture.viewContext = &store.view();
    app = std::make_unique<TolvanMacApp>(fixture.services());
    app->start();
    window = app->mainWindows().first();
    exposed = QTest::qWaitForWindowExposed(window);
    window->resize(size);
  }
  test::ShellFixture fixture;
  std::unique_ptr<TolvanMacApp> app;
  MainWindow* window = nullptr;
  bool exposed = false;
};

// Shows the catalog's list as a table in `window`, opened at 1600 x 1000. The rows, the fit and
// the splitter settle over several turns; a sideways scroll bar seen before the last of them is no
// fault, one that stays is.
// Shows the collection's sets as a table in `view`, with the one copy the store holds.
void showOneCopyTable(ContentView* view) {
  ContentViewModel* model = view->model();
  model->listVM()->setGridView(false);
  model->sidebarVM()->setSelectedItem(SidebarItem(SidebarItem::Kind::allSets));
  ASSERT_EVENTUALLY(shownTable(view) && shownTable(view)->table()->model()->rowCount() == 1 &&
                    shownTable(view)->neededWidth() > 0);
}

// One copy of a set whose long name its table cannot show beside a page at every width.
ObjectID longNamedCopy(test::CollectionStoreFixture& store) {
  ObjectPtr set = store.catalogSet(QStringLiteral("6000-1"));
  set->setValue(QStringLiteral("name"), QStringLiteral("Police Station with Helicopter, Two Cars and a Long Name"));
  const ObjectID copy = store.brickSet(set)->objectID();
  store.view().save();
  return copy;
}

// Drags the splitter's handle `index` by `by` points, as a user does.
void dragHandle(QSplitter* splitter, int index, int by) {
  QSplitterHandle* handle = splitter->handle(index);
  const QPoint grip(handle->width() / 2, handle->height() / 2);
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  QTest::mouseMove(handle, grip + QPoint(by / 2, 0));
  QTest::mouseMove(handle, grip + QPoint(by, 0));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(by, 0));
}

void showCatalogTable(MainWindow* window) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->resize(1600, 1000);
  ContentView* view = window->contentView();
  ContentViewModel* model = view->model();
  model->listVM()->setGridView(false);
  model->sidebarVM()->setSelectedItem(SidebarItem(SidebarItem::Kind::catalogAll));
  ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog() && shownTable(view) && shownTable(view)->neededWidth() > 0 &&
                    view->splitter()->sizes()[1] == view->contentColumn()->maximumWidth() &&
                    !shownTable(view)->table()->horizontalScrollBar()->isVisible());
}

}  // namespace

// The list column is as wide as the table it shows needs, within its limits, and the detail column
// takes the rest; a list without a table takes its column's whole width back. The catalog's table
// of a few short columns kept 800 points beside a detail column that cut its names.
TEST(MainWindow, TheDetailColumnTakesTheRoomTheListDoesNotNeed) {
  test::ShellFixture fixture;
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  ASSERT_NO_FATAL_FAILURE(showCatalogTable(window));
  ContentView* view = window->contentView();
  ContentViewModel* model = view->model();
  QSplitter* splitter = view->splitter();
  const auto columnsWidth = [&] { return splitter->width() - 2 * splitter->handleWidth(); };
  const FittedColumns* table = shownTable(view);
  const int chrome = view->contentColumn()->width() - table->table()->width();
  const int need =
      std::clamp(table->neededWidth() + chrome, ContentView::kContentMinimumWidth, ContentView::kContentWidth);
  EXPECT_LT(need, ContentView::kContentWidth);
  EXPECT_EQ(splitter->sizes()[1], need);
  EXPECT_EQ(splitter->sizes()[2], columnsWidth() - splitter->sizes()[0] - need);

  model->listVM()->setGridView(true);
  ASSERT_EVENTUALLY(splitter->sizes()[1] == ContentView::kContentWidth);
  EXPECT_EQ(splitter->sizes()[2], columnsWidth() - splitter->sizes()[0] - ContentView::kContentWidth);
}

// A list narrower than its table needs takes the width back from the detail column as the table
// shows, also where the table needs less than the list's widest: a layout kept from the last
// session (or a grid's) left a smart collection's list clipping its last columns beside a wide,
// empty detail column.
TEST(MainWindow, AListNarrowerThanItsTableTakesTheWidthItNeeds) {
  struct Case {
    const char* domain;
    QSize window;
  };
  for (const Case& c : {Case{"allSets", {1600, 1000}}, Case{"myCollection", {1400, 900}}}) {
    SCOPED_TRACE(c.domain);
    test::CollectionStoreFixture store;
    for (const char* number : {"6000-1", "6001-1", "6002-1", "6005-1"}) {
      ObjectPtr set = store.catalogSet(QString::fromLatin1(number));
      set->setValue(QStringLiteral("year"), qint16(2015));  // a set without a year matches no year rule
      ObjectPtr copy = store.brickSet(set);
      copy->setValue(QStringLiteral("overallCondition"), QStringLiteral("used"));
    }
    // Rules that keep every set and that the list's subtitle spells out at length.
    const QUuid everything = store.savedSmartCollection(
        QStringLiteral("Everything"), QString::fromLatin1(c.domain),
        {FilterCondition::year(FilterOperator::greaterThan, 1900),
         FilterCondition::year(FilterOperator::lessThan, 3000),
         FilterCondition::setNumber(FilterOperator::contains, QStringLiteral("-")),
         FilterCondition::name(FilterOperator::notContains, QStringLiteral("no such name at all"))});
    WindowOver shown(store, c.window);
    ASSERT_TRUE(shown.exposed);
    ContentView* view = shown.window->contentView();
    ContentViewModel* model = view->model();
    QSplitter* splitter = view->splitter();
    model->listVM()->setGridView(true);
    model->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(everything, QStringLiteral("Everything")));
    ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog() && splitter->sizes()[1] == ContentView::kContentWidth);
    QList<int> sizes = splitter->sizes();
    sizes[2] += sizes[1] - ContentView::kContentMinimumWidth;
    sizes[1] = ContentView::kContentMinimumWidth;
    splitter->setSizes(sizes);

    model->listVM()->setGridView(false);
    ASSERT_EVENTUALLY(shownTable(view) && shownTable(view)->table()->model()->rowCount() > 0 &&
                      shownTable(view)->neededWidth() > 0);
    const FittedColumns* table = shownTable(view);
    const auto fittedWidth = [&] {
      const int chrome = view->contentColumn()->width() - table->table()->width();
      return std::clamp(table->neededWidth() + chrome, ContentView::kContentMinimumWidth, ContentView::kContentWidth);
    };
    const QHeaderView* header = table->table()->horizontalHeader();
    // The fit and the splitter follow within a few turns; a slow machine takes more.
    test::waitFor([&] {
      for (int section = 0; section < header->count(); ++section)
        if (header->isSectionHidden(section)) return false;
      return splitter->sizes()[1] == fittedWidth() && !table->table()->horizontalScrollBar()->isVisible();
    });
    for (int section = 0; section < header->count(); ++section)
      EXPECT_FALSE(header->isSectionHidden(section)) << section;
    EXPECT_FALSE(table->table()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(splitter->sizes()[1], fittedWidth());
  }
}

// The list and the detail column keep their widths while the user searches: each search's rows,
// measured anew, moved the detail column with every search. Cleared, the list fits its rows again.
TEST(MainWindow, TheColumnsKeepTheirWidthsWhileTheUserSearches) {
  test::ShellFixture fixture;
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  ASSERT_NO_FATAL_FAILURE(showCatalogTable(window));
  ContentView* view = window->contentView();
  ContentViewModel* model = view->model();
  QSplitter* splitter = view->splitter();
  const QTableView* table = shownTable(view)->table();
  const auto sectionSizes = [&] {
    QList<int> sizes;
    for (int section = 0; section < table->horizontalHeader()->count(); ++section)
      sizes.append(table->horizontalHeader()->sectionSize(section));
    return sizes;
  };
  const QList<int> columns = splitter->sizes();
  const QList<int> sections = sectionSizes();
  // Each text's rows, every one of them a match.
  const auto searched = [&](const QString& text) {
    const auto& rows = model->listVM()->catalogResults();
    return !model->listVM()->isLoadingCatalog() && !rows.isEmpty() && table->model()->rowCount() == rows.size() &&
           std::all_of(rows.cbegin(), rows.cend(), [&](const auto& row) {
             return row.name.contains(text, Qt::CaseInsensitive) || row.setNum.contains(text, Qt::CaseInsensitive);
           });
  };
  for (const char* text : {"Ultimate", "Loop", "Police", "castle"}) {
    const QString search = QString::fromLatin1(text);
    model->listVM()->setSearchText(search);
    ASSERT_EVENTUALLY(searched(search));
    QTest::qWait(50);  // the fit and the splitter follow within a few turns
    EXPECT_EQ(splitter->sizes(), columns) << text;
    EXPECT_EQ(sectionSizes(), sections) << text;
  }
  model->listVM()->setSearchText(QStringLiteral("Loop"));
  model->listVM()->setSearchText(QString());
  ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog() && splitter->sizes() == columns);
}

// Widths held while the user searches never cut a column that does not elide: a mark that arrives
// meanwhile widens its column (a set number read "450…" beside its owned mark, a value "Use…").
TEST(MainWindow, AColumnHeldWhileTheUserSearchesShowsWhatArrivesWhole) {
  test::CollectionStoreFixture store;
  test::ShellFixture fixture;
  fixture.viewContext = &store.view();
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  ASSERT_NO_FATAL_FAILURE(showCatalogTable(window));
  ContentView* view = window->contentView();
  ContentViewModel* model = view->model();
  const FittedColumns* fitted = shownTable(view);
  const QTableView* table = fitted->table();
  model->listVM()->setSearchText(QStringLiteral("Police"));
  ASSERT_EVENTUALLY(!model->listVM()->isLoadingCatalog() && table->model()->rowCount() == 1);
  ASSERT_TRUE(fitted->widthsHeld());

  store.brickSet(store.catalogSet(QStringLiteral("6000-1")));
  store.view().save();
  ASSERT_EVENTUALLY(model->listVM()->ownedSetNumbers().contains(QStringLiteral("6000-1")));
  const QHeaderView* header = table->horizontalHeader();
  const auto cutColumn = [&]() -> std::optional<int> {
    for (int section = 0; section < fitted->columns().size(); ++section) {
      const FittedColumns::Column& column = fitted->columns()[section];
      if (column.fixed || column.elides || header->isSectionHidden(section)) continue;
      if (header->sectionSize(section) < fitted->contentWidth(section)) return section;
    }
    return std::nullopt;
  };
  // The fit follows within a few turns; a slow machine takes more.
  test::waitFor([&] { return !cutColumn(); });
  const std::optional<int> cut = cutColumn();
  EXPECT_FALSE(cut) << table->model()->headerData(cut.value_or(0), Qt::Horizontal).toString().toStdString();
}

// Beside an empty detail column a table that does not fit borrows the room the placeholder does
// not need; the column takes its own width back (the one the user dragged it to) as soon as a page
// shows, and the layout stored while the room is lent is the columns' own. At the default size the
// collection's table elided a long name beside an empty column of 260 points.
// Rows that widen the table beside an empty detail column move the list's column from inside the
// columns' fit; the columns are fitted again to the room the list then has, so none is cut.
TEST(MainWindow, ATableWidenedByNewRowsBesideAnEmptyDetailColumnCutsNoColumn) {
  test::CollectionStoreFixture store;
  const auto set = [&store](const QString& number, const QString& theme) {
    ObjectPtr made = store.catalogSet(number);
    made->setValue(QStringLiteral("name"), QStringLiteral("Death Star"));
    made->setValue(QStringLiteral("themeName"), theme);
    store.brickSet(made);
    store.view().save();
  };
  set(QStringLiteral("10188-1"), QStringLiteral("Ultimate Collector Series"));
  WindowOver shown(store, MainWindow::kDefaultSize);
  ASSERT_TRUE(shown.exposed);
  ContentView* view = shown.window->contentView();
  ASSERT_NO_FATAL_FAILURE(showOneCopyTable(view));
  for (const QString& number : {QStringLiteral("9781837251803-1"), QStringLiteral("Pick-a-Brick-2026-1")}) {
    SCOPED_TRACE(number.toStdString());
    const int before = shownTable(view)->neededWidth();
    const int rows = shownTable(view)->table()->model()->rowCount();
    set(number, QStringLiteral("Ultimate Collector Series"));
    ASSERT_EVENTUALLY(shownTable(view)->table()->model()->rowCount() == rows + 1 &&
                      shownTable(view)->neededWidth() > before);
    const FittedColumns* fitted = shownTable(view);
    const QHeaderView* header = fitted->table()->horizontalHeader();
    ASSERT_LT(fitted->neededWidth(), ContentView::kContentWidth) << "the list has the room";
    // The splitter and the columns follow within a few turns; a slow machine takes more.
    int cut = -1;
    const bool whole = test::waitFor([&] {
      cut = -1;
      for (int section = 0; section < header->count() && cut < 0; ++section) {
        if (header->isSectionHidden(section) || fitted->columns().value(section).fixed) continue;
        if (header->sectionSize(section) < fitted->contentWidth(section)) cut = section;
      }
      return cut < 0;
    });
    EXPECT_TRUE(whole) << "column " << cut << " is cut";
  }
}

TEST(MainWindow, AnEmptyDetailColumnLendsItsRoomToTheListUntilAPageShows) {
  test::CollectionStoreFixture store;
  const ObjectID copy = longNamedCopy(store);
  WindowOver shown(store, MainWindow::kDefaultSize);
  ASSERT_TRUE(shown.exposed);
  MainWindow* window = shown.window;
  ContentView* view = window->contentView();
  QSplitter* splitter = view->splitter();
  ContentViewModel* model = view->model();
  ASSERT_NO_FATAL_FAILURE(showOneCopyTable(view));
  model->setSelectedBrickSet(copy);
  ASSERT_EVENTUALLY(view->detailPage() != nullptr);
  QTest::qWait(50);  // the splitter follows within a few turns
  // The user drags the detail column wider.
  dragHandle(splitter, 2, -80);
  const QList<int> own = splitter->sizes();
  ASSERT_GE(own[2], ContentView::kDetailMinimumWidth + 60);
  const auto stored = [&] {
    window->storeGeometry();
    return window->scene().get<QByteArray>(AppSettingsKeys::kSceneWindowColumns, {});
  };
  const QByteArray ownLayout = stored();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    model->setSelectedBrickSet(std::nullopt);
    ASSERT_EVENTUALLY(view->detailPage() == nullptr && splitter->sizes()[2] < own[2]);
    const QList<int> lent = splitter->sizes();
    EXPECT_EQ(lent[0], own[0]);
    EXPECT_GE(lent[2], view->detailPlaceholder()->minimumSizeHint().width());
    const FittedColumns* table = shownTable(view);
    const int chrome = view->contentColumn()->width() - table->table()->width();
    EXPECT_EQ(lent[1], table->neededWidth() + chrome);
    EXPECT_FALSE(table->table()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(stored().toHex().toStdString(), ownLayout.toHex().toStdString()) << "the stored layout";

    model->setSelectedBrickSet(copy);
    ASSERT_EVENTUALLY(view->detailPage() != nullptr && splitter->sizes() == own);
  }
}

// Columns the user dragged keep their widths after a restart: at each start the list took the
// room its table needs back from a detail column the user had widened. A layout stored before the
// placement was stored with it counts as not placed: the list takes its table's room, as it did.
TEST(MainWindow, ColumnsTheUserDraggedKeepTheirWidthsAfterARestart) {
  for (const bool storedBeforePlacements : {false, true}) {
    SCOPED_TRACE(storedBeforePlacements ? "a layout stored before placements were" : "the placement stored");
    test::CollectionStoreFixture store;
    const ObjectID copy = longNamedCopy(store);
    test::ShellFixture fixture;
    fixture.viewContext = &store.view();
    // The copy's page beside the table, once the list has fitted its column to the table.
    const auto showCopy = [&](MainWindow* window) {
      ContentView* view = window->contentView();
      ASSERT_NO_FATAL_FAILURE(showOneCopyTable(view));
      view->model()->setSelectedBrickSet(copy);
      ASSERT_EVENTUALLY(view->detailPage() != nullptr &&
                        view->contentColumn()->maximumWidth() < ContentView::kContentWidth);
    };
    QList<int> own;
    {
      TolvanMacApp app(fixture.services());
      app.start();
      MainWindow* window = app.mainWindows().first();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
      ASSERT_NO_FATAL_FAILURE(showCopy(window));
      // The test's screen holds the window at its least width: the user narrows the sidebar, and
      // then widens the detail column by part of what the list gained.
      QSplitter* splitter = window->contentView()->splitter();
      dragHandle(splitter, 1, -80);
      dragHandle(splitter, 2, -40);
      own = splitter->sizes();
      ASSERT_LT(own[1], window->contentView()->contentColumn()->maximumWidth()) << "the table is cut";
      ASSERT_GT(own[2], window->contentView()->detailPageMinimumWidth()) << "the detail column has room to give";
      window->storeGeometry();
      if (storedBeforePlacements)
        fixture.defaults->remove(AppSettingsKeys::kScenePrefix + window->scene().sceneID() + QLatin1Char('.') +
                                 AppSettingsKeys::kSceneWindowColumnsPlacedByUser);
    }
    TolvanMacApp app(fixture.services());
    app.start();
    MainWindow* window = app.mainWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_NO_FATAL_FAILURE(showCopy(window));
    const QList<int> sizes = window->contentView()->splitter()->sizes();
    if (storedBeforePlacements) {
      EXPECT_EQ(sizes[0], own[0]);
      EXPECT_EQ(sizes[2], window->contentView()->detailPageMinimumWidth()) << "the list took the room it needs";
    } else {
      EXPECT_EQ(sizes, own);
    }
  }
}
