#include "ChecklistFixture.h"
#include "ViewModels/Inventory/InventoryTabViewModel.h"
#include "ViewModels/Sets/CollectionSetListModel.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pellworth;

namespace {

// Harbor Patrol's checklist: three lines of the set and the part of its Batman figure, which has
// no line of the set (its entry holds only its key).
TEST(ChecklistCompleteness, ACopyCountedInFullIsCompleteInItsRowItsChecklistAndThePartsInProgressPlace) {
  test::ChecklistFixture fixture;
  const auto full = fixture.copyOf(QStringLiteral("6001-1"), QStringLiteral("Harbor Patrol"));
  const auto partly = fixture.copyOf(QStringLiteral("6001-1"), QStringLiteral("Harbor Patrol"));
  PartsChecklistViewModel::Completion fullChecklist;
  qsizetype lines = 0;
  {
    const auto checklist = fixture.loadedModel(full);
    ASSERT_TRUE(checklist);
    lines = checklist->items().size();
    ASSERT_TRUE(std::any_of(checklist->items().cbegin(), checklist->items().cend(),
                            [](const PartLine& item) { return item.minifigName.has_value(); }));
    checklist->markAllComplete();
    ASSERT_TRUE(test::waitFor([&] { return !checklist->isSaving(); }, 5000));
    fullChecklist = checklist->completion();
    EXPECT_EQ(fullChecklist.completeLines, lines);
    EXPECT_EQ(fullChecklist.owned, fullChecklist.required);
  }
  {
    const auto checklist = fixture.loadedModel(partly);
    ASSERT_TRUE(checklist);
    checklist->markAllComplete();
    ASSERT_TRUE(test::waitFor([&] { return !checklist->isSaving(); }, 5000));
    const auto figurePart = std::find_if(checklist->items().cbegin(), checklist->items().cend(),
                                         [](const PartLine& item) { return item.minifigName.has_value(); });
    checklist->decrement(*figurePart);
    EXPECT_EQ(checklist->completion().completeLines, lines - 1);
  }

  // The copies' rows: the badge counts the lines the checklist counts.
  OwnedCopyListModel rows(fixture.view(), QStringLiteral("6001-1"), fixture.source());
  ASSERT_TRUE(test::waitFor([&] { return rows.rowCount() == 2 && rows.checklistLines(); }, 5000));
  const ChecklistProgress fullRow = rows.content(rows.row(full->objectID())).checklist;
  EXPECT_EQ(fullRow.completed, fullChecklist.completeLines);
  EXPECT_EQ(fullRow.total, lines);
  EXPECT_TRUE(fullRow.isComplete());
  const ChecklistProgress partlyRow = rows.content(rows.row(partly->objectID())).checklist;
  EXPECT_EQ(partlyRow.completed, lines - 1);
  EXPECT_EQ(partlyRow.total, lines);
  EXPECT_TRUE(isPartlyCounted(*partly, rows.checklistLines()));
  EXPECT_FALSE(isPartlyCounted(*full, rows.checklistLines()));

  // The "parts in progress" place lists the copy still missing a part, not the complete one.
  const CollectionSetListModel::Read inProgress = CollectionSetListModel::read(
      fixture.view(),
      FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("partInventoryEntries.@count > 0"))),
      true, fixture.catalog.get());
  ASSERT_EQ(inProgress.rows.size(), 1);
  EXPECT_EQ(inProgress.rows.first().id, partly->objectID());
}

}  // namespace
