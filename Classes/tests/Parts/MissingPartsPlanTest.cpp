#include "Views/Parts/MissingPartsPage.h"

#include <gtest/gtest.h>

using namespace pellworth;
using Item = PartsChecklistViewModel::ChecklistItem;

namespace {

QList<Item> lines(int count) {
  QList<Item> result;
  for (int i = 0; i < count; ++i) {
    Item item;
    item.id = QString::number(i);
    item.quantity = 1;
    result.append(item);
  }
  return result;
}

QList<int> rowsPerPage(const MissingPartsPlan& plan) {
  QList<int> rows;
  for (const auto& page : plan.pages) rows.append(int(page.size()));
  return rows;
}

// Printable areas after 36-point margins.
const QSizeF kLetter(540, 720);
const QSizeF kA4(523.28, 769.89);

TEST(MissingPartsPlan, PagesFollowTheLayoutAndThePaper) {
  struct Case {
    const char* name;
    int lines;
    QSizeF paper;
    int columns, firstRows, laterRows;
    QList<int> pages;
    int lastRowLines;
  };
  const QList<Case> cases = {
      {"one Letter page", 30, kLetter, 6, 5, 6, {5}, 6},
      {"a second Letter page for one more line", 31, kLetter, 6, 5, 6, {5, 1}, 1},
      {"the most lines of the regular layout", 50, kLetter, 6, 5, 6, {5, 4}, 2},
      {"compact from 51 lines", 51, kLetter, 8, 6, 8, {6, 1}, 3},
      {"regular on A4", 40, kA4, 6, 5, 6, {5, 2}, 4},
      {"compact on A4", 200, kA4, 8, 7, 8, {7, 8, 8, 2}, 8},
      {"paper too short for a row still prints a row a page", 13, QSizeF(540, 150), 6, 1, 1, {1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    const MissingPartsPlan plan = MissingPartsPlan::make(lines(c.lines), c.paper);
    EXPECT_EQ(plan.layout.columns, c.columns) << c.name;
    EXPECT_EQ(plan.firstPageRows, c.firstRows) << c.name;
    EXPECT_EQ(plan.laterPageRows, c.laterRows) << c.name;
    EXPECT_EQ(rowsPerPage(plan), c.pages) << c.name;
    EXPECT_EQ(plan.pages.last().last().size(), c.lastRowLines) << c.name;
  }
}

TEST(MissingPartsPlan, RowPitchesOfBothLayouts) {
  EXPECT_DOUBLE_EQ(MissingPartsLayout::forLineCount(50).rowPitch(), 111);
  EXPECT_DOUBLE_EQ(MissingPartsLayout::forLineCount(51).rowPitch(), 85);
}

TEST(MissingPartsPlan, PrintOrderIsColourThenNameWithTiesInTheirOrder) {
  auto item = [](const char* id, const char* color, const char* name) {
    Item i;
    i.id = id;
    i.colorName = color;
    i.partName = name;
    return i;
  };
  QList<Item> items = {item("a", "Red", "Plate"), item("b", "Blue", "Tile"), item("c", "Red", "Brick"),
                       item("d", "blue", "Arch"), item("e", "Red", "brick")};
  PartLines::assignSortRanks(items);
  QStringList order;
  for (const auto& i : missingPartsPrintOrder(items)) order.append(i.id);
  // "Blue" and "blue" differ, but compare equal ignoring case: they keep their order.
  EXPECT_EQ(order, (QStringList{"b", "d", "c", "e", "a"}));
}

}  // namespace
