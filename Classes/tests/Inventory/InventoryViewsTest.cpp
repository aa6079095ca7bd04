/*
 * Shows the inventory widgets over a fixture store and works them as a user would, with clicks,
 * keys, focus changes and menu actions, then checks what they show and what was stored. Store
 * changes, catalog lines and editor pages can arrive through the event loop, so many checks wait
 * for a condition within a time limit, while others read at once to show that a step takes effect
 * immediately. Text typed into the editor is flushed before the store is read. Layout tests ask a
 * copy row's look object where it places its pieces and compare the rectangles.
 */
#include "CatalogFixture.h"
#include "CurrencyFormatter.h"
#include "EventuallyAssertions.h"
#include "FieldNote.h"
#include "InventoryFixture.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "Model/WishlistItem.h"
#include "NotificationCenter.h"
#include "ScopedDefaultLocale.h"
#include "Services/CSVExportImportService.h"
#include "Services/MinifigSync.h"
#include "Services/OwnedCopyOperations.h"
#include "Sets/PixelCount.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventoryEditorViewModel.h"
#include "ViewModels/Inventory/InventoryRowContent.h"
#include "ViewModels/Inventory/InventorySpreadsheetModel.h"
#include "ViewModels/Inventory/InventoryTabViewModel.h"
#include "ViewModels/Inventory/TrashViewModel.h"
#include "ViewModels/Inventory/WishlistModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Inventory/CopyListPane.h"
#include "Views/Inventory/EditorFields.h"
#include "Views/Inventory/InventoryEditor.h"
#include "Views/Inventory/InventoryFilterView.h"
#include "Views/Inventory/InventoryRow.h"
#include "Views/Inventory/InventorySpreadsheetView.h"
#include "Views/Inventory/InventoryTab.h"
#include "Views/Inventory/TrashDetailView.h"
#include "Views/Inventory/TrashListView.h"
#include "Views/Inventory/WishlistListView.h"
#include "Views/Sets/SetListTable.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/WindowManager.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

using namespace pellworth;
using Kind = SidebarItem::Kind;

namespace {

class InventoryViewsTest : public testing::Test {
 protected:
  test::InventoryFixture store_;
  // The settings file lies in the store's folder, so the store has to be declared, and with it
  // initialised, before the settings.
  UserDefaults defaults_{store_.folder.filePath(QStringLiteral("defaults.json"))};
  NotificationCenter center_;
  WindowManager windows_;
  std::shared_ptr<CatalogSet> falcon_ = store_.set(QStringLiteral("75192-1"), QStringLiteral("Falcon"), 2017);

  // The environment holds plain pointers to the fixture's members, so the model returned must go
  // before the fixture does.
  std::unique_ptr<ContentViewModel> window() {
    ContentViewModel::Environment environment;
    environment.defaults = &defaults_;
    environment.viewContext = &store_.view;
    environment.notifications = &center_;
    // The lookup is made from the environment's own catalog and context, so the context has to be
    // set first.
    environment.lookup = SidebarItemLookup::make(environment.catalog, environment.viewContext);
    return std::make_unique<ContentViewModel>(SceneStorage(QStringLiteral("scene"), defaults_), environment);
  }
  // The tab is shown because visibility and layout are checked on it; at 800 wide the copies stand
  // beside the editor, which the test of narrow tabs takes as its start.
  std::unique_ptr<InventoryTab> tab(const std::shared_ptr<BrickSet>& host, bool autoOpen = false) {
    auto tab = std::make_unique<InventoryTab>(store_.view, defaults_, host->objectID(), autoOpen, nullptr, &windows_);
    tab->resize(800, 600);
    tab->show();
    return tab;
  }
  // The shared catalog, until the result goes, lists the Falcon's checklist: 4 of 3001-4, 2 of 3003-4.
  static std::shared_ptr<void> useFalconCatalog() {
    // The catalog file is held by shared pointer, so that the deleter returned below can keep it
    // for as long as the shared catalog is in use.
    auto catalogFile =
        std::make_shared<test::CatalogFixture>(test::CatalogFixture::Options{.extraRows = QStringLiteral(R"sql(
INSERT INTO sets VALUES ('75192-1', 'Falcon', 2017, 1, 6, NULL);
INSERT INTO inventories VALUES (40, 1, '75192-1');
INSERT INTO inventory_parts VALUES (40, '3001', 4, 4, 0, NULL), (40, '3003', 4, 2, 0, NULL);
)sql")});
    RebrickableCatalog::replaceShared(catalogFile->open());
    // A shared pointer made from null with a deleter still runs that deleter when its last owner
    // goes. A caller must therefore keep the result in a variable: dropped at once, it would reset
    // the shared catalog before the test used it.
    return std::shared_ptr<void>(nullptr, [catalogFile](void*) { RebrickableCatalog::resetShared(); });
  }
  // The copy's counts of the Falcon's lines, in their order.
  void count(const std::shared_ptr<BrickSet>& copy, std::initializer_list<int> owned) {
    // At most two counts fit these keys. A shorter list leaves the later line without an entry, as
    // {1} does for 3003-4.
    const QStringList keys{QStringLiteral("3001-4"), QStringLiteral("3003-4")};
    qsizetype line = 0;
    for (const int pieces : owned) store_.entry(copy, 0, pieces, false)->setLineKey(keys[line++]);
  }
  // The pane changes through the event loop, so this waits for it and returns false only when the
  // time is up.
  static bool editorShows(const InventoryTab& tab, InventoryTab::EditorPane pane) {
    return test::waitFor([&] { return tab.editorPane() == pane; }, 2000);
  }
  // Visibility is asked for because a closed box may still exist as a widget. Top-level widgets
  // come in no given order, so a test should have at most one box open when it calls this.
  static QMessageBox* openAlert() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    }
    return nullptr;
  }
};

}  // namespace

