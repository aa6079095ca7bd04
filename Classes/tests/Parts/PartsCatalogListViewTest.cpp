/*
 * Drives a PartsCatalogListView and the PartsBrowserViewModel behind it with key, mouse and
 * selection events, then checks that widgets, model and selection callback agree. Rows reach the
 * model in two ways: a load that opens the test catalog, or setCatalogResults after
 * setSmartCollection(true), which hands rows over without a query. The view shows the same results
 * as a list or as a table, and setTableView on the model switches between them. Loads end later
 * than the call that starts them, so tests that query wait with ASSERT_EVENTUALLY before they look
 * at rows.
 */
#include "BrickImage.h"
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "FilterChipStrip.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "UserDefaults.h"
#include "Views/Parts/PartsBrowserTableModel.h"
#include "Views/Parts/PartsCatalogListView.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace pellworth;
using Row = PartsBrowserViewModel::CatalogBrowsePartResult;

namespace {

// The order of the members matters: defaults_ lives in dir_, model_ refers to defaults_, and view_
// holds a pointer to model_ and a callback that writes selected_. Destruction runs in reverse, so
// the view goes first and nothing it refers to is gone before it.
class PartsCatalogListViewTest : public testing::Test {
 protected:
  // One catalog serves the whole suite, while each test gets its own model, view and settings. A
  // test that needs other catalog rows builds a fixture of its own, as the last test here does.
  static void SetUpTestSuite() { catalogFixture_ = new test::CatalogFixture(); }
  static void TearDownTestSuite() { delete catalogFixture_; }

