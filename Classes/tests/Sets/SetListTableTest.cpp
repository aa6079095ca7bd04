#include "PixelCount.h"
#include "Views/Sets/SetListTable.h"
#include "Views/Sets/SetTableCellDelegate.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace pellworth;

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kConditionRole = Qt::UserRole + 2;

// Rows keyed by a text: picture (fixed 50), number (sorts), name (sorts), theme (does not sort).
QList<SetListTable::Column> fourColumns() {
  return {{50, 50, true, false}, {70, 90, false, true}, {150, 250, false, true}, {80, 120, false, false}};
}

void addRow(QStandardItemModel& model, const QString& key) {
  QList<QStandardItem*> cells;
  for (int column = 0; column < 4; ++column) {
    auto* cell = new QStandardItem(key);
    cell->setData(key, kKeyRole);
    cells.append(cell);
  }
  model.appendRow(cells);
}

void clickHeader(QTableView& table, int section) {
  QHeaderView* header = table.horizontalHeader();
  const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

struct ShownTable {
  ShownTable() : table(&model, fourColumns(), kKeyRole) {
    for (const char* key : {"a", "b", "c"}) addRow(model, QString::fromLatin1(key));
    table.resize(600, 300);
    table.show();
  }
  QStandardItemModel model;
  SetListTable table;
};

}  // namespace

TEST(SetListTable, HeaderShowsOnlyTheModelsSortAndReportsSortableClicks) {
  ShownTable shown;
  SetListTable& table = shown.table;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  QHeaderView* header = table.horizontalHeader();
  QSignalSpy clicked(&table, &SetListTable::sortableHeaderClicked);

  EXPECT_FALSE(header->isSortIndicatorShown());
  table.setSortIndicator(std::pair{2, Qt::AscendingOrder});
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 2);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  // Columns that do not sort: no request, and the indicator stays on the model's column.
  for (const int section : {0, 3}) {
    clickHeader(table, section);
    EXPECT_EQ(header->sortIndicatorSection(), 2) << section;
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder) << section;
  }
  EXPECT_EQ(clicked.size(), 0);

  // Even the sorted column's own click leaves the indicator to the model.
  clickHeader(table, 2);
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toInt(), 2);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  clickHeader(table, 1);
  ASSERT_EQ(clicked.size(), 2);
  EXPECT_EQ(clicked[1][0].toInt(), 1);
  EXPECT_EQ(header->sortIndicatorSection(), 2);

  table.setSortIndicator(std::pair{1, Qt::DescendingOrder});
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  // Rows re-sorted by the model keep the indicator.
  shown.model.sort(2);
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  table.setSortIndicator(std::nullopt);
  EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST(SetListTable, ColumnsStartAtTheirIdealWidthAndKeepTheirMinimum) {
  ShownTable shown;
  QHeaderView* header = shown.table.horizontalHeader();
  const int ideal[] = {50, 90, 250, 120};
  for (int section = 0; section < 4; ++section) EXPECT_EQ(header->sectionSize(section), ideal[section]) << section;
  header->resizeSection(2, 100);
  EXPECT_EQ(header->sectionSize(2), 150);
  header->resizeSection(2, 400);  // no maximum
  EXPECT_EQ(header->sectionSize(2), 400);
  header->resizeSection(0, 80);
  EXPECT_EQ(header->sectionSize(0), 50);
}