// An import runs in a context of its own; the tab of a set it adds a copy to shows the copy with
// the count.
TEST_F(InventoryViewsTest, ACopyAnImportAddsIsListedWithTheCount) {
  // Declared before the tab, so that it is destroyed after it and the shared catalog stays in
  // place as long as the tab may read it.
  const auto catalog = useFalconCatalog();
  const auto host = store_.copy(falcon_, 10);
  store_.save();
  auto view = tab(host);
  ASSERT_EQ(view->copyList()->count(), 1);
  const auto importContext = store_.persistence.newBackgroundContext();
  // The file gives one copy with a date of its own and a built state, both of which the tab can
  // learn only from what the import saved.
  const auto result = CSVExportImportService::importCSV(
      "set_number,date_added,built_status\n75192-1,2024-01-01,never_built", *importContext,
      {RebrickableCatalog::shared(), &defaults_, [] { return QDateTime::currentDateTimeUtc(); }});
  EXPECT_EQ(result.created, 1);
  const QString two = localizedFormat(QStringLiteral("detail.inventory.ownCount.%lld"), {2});
  EXPECT_TRUE(test::waitFor([&] { return view->countLabel()->text() == two; }, 5000));
  EXPECT_EQ(view->copyList()->count(), 2);
  const QString neverBuilt = displayName(BuiltStatus::neverBuilt);
  // The row may be listed before its content has been read again, so its text gets a wait of its
  // own after the count.
  EXPECT_TRUE(test::waitFor(
      [&] { return CopyListPane::lookOf(view->copyList(), 0).accessibleText().contains(neverBuilt); }, 5000))
      << "the new row, the oldest, shows what the file gave: "
      << CopyListPane::lookOf(view->copyList(), 0).accessibleText().toStdString() << " | "
      << CopyListPane::lookOf(view->copyList(), 1).accessibleText().toStdString();
}

TEST_F(InventoryViewsTest, ASetWithNoCopiesLeftShowsCountZeroThenTheSelectCopyPlaceholder) {
  const auto host = store_.copy(falcon_, 10, true);
  store_.save();
  auto view = tab(host);
  EXPECT_EQ(view->countLabel()->text(), localizedFormat(QStringLiteral("detail.inventory.ownCount.%lld"), {0}));
  // Read before any event is processed: the tab starts on the loading pane, and the wait that
  // follows lets it move on to the placeholder.
  EXPECT_EQ(view->editorPane(), InventoryTab::EditorPane::loading);
  EXPECT_TRUE(editorShows(*view, InventoryTab::EditorPane::placeholder));
  EXPECT_EQ(view->copyList()->count(), 0);

  view->addButton()->click();
  // Adding takes effect within the click, so nothing here waits: the list, the label, the editor
  // and the selection have all changed when the click returns.
  ASSERT_EQ(view->copyList()->count(), 1);
  EXPECT_EQ(view->countLabel()->text(), localizedFormat(QStringLiteral("detail.inventory.ownCount.%lld"), {1}));
  EXPECT_EQ(view->editorPane(), InventoryTab::EditorPane::editor);
  EXPECT_EQ(view->editor()->viewModel()->brickSet(), view->viewModel()->selectedID());
  EXPECT_EQ(view->copyList()->currentRow(), 0);
}

TEST_F(InventoryViewsTest, TheCopyListsRowsAndContextMenuTrashesTheSelectedCopy) {
  const auto catalog = useFalconCatalog();
  const auto first = store_.copy(falcon_, 30);
  first->setPricePaid(Decimal(20));
  count(first, {4, 2});
  const auto second = store_.copy(falcon_, 20);
  // Counts of 4 and 0 complete the first line but not the second, hence the 1 of 2 in the
  // capsule's help.
  count(second, {4, 0});
  store_.save();
  auto view = tab(first);
  ASSERT_EQ(view->copyList()->count(), 2);
  // The checklist's piece ends each row once the catalog's lines are read: the complete mark, then
  // the ratio with its help.
  ASSERT_TRUE(test::waitFor([&] { return CopyListPane::lookOf(view->copyList(), 1).trailing.size() == 1; }, 5000));
  // The second copy has no price, so a single piece at the end of its row means that its checklist
  // has arrived. The first row then has its price in front and the mark last.
  const CopyRowLook firstRow = CopyListPane::lookOf(view->copyList(), 0);
  const CopyRowLook secondRow = CopyListPane::lookOf(view->copyList(), 1);
  // Taking the first or last element of an empty list is not allowed, so the test stops here if
  // either row has no pieces.
  ASSERT_FALSE(firstRow.trailing.isEmpty() || secondRow.trailing.isEmpty());
  EXPECT_EQ(firstRow.trailing.last().kind, CopyRowPiece::Kind::completeMark);
  EXPECT_EQ(firstRow.trailing.first().text, CurrencyFormatter::format(Decimal(20), std::nullopt));
  EXPECT_EQ(secondRow.trailing.last().kind, CopyRowPiece::Kind::capsule);
  EXPECT_EQ(secondRow.trailing.last().help,
            localizedFormat(QStringLiteral("detail.inventory.partsProgress.%lld.%lld"), {1, 2}));

  EXPECT_TRUE(editorShows(*view, InventoryTab::EditorPane::editor));
  EXPECT_EQ(view->viewModel()->selectedID(), first->objectID());
  // The caller owns the menu, and the pointer deletes it at the end of the test.
  std::unique_ptr<QMenu> menu(view->contextMenuFor(first->objectID()));
  ASSERT_EQ(menu->actions().size(), 2);
  // The second action trashes the copy. One copy is still listed afterwards, but it is not
  // selected in place of the trashed one.
  menu->actions().at(1)->trigger();
  EXPECT_EQ(view->copyList()->count(), 1);
  EXPECT_FALSE(view->viewModel()->selectedID());
  EXPECT_EQ(view->editorPane(), InventoryTab::EditorPane::placeholder);
}

// A copy trashed in another window leaves this window's list with nothing highlighted and its
// editor bound to no copy, also once the list has the focus again (its window activated): no
// neighbour takes its place.
TEST_F(InventoryViewsTest, ACopyTrashedElsewhereTakesTheSelectionAndNoNeighbourTakesItsPlace) {
  const auto first = store_.copy(falcon_, 30);
  const auto second = store_.copy(falcon_, 20);
  const auto third = store_.copy(falcon_, 10);
  store_.save();
  auto view = tab(first);
  QListWidget* list = view->copyList();
  ASSERT_EQ(list->count(), 3);
  ASSERT_TRUE(editorShows(*view, InventoryTab::EditorPane::editor));
  // The list has the focus and a row chosen by a real click, so that both the current item and the
  // selection are set as a user would leave them. The click goes to the viewport, which is where
  // an item view receives the mouse.
  list->setFocus();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  ASSERT_EQ(view->viewModel()->selectedID(), second->objectID());

  // The operation works on the store directly, past this tab's view model, so the tab learns of it
  // only as it would from another window.
  ASSERT_EQ(OwnedCopyOperations::moveToTrash(*second, store_.view), std::nullopt);
  ASSERT_TRUE(test::waitFor([&] { return list->count() == 2; }, 5000));
  // The window comes back to the front: its list takes the focus again.
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  // A focus event is sent by hand because the test has no second window to switch to. An item view
  // that gets the focus without a current item may make one current itself, and that is the moment
  // when a neighbour could be selected.
  QApplication::sendEvent(list, &out);
  QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(list, &in);
  QApplication::processEvents();

  EXPECT_TRUE(list->selectedItems().isEmpty());
  const std::optional<ObjectID> selected = view->viewModel()->selectedID();
  // The selection may be empty or still name the trashed copy; only another copy's ID counts as a
  // failure. The editor is checked separately and must be bound to nothing.
  EXPECT_TRUE(!selected || *selected == second->objectID()) << "a neighbour was selected";
  EXPECT_EQ(view->editor()->viewModel()->brickSet(), std::nullopt);
  EXPECT_TRUE(editorShows(*view, InventoryTab::EditorPane::placeholder));
}

