#include "FilterChip.h"
#include "Views/Identify/ColorGroupChipGrid.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace pellworth;

namespace {

// The colour chips are reached from the keyboard: Tab reaches the grid, the arrows, Home and End
// move the ring from chip to chip and row to row, and Space or Return toggles the chip with the
// ring. A click toggles its chip and leaves the keyboard where it was.
TEST(ColorGroupChipGrid, TheKeyboardReachesAndTogglesEveryChip) {
  QList<ColorGroup> toggled;
  QWidget window;
  auto* field = new QLineEdit(&window);
  auto* grid = new ColorGroupChipGrid([&](ColorGroup group) { toggled.append(group); }, &window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(field);
  layout->addWidget(grid);
  window.resize(200, 200);  // a few chips a row
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QList<ColorGroup> groups = allCases<ColorGroup>();
  const auto ringed = [&] {
    QList<ColorGroup> shown;
    for (ColorGroup group : groups)
      if (grid->chip(group)->isFocusRingShown()) shown.append(group);
    return shown;
  };
  const int perRow = [&] {
    int count = 0;
    for (ColorGroup group : groups) count += grid->chip(group)->y() == grid->chip(groups[0])->y();
    return count;
  }();
  ASSERT_GT(perRow, 1);
  ASSERT_LT(perRow, groups.size());

  // A window that opens with its keyboard here shows no ring until a key is used.
  grid->setFocus(Qt::ActiveWindowFocusReason);
  EXPECT_TRUE(ringed().isEmpty());
  field->setFocus();
  EXPECT_TRUE(ringed().isEmpty());
  QTest::keyClick(field, Qt::Key_Tab);
  ASSERT_TRUE(grid->hasFocus());
  EXPECT_EQ(ringed(), QList{groups[0]});
  QTest::keyClick(grid, Qt::Key_Right);
  QTest::keyClick(grid, Qt::Key_Space);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(ringed(), QList{groups[1 + perRow]});
  QTest::keyClick(grid, Qt::Key_Return);
  QTest::keyClick(grid, Qt::Key_End);
  QTest::keyClick(grid, Qt::Key_Enter);
  QTest::keyClick(grid, Qt::Key_Right);  // past the last chip: stays
  QTest::keyClick(grid, Qt::Key_Home);
  QTest::keyClick(grid, Qt::Key_Up);  // above the first row: stays
  EXPECT_EQ(ringed(), QList{groups[0]});
  EXPECT_EQ(toggled, (QList{groups[1], groups[1 + perRow], groups.last()}));

  field->setFocus();
  EXPECT_TRUE(ringed().isEmpty());
  QTest::mouseClick(grid->chip(groups[2]), Qt::LeftButton, {}, grid->chip(groups[2])->rect().center());
  EXPECT_EQ(toggled.last(), groups[2]);
  EXPECT_TRUE(field->hasFocus());
}

}  // namespace