// A table narrower than its columns' ideal widths shows every column: the one with the most room
// to give narrows first, none below its minimum; once the user sizes a column, the widths are theirs.
TEST(SetListTable, ANarrowTableNarrowsItsColumnsTowardTheirMinimums) {
  ShownTable shown;
  SetListTable& table = shown.table;
  QHeaderView* header = table.horizontalHeader();
  const auto widths = [&] {
    QList<int> sizes;
    for (int section = 0; section < 4; ++section) sizes.append(header->sectionSize(section));
    return sizes;
  };
  struct Case {
    int room;  // the viewport's width
    QList<int> expected;
  };
  for (const Case& c : {Case{600, {50, 90, 250, 120}}, Case{410, {50, 90, 150, 120}}, Case{380, {50, 90, 150, 90}},
                        Case{300, {50, 70, 150, 80}}}) {
    table.resize(c.room + table.width() - table.viewport()->width(), 300);
    QCoreApplication::processEvents();
    ASSERT_EQ(table.viewport()->width(), c.room);
    EXPECT_EQ(widths(), c.expected) << c.room;
  }
  header->resizeSection(2, 300);
  table.resize(700, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(header->sectionSize(2), 300);
  EXPECT_EQ(header->sectionSize(3), 80);
}

TEST(SetListTable, SelectionIsAnnouncedOnlyWhenTheUserChangesIt) {
  ShownTable shown;
  SetListTable& table = shown.table;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  QSignalSpy announced(&table, &SetListTable::selectedKeyChanged);

  table.setSelectedKey(QStringLiteral("a"));
  EXPECT_EQ(table.selectedKey().toString(), QStringLiteral("a"));
  EXPECT_EQ(announced.size(), 0);

  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(shown.model.index(1, 2)).center());
  ASSERT_EQ(announced.size(), 1);
  EXPECT_EQ(announced[0][0].toString(), QStringLiteral("b"));

  // A key without a row clears the highlight, quietly.
  table.setSelectedKey(QStringLiteral("zzz"));
  EXPECT_FALSE(table.selectedKey().isValid());
  EXPECT_EQ(announced.size(), 1);

  // Rows coming back in another order: the key finds its row again.
  table.setSelectedKey(QStringLiteral("c"));
  shown.model.sort(0, Qt::DescendingOrder);
  table.setSelectedKey(QStringLiteral("c"));
  EXPECT_EQ(table.selectionModel()->selectedRows().value(0).row(), 0);
  EXPECT_EQ(announced.size(), 1);

  table.clearSelection();
  ASSERT_EQ(announced.size(), 2);
  EXPECT_FALSE(announced[1][0].isValid());
}

TEST(SetTableCellDelegate, ConditionBadgeOnlyForNewAndUsed) {
  QStandardItemModel model(3, 1);
  model.setData(model.index(0, 0), QStringLiteral("new"), kConditionRole);
  model.setData(model.index(1, 0), QStringLiteral("used"), kConditionRole);
  model.setData(model.index(2, 0), QStringLiteral("-"));
  model.setData(model.index(2, 0), QStringLiteral("mint"), kConditionRole);
  SetTableCellDelegate delegate({{}, 0, kConditionRole});
  const auto cell = [&](int row) { return test::paintedCell(delegate, model.index(row, 0), {100, 30}); };
  const auto blue = [](const QColor& c) { return c.blue() > c.red() + 60; };
  EXPECT_GT(test::countPixels(cell(0), test::isGreen), 5);
  EXPECT_GT(test::countPixels(cell(1), blue), 5);
  EXPECT_EQ(test::countPixels(cell(2), test::isGreen) + test::countPixels(cell(2), blue), 0);
}

TEST(SetTableCellDelegate, TrailingMarkFollowsTheText) {
  QStandardItemModel model(2, 1);
  model.setData(model.index(0, 0), QStringLiteral("Falcon"));
  model.setData(model.index(1, 0), QStringLiteral("Falcon"));
  SetTableCellDelegate delegate(
      {[](const QModelIndex& index) { return index.row() == 0 ? TrailingMark::favoriteStar : TrailingMark::none; }, -1,
       -1});
  const auto cell = [&](int row) { return test::paintedCell(delegate, model.index(row, 0), {200, 30}); };
  EXPECT_GT(test::countPixels(cell(0), test::isYellow), 5);
  EXPECT_EQ(test::countPixels(cell(1), test::isYellow), 0);
}