// A copy row places its end pieces against the right edge and gives its texts only the room left
// between, so a long source text never runs under the price or the capsules; the ratio capsule
// answers a tool tip with its help.
TEST_F(InventoryViewsTest, ACopyRowKeepsItsTextsClearOfItsEndPiecesAndShowsTheCapsulesHelp) {
  InventoryRowContent content;
  content.condition = OverallCondition::used;
  content.acquisitionName = QStringLiteral("Purchased");
  content.acquisitionDateText = QStringLiteral("12 May 2024");
  // The text is 29 characters repeated four times, 116 in all, which is meant to be longer than
  // the room left in the narrower rows.
  content.sourceText = QString(QStringLiteral("A shop with a very long name ")).repeated(4);
  content.pricePaid = Decimal(120);
  content.builtStatusName = QStringLiteral("Built");
  content.isDisposed = true;
  content.checklist = {3, 7};
  const CopyRowLook look = inventoryRowLook(content);
  ASSERT_EQ(look.trailing.size(), 4);  // price, built, disposed, ratio

  for (const int width : {320, 500, 1200}) {
    // The row starts at 10 rather than 0, so a placement that forgot the row's own top would fall
    // outside it.
    const QRect row(0, 10, width, look.sizeHint().height());
    // Uniting an empty rectangle with a box gives that box, so this grows into the area that
    // covers all the end pieces.
    QRect ends;
    QList<QRect> texts;
    for (const auto& [piece, box] : look.place(row)) {
      // Placed pieces are pointers into the look's own lists, so the address tells whether a piece
      // belongs to the end of the row. This holds only while the look is alive and unchanged.
      const bool end = piece >= look.trailing.data() && piece < look.trailing.data() + look.trailing.size();
      if (end)
        ends |= box;
      else if (piece->kind == CopyRowPiece::Kind::text)
        texts.append(box);
      EXPECT_GE(box.top(), row.top()) << width;
      EXPECT_LE(box.bottom(), row.bottom()) << width;
    }
    // QRect's right edge is the last pixel inside it: a row 320 wide from 0 ends at 319, so the
    // end pieces must end at 313.
    EXPECT_EQ(ends.right(), row.right() - 6) << width;
    for (const QRect& text : texts) EXPECT_LT(text.right(), ends.left()) << width;
  }

  QListWidget list;
  list.setItemDelegate(new CopyRowDelegate(&list));
  CopyListPane::addRow(&list, store_.copy(falcon_, 1)->objectID(), look);
  // The extra 40 leaves room for the list's frame, so the row can have the full width its look
  // asks for.
  list.resize(look.sizeHint().width() + 40, 200);
  list.show();
  QCoreApplication::processEvents();
  // Starts invalid, so the check after the loop fails if no piece of the row has a help text.
  QRect ratio;
  for (const auto& [piece, box] : look.place(list.visualItemRect(list.item(0)))) {
    if (!piece->help.isEmpty()) ratio = box;
  }
  ASSERT_TRUE(ratio.isValid());
  // A tool tip request carries its place twice, in the receiving widget's coordinates and on the
  // screen. It goes to the viewport, from which the view hands it to the delegate of the row.
  QHelpEvent help(QEvent::ToolTip, ratio.center(), list.viewport()->mapToGlobal(ratio.center()));
  QCoreApplication::sendEvent(list.viewport(), &help);
  EXPECT_EQ(QToolTip::text(), localizedFormat(QStringLiteral("detail.inventory.partsProgress.%lld.%lld"), {3, 7}));
  // The tip belongs to the application and not to this list, so it is hidden to keep it out of
  // later tests.
  QToolTip::hideText();
}

// Copy rows fit the list's width however narrow it is made and however long their texts run (a
// locale's longer words, an amount of a hundred billion): the list never scrolls sideways, every
// piece of a row's end keeps a place inside the row, none over another, and a price too wide for
// its place ends with an ellipsis rather than being cut mid-figure.
TEST_F(InventoryViewsTest, CopyRowsFitTheListsWidth) {
  // Stays in force until the test ends; it is declared before the tab so that the rows are made
  // and destroyed under the German locale.
  const test::ScopedDefaultLocale german{QLocale(QLocale::German, QLocale::Germany)};
  const auto kept = store_.copy(falcon_, 30);
  const auto sold = store_.copy(falcon_, 20);
  for (const auto& copy : {kept, sold}) {
    copy->setAcquisitionType(AcquisitionType::purchased);
    copy->setAcquisitionDate(store_.clock);
    copy->setBuiltStatus(rawValue(BuiltStatus::partiallyBuilt));
    copy->setPriceCurrency(QStringLiteral("EUR"));
  }
  kept->setPricePaid(*Decimal::fromString(u"1234.5"));
  sold->setPricePaid(*Decimal::fromString(u"99999999999"));
  sold->setIsDisposed(true);
  store_.save();
  auto view = tab(kept);
  QListWidget* list = view->copyList();
  ASSERT_EQ(list->count(), 2);
  // The list's own minimum comes first, as the narrowest width the splitter can give it.
  for (const int width : {list->minimumWidth(), 260, 330, 420}) {
    auto* split = qobject_cast<QSplitter*>(list->parentWidget());
    split->setSizes({width, 800});
    // The tab is made 500 wider than the list, so that the editor has room beside it and the width
    // asked for can be granted.
    view->resize(width + 500, 600);
    QCoreApplication::processEvents();
    // The trace shows the width the list really got, which the splitter may have set differently
    // from the one asked for.
    SCOPED_TRACE(list->width());
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";
    for (int row = 0; row < list->count(); ++row) {
      const QRect rowBox = list->visualItemRect(list->item(row));
      EXPECT_LE(rowBox.right(), list->viewport()->width() - 1) << row;
      const CopyRowLook look = CopyListPane::lookOf(list, row);
      QList<QRect> ends;
      for (const auto& [piece, box] : look.place(rowBox)) {
        if (piece < look.trailing.data() || piece >= look.trailing.data() + look.trailing.size()) continue;
        // The least a piece may shrink to is one ellipsis in its own font with its padding on both
        // sides; anything narrower would have to cut through a character.
        const int ellipsis = QFontMetrics(piece->font).horizontalAdvance(QChar(0x2026));
        EXPECT_GE(box.left(), rowBox.left()) << row;
        EXPECT_LE(box.right(), rowBox.right()) << row;
        EXPECT_GE(box.width(), ellipsis + 2 * piece->padding) << row << " " << piece->text.toStdString();
        // Each box is compared with the ones placed before it, which covers every pair once.
        for (const QRect& other : ends) EXPECT_FALSE(box.intersects(other)) << row;
        ends.append(box);
      }
      // Row 0 is the kept copy, the older of the two. Neither copy has checklist entries, so no
      // ratio is added to the pieces.
      EXPECT_EQ(ends.size(), row == 0 ? 2 : 3) << "price, built state, and the sold copy's disposal";
    }
  }
}