  static inline test::CatalogFixture* catalogFixture_ = nullptr;
  int queries_ = 0;
  // A new folder for each test, so that settings written by one are not read by the next.
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
  // The model calls this each time it opens the catalog, so queries_ shows whether and how often
  // it went to the database.
  PartsBrowserViewModel model_{[this] {
                                 ++queries_;
                                 return catalogFixture_->open();
                               },
                               defaults_};
  // The part last handed to the view's callback. It is empty before the first call and also after
  // a call that reports no part.
  std::optional<Row> selected_;
  PartsCatalogListView view_{&model_, [this](const std::optional<Row>& part) { selected_ = part; }};
};

// The place had no heading, unlike All Sets and Minifigures: its title stands above its search, in
// the same style as theirs.
TEST_F(PartsCatalogListViewTest, ThePlaceIsHeadedAsTheOtherCatalogPlacesAre) {
  // Size and exposure come first because the positions compared below are settled only when the
  // window has been laid out.
  view_.resize(900, 600);
  view_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
  auto* title = view_.findChild<QLabel*>(QStringLiteral("placeTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->isVisible());
  EXPECT_EQ(title->text(), localized(QStringLiteral("partsBrowser.title")));
  EXPECT_EQ(title->font(), textStyleFont(TextStyle::title2, true));
  // Both points are mapped into the view's coordinates. The + 1 lets the title's bottom edge touch
  // the field: with the bottom at 30, a field top of 30 passes (30 < 31) and one of 29 fails (30 <
  // 30).
  EXPECT_LT(title->mapTo(&view_, QPoint(0, title->height())).y(), view_.searchField()->mapTo(&view_, QPoint()).y() + 1);
}

TEST_F(PartsCatalogListViewTest, TypingReloadsAfterAPauseAndATableRowSelectsItsPart) {
  view_.show();
  EXPECT_EQ(queries_, 0);  // all parts with no text: nothing to list
  QTest::keyClicks(view_.searchField(), QStringLiteral("brick"));
  EXPECT_EQ(model_.searchText(), QStringLiteral("brick"));
  // The five keys have changed the model's text at once, yet nothing has been queried: the reload
  // waits for the typing to pause, so one word costs one query and not five.
  EXPECT_EQ(queries_, 0);
  // Both conditions are needed. The counter rises when the catalog is opened, which is before the
  // results have arrived.
  ASSERT_EVENTUALLY(queries_ == 1 && !model_.isLoading());
  ASSERT_FALSE(model_.filteredItems().isEmpty());

  model_.setTableView(true);
  QTableView* table = view_.table();
  ASSERT_TRUE(table->isVisible());
  table->selectRow(0);
  ASSERT_TRUE(selected_);
  // The id is read from the table's own model, not from filteredItems(), because the table may
  // show the rows in another order.
  EXPECT_EQ(selected_->id(), table->model()->index(0, 0).data(Qt::UserRole + 2).toString());
  EXPECT_EQ(model_.selectedPart(), selected_);
}

TEST_F(PartsCatalogListViewTest, TheListHighlightsThePartChosenElsewhereUntilItsRowLeaves) {
  Row brick;
  brick.partNum = QStringLiteral("3001");
  brick.colorID = 4;
  Row plate = brick;
  plate.partNum = QStringLiteral("3020");
  // Rows can now be given directly, so the test decides exactly which ones are there and no load
  // replaces them.
  model_.setSmartCollection(true);
  model_.setCatalogResults({brick, plate});
  view_.show();
  // Chosen from outside the list, without a click or key in it.
  view_.showSelectedPart(plate);
  // The plate is the second row, hence 1. With no selection, value(0) yields an invalid index
  // whose row is -1, so a failure shows as a mismatch and not as an access past the end.
  EXPECT_EQ(view_.list()->selectionModel()->selectedRows().value(0).row(), 1);
  model_.setCatalogResults({brick});  // its row leaves: nothing is highlighted, nothing is chosen
  EXPECT_TRUE(view_.list()->selectionModel()->selectedRows().isEmpty());
  EXPECT_FALSE(selected_);
  // The selection left with the row: its coming back selects nothing by itself.
  model_.setCatalogResults({brick, plate});
  EXPECT_TRUE(view_.list()->selectionModel()->selectedRows().isEmpty());
  EXPECT_FALSE(selected_);
}

TEST_F(PartsCatalogListViewTest, RowsLoadedUnderTheListShowSortedInTheTableWithItsColumnsAndSelection) {
  const auto named = [](const char* number, const char* name) {
    Row made;
    made.partNum = QString::fromLatin1(number);
    made.name = QString::fromLatin1(name);
    return made;
  };
  model_.setSmartCollection(true);
  view_.show();
  QTableView* table = view_.table();
  // Set while the table is still hidden and empty, to show further down that neither a load nor
  // the switch of views resets a width.
  table->setColumnWidth(PartsBrowserTableModel::nameColumn, 240);
  // Deliberately not in name order: 3005 comes last here and must come first in the table.
  model_.setCatalogResults({named("3001", "Brick 2 x 4"), named("3020", "Plate 2 x 4"), named("3005", "Brick 1 x 1")});
  // The hidden table is not sorted for each load under the list.
  EXPECT_EQ(table->model()->rowCount(), 0);

  // Reads the names from the table's model from top to bottom, which is the order the user sees.
  const auto tableNames = [&] {
    QStringList names;
    for (int row = 0; row < table->model()->rowCount(); ++row)
      names.append(table->model()->index(row, PartsBrowserTableModel::nameColumn).data().toString());
    return names;
  };
  model_.setTableView(true);
  ASSERT_TRUE(table->isVisible());
  EXPECT_EQ(tableNames(), (QStringList{"Brick 1 x 1", "Brick 2 x 4", "Plate 2 x 4"}));
  EXPECT_EQ(table->columnWidth(PartsBrowserTableModel::nameColumn), 240);
  EXPECT_EQ(table->columnWidth(PartsBrowserTableModel::imageColumn), 50);

  // Back to the list and again to the table: the chosen part stays chosen and highlighted.
  table->selectRow(2);
  // Row 2 counts in sorted order: Brick 1 x 1, Brick 2 x 4, Plate 2 x 4. That makes it part 3020,
  // although 3020 was given second.
  ASSERT_TRUE(selected_);
  EXPECT_EQ(selected_->partNum, QStringLiteral("3020"));
  model_.setTableView(false);
  EXPECT_EQ(model_.selectedPart(), selected_);
  model_.setTableView(true);
  EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 2);

  // A load under the list reaches the table, sorted, when it shows again.
  model_.setTableView(false);
  // The chosen 3020 is not among these rows, and neither is any other earlier part, so the table
  // can pass the next check only with the new load.
  model_.setCatalogResults({named("3003", "Brick 2 x 2"), named("3024", "Plate 1 x 1")});
  model_.setTableView(true);
  EXPECT_EQ(tableNames(), (QStringList{"Brick 2 x 2", "Plate 1 x 1"}));
}

TEST_F(PartsCatalogListViewTest, ChipsFollowTheOfferAndAClickedChipMayChangeIt) {
  // Every row gets the same hex value, since the checks below tell the colours apart by id and
  // name alone.
  const auto row = [](const char* number, int colorID, const char* colorName, const char* category) {
    Row made;
    made.partNum = QString::fromLatin1(number);
    made.colorID = colorID;
    made.colorName = QString::fromLatin1(colorName);
    made.colorHex = QStringLiteral("#C91A09");
    made.categoryName = QString::fromLatin1(category);
    return made;
  };
  model_.setSmartCollection(true);
  // Red comes in both categories and blue only in Plates. The later steps rest on this: choosing
  // blue must rule out Bricks, while Plates still offers both colours.
  model_.setCatalogResults(
      {row("3001", 4, "Red", "Bricks"), row("3020", 1, "Blue", "Plates"), row("3003", 4, "Red", "Plates")});
  view_.show();
  const auto strip = [&](FilterChipStrip::Kind kind) {
    for (auto* chips : view_.findChildren<FilterChipStrip*>())
      if (chips->kind() == kind) return chips;
    // The cast gives both returns the same type, which the lambda's deduced return type requires.
    return static_cast<FilterChipStrip*>(nullptr);
  };
  FilterChipStrip* colours = strip(FilterChipStrip::Kind::color);
  FilterChipStrip* categories = strip(FilterChipStrip::Kind::category);
  ASSERT_NE(colours, nullptr);
  ASSERT_NE(categories, nullptr);
  const auto names = [](const FilterChipStrip* chips) {
    QStringList result;
    for (const FilterChipStrip::Chip& chip : chips->chips()) result.append(chip.name);
    return result;
  };
  // For checks of which chips are offered, whatever their order. Where the order itself matters,
  // names() is compared directly.
  const auto sortedNames = [&](const FilterChipStrip* chips) {
    QStringList result = names(chips);
    result.sort();
    return result;
  };
  EXPECT_EQ(sortedNames(colours), (QStringList{"Blue", "Red"}));
  EXPECT_EQ(sortedNames(categories), (QStringList{"Bricks", "Plates"}));

  // A colour leaves the colour offer as it was: the same chips, the chosen one marked.
  const QStringList colourOrder = names(colours);
  // With two colours the index is 0 or 1, so 1 - red is the other chip.
  const int red = int(colourOrder.indexOf(QStringLiteral("Red")));
  model_.toggleColor(4);
  EXPECT_EQ(names(colours), colourOrder);
  EXPECT_TRUE(colours->isSelected(red));
  EXPECT_FALSE(colours->isSelected(1 - red));
  model_.toggleColor(4);

  // With both categories chosen, blue keeps only Plates, whose colours come in another order:
  // the colour row is made again while blue's own click is still being handled.
  model_.toggleCategory(QStringLiteral("Bricks"));
  model_.toggleCategory(QStringLiteral("Plates"));
  const int blue = int(names(colours).indexOf(QStringLiteral("Blue")));
  // The rest of the test needs blue to stand second here and first after the click. Otherwise the
  // row of chips would not change its order during the click.
  ASSERT_EQ(blue, 1);
  // A real click on the chip, not a call to toggleColor, because the point is that the strip's
  // chips are replaced while its own mouse handler is running.
  QTest::mouseClick(colours, Qt::LeftButton, {}, colours->cardRect(blue).center());
  EXPECT_EQ(model_.selectedColors(), QSet<int>{1});
  // Bricks has left the selection by itself: no blue row is in it. The colours on offer then come
  // from the Plates rows, 3020 blue and 3003 red.
  EXPECT_EQ(model_.selectedCategories(), QSet<QString>{QStringLiteral("Plates")});
  EXPECT_EQ(sortedNames(categories), (QStringList{"Plates"}));
  ASSERT_EQ(names(colours), (QStringList{"Blue", "Red"}));
  // The mark has to follow the colour and not the position: blue was clicked at index 1 and is now
  // at index 0.
  EXPECT_TRUE(colours->isSelected(0));
  EXPECT_FALSE(colours->isSelected(1));
}

TEST_F(PartsCatalogListViewTest, InASmartCollectionTypingNeverQueries) {
  model_.setSmartCollection(true);
  Row row;
  row.partNum = QStringLiteral("3001");
  row.name = QStringLiteral("Brick 2 x 4");
  row.colorHex = QStringLiteral("#zz");  // unreadable: drawn as the fallback
  model_.setCatalogResults({row});
  view_.show();
  QTest::keyClicks(view_.searchField(), QStringLiteral("plate"));
  // That nothing happens cannot be waited for, so the test gives a delayed reload 300 ms to show
  // itself.
  QTest::qWait(300);
  EXPECT_EQ(queries_, 0);
  // The text still filters the rows at hand: "plate" is not in "Brick 2 x 4", so none is left.
  EXPECT_TRUE(model_.filteredItems().isEmpty());
  // The bar stays even when the filter leaves no rows, so the user can still undo it.
  EXPECT_FALSE(view_.filterBar()->isHidden());
}

TEST_F(PartsCatalogListViewTest, AListRowsPictureOpensItsPreviewAndARowWithoutOneSelectsAsUsual) {
  Row pictured;
  pictured.partNum = QStringLiteral("3001");
  pictured.name = QStringLiteral("Brick 2 x 4");
  // The address is on this machine and the picture need not load: only the string that reaches the
  // preview is compared.
  pictured.imgURL = QStringLiteral("http://127.0.0.1:9/3001.png");
  Row plain = pictured;
  plain.partNum = QStringLiteral("3020");
  plain.imgURL.reset();
  model_.setSmartCollection(true);
  model_.setCatalogResults({pictured, plain});
  view_.resize(600, 400);
  view_.show();
  QTableView* list = view_.list();
  ASSERT_TRUE(list->isVisible());
  // visualRect is in viewport coordinates, the ones that the clicks and moves sent to the viewport
  // use.
  auto imageOf = [&](int row) {
    return list->visualRect(list->model()->index(row, PartsBrowserTableModel::imageColumn)).center();
  };
  // Sends the move straight to the viewport, so the real pointer plays no part, and the cursor can
  // be read as soon as sendEvent returns.
  auto cursorAt = [&](const QPoint& point) {
    QMouseEvent move(QEvent::MouseMove, point, list->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    return list->viewport()->cursor().shape();
  };

  EXPECT_EQ(cursorAt(imageOf(0)), Qt::PointingHandCursor);
  const QPoint name = list->visualRect(list->model()->index(0, PartsBrowserTableModel::nameColumn)).center();
  // Comes after the hand was shown on purpose: leaving the picture must take the hand away again.
  EXPECT_NE(cursorAt(name), Qt::PointingHandCursor);
  EXPECT_NE(cursorAt(imageOf(1)), Qt::PointingHandCursor);

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, imageOf(0));
  ASSERT_NE(view_.imagePreview(), nullptr);
  EXPECT_TRUE(view_.imagePreview()->isVisible());
  auto* preview = view_.imagePreview()->findChild<BrickImage*>();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->urlString(), pictured.imgURL);
  EXPECT_EQ(preview->displaySize().kind, BrickImage::DisplaySize::Kind::preview);
  QTest::keyClick(view_.imagePreview(), Qt::Key_Escape);
  // A deferred deletion would otherwise wait for the event loop. Running it here lets the next
  // line see that the preview is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view_.imagePreview(), nullptr);

  // Same column as before, but this row has no picture, so the click selects the row as a click
  // elsewhere in it would.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, imageOf(1));
  EXPECT_EQ(view_.imagePreview(), nullptr);
  ASSERT_TRUE(selected_);
  EXPECT_EQ(selected_->partNum, QStringLiteral("3020"));
}

// The table showed every search sorted by name, the meant part far down: it shows the search's
// order until a column is picked, and the next search its own order again.
TEST_F(PartsCatalogListViewTest, TheTableShowsASearchsOrderUntilAColumnIsPicked) {
  // Parts whose names sort before the meant ones.
  test::CatalogFixture fixture({.extraRows = QStringLiteral(R"sql(
INSERT INTO parts VALUES ('30010', 'Arch 1 x 4', 11, 'Plastic'), ('4001', 'Arch Slope 2 x 2 Curved', 3, 'Plastic');
INSERT INTO inventory_parts VALUES
  (1, '30010', 4, 1, 0, NULL), (3, '30010', 4, 1, 0, NULL), (4, '30010', 4, 1, 0, NULL), (7, '30010', 4, 1, 0, NULL),
  (1, '4001', 4, 1, 0, NULL);
)sql")});
  // The lambda refers to the local fixture, which is declared first and therefore outlives the
  // model. The view gets an empty callback, as nothing is selected in this test.
  PartsBrowserViewModel model([&fixture] { return fixture.open(); }, defaults_);
  PartsCatalogListView view(&model, {});
  view.resize(900, 600);
  view.show();
  QTableView* table = view.table();
  QHeaderView* header = table->horizontalHeader();
  const auto column = [table](int column) {
    QStringList values;
    for (int row = 0; row < table->model()->rowCount(); ++row)
      values.append(table->model()->index(row, column).data().toString());
    return values;
  };
  // Calls loadResults itself, so there is no typing pause to wait for.
  const auto search = [&model](const QString& text) {
    model.setSearchText(text);
    model.loadResults();
    ASSERT_EVENTUALLY(!model.isLoading());
  };
  // True when the table lists the same ids in the same order as the model and the header marks no
  // column. A negative section is Qt's way of saying that no column is sorted.
  const auto showsSearchOrder = [&] {
    QStringList shown;
    for (const Row& row : model.filteredItems()) shown.append(row.id());
    QStringList ids;
    for (int row = 0; row < table->model()->rowCount(); ++row)
      ids.append(table->model()->index(row, 0).data(PartsBrowserTableModel::kIdRole).toString());
    return ids == shown && header->sortIndicatorSection() < 0;
  };

  struct Case {
    QString text;
    QString meant;
    bool underTheList;  // searched with the list showing, then the table shown
  };
  // Each search also finds an added Arch part that sorts ahead of the meant one by name: "3001" is
  // the start of 30010, and "slope 2x2" fits Arch Slope 2 x 2 Curved. A table sorted by name would
  // thus show the wrong first row.
  const QList<Case> cases{{QStringLiteral("3001"), QStringLiteral("3001"), true},
                          {QStringLiteral("slope 2x2"), QStringLiteral("3039"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable(c.text));
    model.setTableView(!c.underTheList);
    search(c.text);
    model.setTableView(true);
    ASSERT_TRUE(table->isVisible());
    // A single row would pass every check of order.
    ASSERT_GT(table->model()->rowCount(), 1);
    EXPECT_EQ(column(PartsBrowserTableModel::partNumColumn).first(), c.meant);
    EXPECT_TRUE(showsSearchOrder());

    // A picked column sorts the rows, and stays through a filter's change of the same search.
    const int name = PartsBrowserTableModel::nameColumn;
    // Clicks the middle of the name column's header. The section's position is taken in the
    // viewport, so the click lands right even if the table is scrolled sideways.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(name) + header->sectionSize(name) / 2, header->height() / 2));
    const QStringList names = column(name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names.join(u',').toStdString();
    EXPECT_EQ(names.first().left(4), QStringLiteral("Arch"));
    EXPECT_EQ(header->sortIndicatorSection(), name);
    // In the second round this also needs the new search to have dropped the first round's sort: a
    // click on a column already sorted upwards would turn it downwards.
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // On and off again: the filter changes twice and the rows end up the same, so any difference
    // in the names would be a lost sort.
    model.toggleColor(4);
    model.toggleColor(4);
    EXPECT_EQ(column(name), names);
  }

  // Rows no text chose keep the table's sort.
  model.setSearchText(QString());
  model.setCurrentCategoryID(11);
  model.loadResults();
  ASSERT_EVENTUALLY(!model.isLoading());
  const QStringList names = column(PartsBrowserTableModel::nameColumn);
  ASSERT_GT(names.size(), 1);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // The sort picked in the last round is still in force, since a load without text has no order of
  // its own to put in its place.
  EXPECT_EQ(header->sortIndicatorSection(), PartsBrowserTableModel::nameColumn);
}

}  // namespace
