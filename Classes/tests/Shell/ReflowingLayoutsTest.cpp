#include "Views/Shell/ReflowGrid.h"
#include "Views/Shell/StackingRow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>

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
