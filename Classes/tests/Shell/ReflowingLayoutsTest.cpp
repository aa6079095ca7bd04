#include "Views/Shell/ReflowGrid.h"
#include "Views/Shell/StackingRow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QList>

#include <memory>

namespace pellworth {
namespace {

QWidget* cell(int minimumWidth) {
  auto* widget = new QLabel(QStringLiteral("cell"));
  widget->setMinimumWidth(minimumWidth);
  return widget;
}

// Five cells of 80 with 8 between them: as many columns as the width holds, never one cut.
TEST(ReflowGrid, PutsAsManyColumnsAsTheWidthHolds) {
  ReflowGrid grid(5, 8);
  for (int index = 0; index < 5; ++index) grid.addWidget(cell(80));
  EXPECT_EQ(grid.minimumSizeHint().width(), 80);
  grid.show();
  for (const auto& [width, columns] : {std::pair{500, 5}, std::pair{432, 5}, std::pair{431, 4}, std::pair{260, 3},
                                       std::pair{200, 2}, std::pair{100, 1}, std::pair{600, 5}}) {
    grid.resize(width, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnCount(), columns) << width;
    for (QWidget* child : grid.findChildren<QLabel*>()) EXPECT_LE(child->geometry().right(), width - 1) << width;
  }
}

// Widgets added to a grid that has already wrapped continue its reading order on equal columns.
TEST(ReflowGrid, AddsLaterWidgetsInReadingOrder) {
  ReflowGrid grid(3, 8);
  QList<QWidget*> cells;
  const auto add = [&] {
    cells.append(cell(80));
    grid.addWidget(cells.last());
  };
  add();
  add();
  grid.show();
  grid.resize(200, 200);
  QCoreApplication::processEvents();
  ASSERT_EQ(grid.columnCount(), 2);
  for (int i = 0; i < 3; ++i) add();
  QCoreApplication::processEvents();
  for (int i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i]->x(), cells[i % 2]->x()) << i;
    EXPECT_EQ(cells[i]->y(), cells[i / 2 * 2]->y()) << i;
    if (i >= 2) {
      EXPECT_GT(cells[i]->y(), cells[i - 2]->y()) << i;
    }
  }
  EXPECT_LT(cells[0]->x(), cells[1]->x());
  EXPECT_EQ(cells[0]->width(), cells[1]->width());
}

// Side by side where both fit, one above the other where they do not; never narrower than the
// widest of them.
TEST(StackingRow, StacksItsWidgetsWhereTheRowIsTooNarrow) {
  StackingRow row;
  row.setSpacing(6);
  row.addWidget(cell(150));
  row.addWidget(cell(120));
  EXPECT_EQ(row.minimumSizeHint().width(), 150);
  row.show();
  for (const auto& [width, stacked] : {std::pair{400, false}, std::pair{276, false}, std::pair{275, true},
                                       std::pair{160, true}, std::pair{300, false}}) {
    row.resize(width, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(row.isStacked(), stacked) << width;
  }
}

}  // namespace
}  // namespace pellworth