// A field narrower than the text it is given shows the text's start (a long source read
// "ectibles, Main Street Market Hall"); the field being typed in keeps its cursor at the end. The
// editor fills its fields before they have their width, and the user tabs through them.
TEST(EditorFields, AFieldShowsTheStartOfALongTextUnlessItIsBeingTyped) {
  const QString text = QStringLiteral("Brick & Mortar Collectibles, Main Street Market Hall");
  // The four ways differ in when the text comes: after the window is shown, before the field has
  // its final width, by typing, or ahead of a visit with the Tab key.
  enum class Way { givenShown, givenBeforeItsWidth, typedThenTabbedAway, tabbedThrough };
  for (const Way way : {Way::givenShown, Way::givenBeforeItsWidth, Way::typedThenTabbedAway, Way::tabbedThrough}) {
    SCOPED_TRACE(int(way));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit* field = EditorFields::textField({});
    // A second field is needed to hold the focus, since the field under test behaves differently
    // while it has it.
    auto* other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    // Laid out wide enough for the whole text while hidden, as a page not yet shown is.
    window.resize(way == Way::givenBeforeItsWidth ? 900 : 120, 80);
    layout->activate();
    if (way == Way::givenBeforeItsWidth) EditorFields::showText(field, text);
    window.resize(120, 80);
    window.show();
    // A widget reports that it has the focus only in the active window, so the window is activated
    // before the focus is set.
    QApplication::setActiveWindow(&window);
    other->setFocus();
    if (way == Way::givenShown) EditorFields::showText(field, text);
    if (way == Way::typedThenTabbedAway || way == Way::tabbedThrough) {
      if (way == Way::tabbedThrough) EditorFields::showText(field, text);
      // A line edit entered with the Tab key selects its whole text, which puts the cursor at the
      // end even though nothing is typed.
      field->setFocus(Qt::TabFocusReason);
      if (way == Way::typedThenTabbedAway) QTest::keyClicks(field, text);
      EXPECT_EQ(field->cursorPosition(), text.size());  // while typed in, the end
      QTest::keyClick(field, Qt::Key_Tab);
      ASSERT_TRUE(other->hasFocus());
    }
    // A return to the start may be queued rather than done at once, so events are run before the
    // cursor is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), text);
    EXPECT_EQ(field->cursorPosition(), 0);
    // The start is what shows: the cursor stands at the field's left edge.
    EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->width() / 4);
  }
  // A text given to the field being typed in leaves its cursor where the typing is.
  QWidget window;
  auto* field = EditorFields::textField({});
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(field);
  window.resize(120, 80);
  window.show();
  QApplication::setActiveWindow(&window);
  field->setFocus();
  // The field has the focus here, unlike the cases above where a text was given while the other
  // field had it, so the cursor stays after the last character.
  EditorFields::showText(field, text);
  EXPECT_EQ(field->cursorPosition(), text.size());
}

// Where the detail column is as wide as a 1400-point window leaves it, a copy row shows its
// condition, price, date and how it was acquired whole: the list beside the editor was too narrow
// for them and cut the date and the source to ellipses. The list takes its widest row's width, or
// stacks above the editor where the two have not that room side by side.
TEST_F(InventoryViewsTest, CopyRowsShowTheirTextsWholeAtTheDefaultSize) {
  const auto copy = store_.copy(falcon_, 30);
  copy->setAcquisitionType(AcquisitionType::purchased);
  copy->setAcquisitionDate(store_.clock);
  copy->setAcquisitionSource(QStringLiteral("Brick & Mortar Collectibles, Main Street"));
  copy->setPricePaid(*Decimal::fromString(u"1299.99"));
  copy->setPriceCurrency(QStringLiteral("USD"));
  copy->setBuiltStatus(rawValue(BuiltStatus::built));
  store_.save();
  auto view = tab(copy);
  QListWidget* list = view->copyList();
  ASSERT_EQ(list->count(), 1);
  // The test asks only that the texts are whole at each width, not which way the list and editor
  // are arranged to get there.
  for (const int width : {560, 700, 900}) {
    SCOPED_TRACE(width);
    view->resize(width, 600);
    QCoreApplication::processEvents();
    const QRect rowBox = list->visualItemRect(list->item(0));
    const CopyRowLook look = CopyListPane::lookOf(list, 0);
    for (const auto& [piece, box] : look.place(rowBox)) {
      if (piece->kind != CopyRowPiece::Kind::text && piece->kind != CopyRowPiece::Kind::capsule) continue;
      // The piece's own size is the room its whole text needs, so a narrower box would mean that
      // the text is shortened.
      EXPECT_GE(box.width(), piece->size.width()) << piece->text.toStdString();
    }
  }
}

// A tab too narrow for the copies beside the editor stacks them above it, and the editor's fields
// go under their labels and shrink to the width they get: none reaches past the editor's edge and
// no horizontal scroll bar shows; a wide tab keeps them side by side.
TEST_F(InventoryViewsTest, ANarrowTabStacksTheCopiesAboveAnEditorThatFitsItsWidth) {
  // A purchased and disposed copy brings up the rows that depend on those states, so the narrow
  // layout is checked with more of the editor's fields in use.
  const auto host = store_.copy(falcon_, 30);
  host->setAcquisitionType(QStringLiteral("purchased"));
  host->setIsDisposed(true);
  store_.save();
  auto view = tab(host);
  ASSERT_TRUE(editorShows(*view, InventoryTab::EditorPane::editor));
  auto* split = qobject_cast<QSplitter*>(view->copyList()->parentWidget());
  ASSERT_NE(split, nullptr);
  // Checked before the tab is narrowed, so the later vertical state is known to be a change.
  EXPECT_EQ(split->orientation(), Qt::Horizontal);

  for (const int width : {260, 330}) {
    view->resize(width, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(split->orientation(), Qt::Vertical) << width;
    EXPECT_FALSE(view->editor()->horizontalScrollBar()->isVisible()) << width;
    QWidget* page = view->editor()->viewport();
    int fields = 0;
    for (QWidget* field : view->editor()->widget()->findChildren<QWidget*>()) {
      // Asks whether a field would be visible within the tab, so fields scrolled out of view are
      // measured too, while rows hidden by the copy's state are left out.
      if (!field->isVisibleTo(view.get()) || !(qobject_cast<QComboBox*>(field) || qobject_cast<QLineEdit*>(field) ||
                                               qobject_cast<QDateEdit*>(field) || qobject_cast<QLabel*>(field)))
        continue;
      // Combo boxes and date edits can contain a line edit of their own. The outer widget is
      // measured already, and the inner one would only be counted twice.
      if (qobject_cast<QComboBox*>(field->parentWidget()) || qobject_cast<QDateEdit*>(field->parentWidget())) continue;
      // The position is translated into the viewport's coordinates, where 0 and the width less 1
      // are the first and last visible columns.
      const QRect rect(field->mapTo(page, QPoint()), field->size());
      EXPECT_GE(rect.left(), 0) << width << " " << field->accessibleName().toStdString();
      EXPECT_LE(rect.right(), page->width() - 1) << width << " " << field->accessibleName().toStdString();
      ++fields;
    }
    // Guards against a loop that passes because it matched no fields at all.
    EXPECT_GT(fields, 10);
  }
  view->resize(900, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(split->orientation(), Qt::Horizontal);
}

TEST_F(InventoryViewsTest, AutoOpenOpensThePartlyCountedCopysChecklistWindowByItsObjectURL) {
  // Held while the tab exists, because the choice of the copy rests on the shared catalog's lines:
  // 4 and 2 are all 6 pieces, a single 1 is one piece of 6.
  const auto catalog = useFalconCatalog();
  const auto done = store_.copy(falcon_, 30);
  count(done, {4, 2});
  const auto half = store_.copy(falcon_, 20);
  count(half, {1});
  store_.save();
  auto view = tab(done, true);
  // The window is looked up by the copy's object ID as text, so it is enough to find one under
  // that key to know which copy was opened.
  EXPECT_TRUE(test::waitFor(
      [&] { return windows_.window(WindowGroup::kPartsChecklist, half->objectID().uriText()) != nullptr; }, 5000));
  EXPECT_EQ(windows_.windows(WindowGroup::kPartsChecklist).size(), 1);
  // Hiding and showing the tab runs its show handling again, which must not open a second window.
  view->hide();
  view->show();
  EXPECT_EQ(windows_.windows(WindowGroup::kPartsChecklist).size(), 1);
  // The windows are deleted here, before the tab and the fixture they were opened from are
  // destroyed.
  for (QWidget* open : windows_.windows(WindowGroup::kPartsChecklist)) delete open;
}

TEST_F(InventoryViewsTest, TheEditorHidesRowsByStateAndRefusesTextThatIsNoPrice) {
  const auto copy = store_.copy(falcon_);
  store_.save();
  InventoryEditor editor(store_.view, defaults_);
  editor.show();
  editor.setBrickSet(copy->objectID());
  // A new copy says neither how it was acquired nor that it was disposed of, so the rows for both
  // start hidden.
  EXPECT_FALSE(editor.isRowShown(editor.pricePaidField()));
  EXPECT_FALSE(editor.isRowShown(editor.sourceField()));
  EXPECT_FALSE(editor.isRowShown(editor.disposalPicker()));

  editor.acquisitionPicker()->setCurrentIndex(editor.acquisitionPicker()->findData(QStringLiteral("purchased")));
  // Setting the index from code does not emit activated, which Qt keeps for a choice by the user,
  // so the test emits it to have the choice taken up.
  emit editor.acquisitionPicker()->activated(editor.acquisitionPicker()->currentIndex());
  EXPECT_TRUE(editor.isRowShown(editor.pricePaidField()));
  EXPECT_TRUE(editor.isRowShown(editor.sourceField()));

  QTest::keyClicks(editor.pricePaidField(), QStringLiteral("1a2.5x0."));
  EXPECT_EQ(editor.pricePaidField()->text(), QStringLiteral("1a2.5x0.")) << "every key stays as typed";
  EXPECT_FALSE(FieldNote::shown(editor.pricePaidField()).isEmpty()) << "the field says it is no price";
  // The Return key ends the entry. Until then the field keeps what was typed and only notes that
  // it is no price; nothing such as 12.5 is picked out of it.
  QTest::keyClick(editor.pricePaidField(), Qt::Key_Return);
  EXPECT_EQ(editor.pricePaidField()->text(), QString()) << "refused whole: no part of it is kept";
  // Flushing saves pending edits now, so the store can be read in the next line without waiting.
  editor.viewModel()->flush();
  EXPECT_FALSE(store_.stored(copy->objectID())->pricePaid());
  QTest::keyClicks(editor.pricePaidField(), QStringLiteral("12.50"));
  editor.viewModel()->flush();
  EXPECT_EQ(store_.stored(copy->objectID())->pricePaid(), Decimal::fromString(u"12.5"));
  EXPECT_EQ(store_.stored(copy->objectID())->acquisitionType(), QStringLiteral("purchased"));

  editor.disposedSwitch()->click();
  EXPECT_TRUE(editor.isRowShown(editor.disposalPicker()));
  EXPECT_TRUE(editor.isRowShown(editor.salePriceField())) << "sold is the first disposal type";
  // The entry is found by its stored value and not by its label, so the test does not depend on
  // the language.
  editor.disposalPicker()->setCurrentIndex(editor.disposalPicker()->findData(QStringLiteral("lost")));
  emit editor.disposalPicker()->activated(editor.disposalPicker()->currentIndex());
  EXPECT_FALSE(editor.isRowShown(editor.salePriceField()));
}

// A field that holds a value is shown though the state would hide its row (a file brings prices
// without saying how the copy was acquired); the others stay hidden.
TEST_F(InventoryViewsTest, TheEditorShowsEveryRowThatHoldsAValue) {
  using Field = std::function<QWidget*(const InventoryEditor&)>;
  struct Case {
    const char* what;
    std::function<void(BrickSet&)> store;
    Field field;
  };
  // Each case sets one value and leaves the acquisition type and disposed switch alone, so only
  // the value can be what brings the row up.
  const QList<Case> cases{
      {"price paid", [](BrickSet& c) { c.setPricePaid(Decimal(12)); },
       [](const InventoryEditor& e) { return e.pricePaidField(); }},
      {"source", [](BrickSet& c) { c.setAcquisitionSource(QStringLiteral("Fair")); },
       [](const InventoryEditor& e) { return e.sourceField(); }},
      {"acquisition date", [](BrickSet& c) { c.setAcquisitionDate(QDateTime(QDate(2020, 5, 1), QTime(12, 0))); },
       [](const InventoryEditor& e) { return e.acquisitionDateField(); }},
      {"sale price", [](BrickSet& c) { c.setDisposalPrice(Decimal(30)); },
       [](const InventoryEditor& e) { return e.salePriceField(); }},
      {"disposal notes", [](BrickSet& c) { c.setDisposalNotes(QStringLiteral("gone")); },
       [](const InventoryEditor& e) { return e.disposalNotesField(); }},
      {"disposal type", [](BrickSet& c) { c.setDisposalType(QStringLiteral("lost")); },
       [](const InventoryEditor& e) { return e.disposalPicker(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case keeps the values of earlier cases from showing rows in this one.
    const auto copy = store_.copy(falcon_);
    c.store(*copy);
    store_.save();
    InventoryEditor editor(store_.view, defaults_);
    editor.show();
    editor.setBrickSet(copy->objectID());
    EXPECT_TRUE(editor.isRowShown(c.field(editor)));
    for (const Case& other : cases) {
      // This compares pointers, not texts, which is enough because both come from the same list.
      // The five other rows are then checked to be hidden.
      if (other.what == c.what) continue;
      EXPECT_FALSE(editor.isRowShown(other.field(editor))) << other.what;
    }
  }
}

// A German amount typed with its grouping point keeps its magnitude (the comma is no longer
// refused after the point, which stored 1.2345).
TEST_F(InventoryViewsTest, TheEditorReadsAPriceWithTheLocalesGroupingAndDecimalSigns) {
  // Optional so that the locale can be ended in the middle of the test.
  std::optional<test::ScopedDefaultLocale> german(std::in_place, QLocale(QLocale::German, QLocale::Germany));
  const auto copy = store_.copy(falcon_);
  copy->setAcquisitionType(AcquisitionType::purchased);
  store_.save();
  {
    InventoryEditor editor(store_.view, defaults_);
    editor.setBrickSet(copy->objectID());
    // In German the point groups thousands and the comma starts the decimals, so this is one
    // thousand two hundred thirty-four and a half.
    QTest::keyClicks(editor.pricePaidField(), QStringLiteral("1.234,50"));
    EXPECT_EQ(editor.pricePaidField()->text(), QStringLiteral("1.234,50"));
    // The block ends after this, so the editor is destroyed while the locale it was made under
    // still applies.
    editor.viewModel()->flush();
  }
  german.reset();
  EXPECT_EQ(store_.stored(copy->objectID())->pricePaid(), Decimal::fromString(u"1234.5"));
}

TEST_F(InventoryViewsTest, AFailedEditorSaveIsShownAndTheFieldShowsTheStoredTextAgain) {
  const auto copy = store_.copy(falcon_);
  store_.save();
  QWidget host;
  // The editor is a child of the host and is deleted with it.
  auto* editor = new InventoryEditor(store_.view, defaults_, &host);
  host.show();
  editor->setBrickSet(copy->objectID());
  // Writes are refused only after the copy has been saved, otherwise there would be nothing for
  // the editor to show.
  store_.refuseWrites(BrickSet::entityName());
  QTest::keyClicks(editor->referenceField(), QStringLiteral("R-7"));
  editor->viewModel()->flush();
  // The flush returns with the alert still open, so the alert does not block and the field beside
  // it can be checked while it shows.
  QMessageBox* alert = openAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->text(), localized(QStringLiteral("detail.inventory.saveFailed.title")));
  EXPECT_TRUE(editor->referenceField()->text().isEmpty()) << "put back beside the alert";
  // An alert left open would be found by the next search for one.
  alert->close();
}

TEST_F(InventoryViewsTest, TrashListEmptiesWithItsCountedConfirmation) {
  auto model = window();
  TrashListView view(*model);
  view.show();
  EXPECT_TRUE(view.isShowingEmptyState());
  EXPECT_EQ(view.confirmEmptyTrash(), nullptr) << "nothing to empty";

  QList<std::shared_ptr<BrickSet>> trashed;
  for (int i = 0; i < 3; ++i) trashed.append(store_.copy(falcon_, i, true));
  store_.save();
  // The list follows the store through the event loop, so the rows just saved are awaited before
  // one of them is chosen.
  ASSERT_EVENTUALLY(!view.isShowingEmptyState());
  view.list()->setCurrentIndex(view.list()->model()->index(1, 0));
  ASSERT_TRUE(model->selectedBrickSet());

  // Confirming only builds the question. Its button names the number of copies, here 3, and the
  // store is unchanged until the trash is really emptied.
  QMessageBox* confirm = view.confirmEmptyTrash();
  ASSERT_NE(confirm, nullptr);
  const QStringList buttons = [&] {
    QStringList texts;
    for (QAbstractButton* button : confirm->buttons()) texts.append(button->text());
    return texts;
  }();
  EXPECT_TRUE(buttons.contains(localizedFormat(QStringLiteral("trash.empty.deleteCount %lld"), {3})));
  confirm->reject();
  EXPECT_EQ(store_.storedCount(BrickSet::entityName()), 3) << "cancelling deletes nothing";

  view.emptyTrash();
  // Emptying runs on after the call returns, so the store is counted only once the view model says
  // that it has finished.
  ASSERT_TRUE(test::waitFor([&] { return !view.viewModel()->isEmptying(); }, 5000));
  EXPECT_EQ(store_.storedCount(BrickSet::entityName()), 0);
  // The copy chosen earlier no longer exists, so the window's selection has to go with it.
  EXPECT_FALSE(model->selectedBrickSet());
  EXPECT_TRUE(view.isShowingEmptyState());
}

// The detail column shows what the trash list selects: a copy of a set or a minifigure chosen in
// the trash and restored leaves the window's selection with its row, and the placeholder shows.
TEST_F(InventoryViewsTest, ARestoredCopyLeavesTheTrashsSelection) {
  struct Case {
    const char* what;
    bool figure;
  };
  for (const Case& c : {Case{"a copy of a set", false}, Case{"a loose minifigure", true}}) {
    SCOPED_TRACE(c.what);
    auto model = window();
    // The detail place depends on the sidebar's item as well as the selection, so the trash has to
    // be chosen first.
    model->sidebarVM()->setSelectedItem(SidebarItem(SidebarItem::Kind::trash));
    ObjectID trashed;
    if (c.figure) {
      trashed = store_.looseFigure(QStringLiteral("fig-000001"), true)->objectID();
    } else {
      trashed = store_.copy(falcon_, 0, true)->objectID();
    }
    store_.save();
    TrashListView view(*model);
    view.show();
    ASSERT_EVENTUALLY(view.viewModel()->row(trashed) >= 0);
    // The row is looked up by the object's ID, as a set's copy and a figure need not be listed at
    // the same place.
    view.list()->setCurrentIndex(view.list()->model()->index(view.viewModel()->row(trashed), 0));
    ASSERT_EQ(detailPlaceFor(model->sidebarVM()->selectedItem(), model->detailSelections()), DetailPlace::trashDetail);
    // Copies and minifigures have separate selections in the window, and choosing a row must fill
    // the one that matches its kind.
    EXPECT_EQ(c.figure ? model->selectedTrashedMinifig() : model->selectedBrickSet(), trashed);

    // The page is made on its own, outside the window, so the window can learn of the restoration
    // only through the store.
    TrashDetailView page(store_.view, trashed);
    page.restoreButton()->click();
    ASSERT_EVENTUALLY(detailPlaceFor(model->sidebarVM()->selectedItem(), model->detailSelections()) ==
                      DetailPlace::trashPlaceholder);
  }
}

TEST_F(InventoryViewsTest, TrashDetailRestoresAndDeletes) {
  const auto copy = store_.copy(falcon_, 0, true);
  const auto other = store_.copy(falcon_, 0, true);
  store_.save();
  TrashDetailView page(store_.view, copy->objectID());
  page.restoreButton()->click();
  EXPECT_FALSE(store_.stored(copy->objectID())->isTrashed());
  EXPECT_FALSE(page.deleteButton()->isEnabled()) << "a restored copy is not deleted from its stale page";
  // Clicking a disabled button does nothing, so the copy is still stored afterwards.
  page.deleteButton()->click();
  EXPECT_NE(store_.stored(copy->objectID()), nullptr);
  TrashDetailView otherPage(store_.view, other->objectID());
  // This page's copy is still trashed, so its button works, and deleting removes the copy from the
  // store altogether.
  otherPage.deleteButton()->click();
  EXPECT_EQ(store_.stored(other->objectID()), nullptr);
}

// The list said "Trashed 13 sec. ago" while the page beside it said "12 sec. ago": both tell the
// time from one clock, and tell it again together as the clock moves on.
TEST_F(InventoryViewsTest, TheTrashListAndItsPageTellTheSameTime) {
  auto model = window();
  const auto copy = store_.copy(falcon_, 0, true);
  // An age of ten and a half seconds gives a text counted in seconds, which changes soon enough
  // for the waits below.
  copy->setTrashedDate(QDateTime::currentDateTime().addMSecs(-10500));
  store_.save();
  TrashListView list(*model);
  list.show();
  ASSERT_EVENTUALLY(!list.isShowingEmptyState());
  const QModelIndex row = list.list()->model()->index(0, 0);
  const auto listed = [&] { return row.data(TrashListModel::TrashedTextRole).toString(); };
  TrashDetailView page(store_.view, copy->objectID());
  page.show();
  // Filling the text with an empty time leaves its fixed beginning, by which the label is found on
  // the page whatever the time says.
  const QString prefix = localizedFormat(QStringLiteral("trash.trashedDate.%@"), {QString()});
  const auto shown = [&] {
    for (const QLabel* label : page.findChildren<QLabel*>())
      if (label->text().startsWith(prefix)) return label->text();
    return QString();
  };
  // A missing label gives an empty text, so this stops the test before two empty texts could be
  // taken as equal.
  ASSERT_FALSE(shown().isEmpty());
  EXPECT_EQ(shown(), listed());
  // Twice the list's text moves on a second; each time the page says the same.
  for (int turn = 0; turn < 2; ++turn) {
    const QString before = listed();
    // Only the list's text is awaited. The page is read right after it, so a page that kept its
    // own time would still show the old second.
    ASSERT_TRUE(test::waitFor([&] { return listed() != before; }, 5000)) << before.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), listed());
  }
}

TEST_F(InventoryViewsTest, WishlistSwitchesWithTheSetListsAndRemovesFromItsMenu) {
  auto model = window();
  WishlistListView view(*model);
  view.show();
  EXPECT_TRUE(view.isShowingEmptyState());
  auto item = store_.view.insert<WishlistItem>();
  item->setSetNumber(QStringLiteral("10294-1"));
  item->setSetName(QStringLiteral("Titanic"));
  store_.save();
  ASSERT_EVENTUALLY(!view.isShowingEmptyState());

  // The buttons change the view mode of the set lists' own model, so the wishlist shares one
  // setting with them.
  view.gridButton()->click();
  EXPECT_TRUE(model->listVM()->isGridView());
  view.listButton()->click();
  EXPECT_FALSE(model->listVM()->isGridView());
  // Choosing a row selects a catalog set rather than an owned copy, since a wished set has no copy
  // to show.
  view.table()->selectRow(0);
  ASSERT_TRUE(model->selectedCatalogSet());
  EXPECT_EQ(model->selectedCatalogSet()->name, QStringLiteral("Titanic"));

  std::unique_ptr<QMenu> menu(view.contextMenuFor(QStringLiteral("10294-1")));
  // The first action removes the set from the wishlist. The selection and the list are checked at
  // once, so both follow within the trigger.
  menu->actions().first()->trigger();
  EXPECT_FALSE(model->selectedCatalogSet()) << "the page of a removed set closes";
  EXPECT_TRUE(view.isShowingEmptyState());
}

TEST_F(InventoryViewsTest, SpreadsheetFooterAndDateBar) {
  const auto paid = store_.copy(falcon_);
  paid->setPricePaid(Decimal(10));
  paid->setPriceCurrency(QStringLiteral("EUR"));
  paid->setAcquisitionDate(QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
  // This copy gets no acquisition date, which matters below: a start date leaves it in.
  const auto sold = store_.copy(falcon_);
  sold->setIsDisposed(true);
  sold->setDisposalPrice(Decimal(15));
  store_.save();
  InventorySpreadsheetView view(store_.view, defaults_);
  view.show();
  // The rows are loaded after the view is made, so the footer can be read only once loading has
  // ended.
  ASSERT_TRUE(test::waitFor([&] { return !view.model()->isLoading(); }, 5000));
  EXPECT_EQ(view.itemCountLabel()->text(), localizedFormat(QStringLiteral("inventory.itemCount.%lld"), {2}));
  EXPECT_TRUE(view.inStockLabel()->isVisible());
  EXPECT_TRUE(view.disposedLabel()->isVisible());
  EXPECT_TRUE(view.totalPaidLabel()->isVisible());
  EXPECT_TRUE(view.totalSoldLabel()->isVisible());

  view.dateFilterButton()->click();
  ASSERT_TRUE(view.dateBar()->isVisible());
  EXPECT_EQ(view.layout()->indexOf(view.dateBar()) + 1, view.layout()->indexOf(view.table())) << "above the table";
  // The box switches the start date on, and only then does the date count.
  view.fromPicker()->checkBox()->click();
  view.fromPicker()->picker()->setDate(QDate(2021, 1, 1));
  // A date set from code does not emit this signal, which Qt keeps for the user's own changes, so
  // the test emits it.
  emit view.fromPicker()->picker()->userDateChanged(QDate(2021, 1, 1));
  EXPECT_EQ(view.model()->rowCount(), 1) << "the copy acquired in 2020 is left out";
  // Closing the bar also clears its box, so opening it again does not bring an old limit back.
  view.dateFilterButton()->click();
  EXPECT_FALSE(view.dateBar()->isVisible());
  EXPECT_EQ(view.model()->rowCount(), 2) << "a hidden bar never filters";
  EXPECT_FALSE(view.fromPicker()->checkBox()->isChecked());

  // With no rows left, the footer still shows the count of 0 but hides the figures that would have
  // nothing to sum up.
  view.searchField()->setText(QStringLiteral("nothing like it"));
  EXPECT_EQ(view.itemCountLabel()->text(), localizedFormat(QStringLiteral("inventory.itemCount.%lld"), {0}));
  EXPECT_FALSE(view.inStockLabel()->isVisible());
  EXPECT_FALSE(view.totalPaidLabel()->isVisible());
}

TEST_F(InventoryViewsTest, FilterListStoresTheStatusAndClearingStoresAll) {
  // A stored status that matches no row selects none, instead of falling back to the first one.
  defaults_.set(AppSettingsKeys::kInventoryStatusFilter, QStringLiteral("bogus"));
  InventoryFilterView view(defaults_);
  EXPECT_TRUE(view.list()->selectedItems().isEmpty());
  view.list()->item(1)->setSelected(true);
  EXPECT_EQ(defaults_.get<QString>(AppSettingsKeys::kInventoryStatusFilter), InventoryStatus::kInStock);
  // No selection is stored as the status for all copies, so clearing the list overwrites the
  // earlier choice.
  view.list()->clearSelection();
  EXPECT_EQ(defaults_.get<QString>(AppSettingsKeys::kInventoryStatusFilter), InventoryStatus::kAll);
}

TEST(InventoryPlaces, TheShellShowsTheTrashWishlistAndInventoryViews) {
  test::InventoryFixture store;
  test::ShellFixture fixture;
  // The context is set before the services are taken from the fixture, so that the app works on
  // the store holding the trashed copy.
  fixture.viewContext = &store.view;
  const auto copy = store.copy(store.set(QStringLiteral("6000-1")), 0, true);
  store.save();
  TolvanMacApp app(fixture.services());
  app.start();
  ASSERT_EQ(app.mainWindows().size(), 1);
  ContentView* content = app.mainWindows().first()->contentView();
  ContentViewModel* model = content->model();

  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::trash));
  // The cast gives null for a widget of another class, so these checks tell which view fills each
  // place and not only that one is there.
  EXPECT_NE(qobject_cast<TrashListView*>(content->contentPlaceWidget(ContentPlace::trashList)), nullptr);
  // The trash shows its detail page only for a chosen copy, so the selection is made after the
  // sidebar has switched.
  model->setSelectedBrickSet(copy->objectID());
  EXPECT_NE(qobject_cast<TrashDetailView*>(content->detailPage()), nullptr);

  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::wishlist));
  EXPECT_NE(qobject_cast<WishlistListView*>(content->contentPlaceWidget(ContentPlace::wishlist)), nullptr);

  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::inventory));
  EXPECT_NE(qobject_cast<InventoryFilterView*>(content->contentPlaceWidget(ContentPlace::inventoryFilters)), nullptr);
  // The inventory has its spreadsheet as the detail page without a copy being chosen after the
  // switch.
  EXPECT_NE(qobject_cast<InventorySpreadsheetView*>(content->detailPage()), nullptr);
}

// A copy editor's section is framed as the style frames a group box: at every size, in each style,
// with a title and without, the second paint as the first.
TEST(EditorSections, LookAsTheStyleDrawsAGroupBox) {
  const auto image = [](QWidget& box) {
    QImage picture(box.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // With no render flags neither the window background nor the children are painted, so the
    // picture holds only the frame and title that the box draws itself.
    box.render(&picture, QPoint(), QRegion(), {});
    return picture;
  };
  for (const QString& name : QStyleFactory::keys()) {
    const std::unique_ptr<QStyle> style(QStyleFactory::create(name));
    // A null key makes a section without a title, a case styles draw differently from a titled
    // one.
    for (const char* key : {"detail.inventory.acquisition", static_cast<const char*>(nullptr)}) {
      for (const QSize size : {QSize(372, 148), QSize(520, 300), QSize(372, 56), QSize(90, 70)}) {
        // Each on its own, so that no column lays them out.
        QVBoxLayout column;
        // The section function returns something inside the group box, so the box is reached
        // through its parent widget and then owned by the pointer.
        std::unique_ptr<QGroupBox> section(
            qobject_cast<QGroupBox*>(EditorFields::section(&column, key)->parentWidget()));
        ASSERT_NE(section, nullptr);
        column.removeWidget(section.get());
        QGroupBox plain(section->title());
        for (QGroupBox* box : {section.get(), &plain}) {
          // Setting a style does not pass its ownership on, so the style is declared in the outer
          // loop and outlives both boxes.
          box->setStyle(style.get());
          box->resize(size);
        }
        const QImage expected = image(plain);
        // The same section is painted twice against one expected picture, so anything it keeps
        // from the first paint must not change the second.
        for (int round = 0; round < 2; ++round) {
          EXPECT_EQ(test::differingPixels(image(*section), expected, 0), 0)
              << qPrintable(name) << (key ? " titled" : " untitled") << " sized " << size.width() << " x "
              << size.height() << ", round " << round;
        }
      }
    }
  }
}
