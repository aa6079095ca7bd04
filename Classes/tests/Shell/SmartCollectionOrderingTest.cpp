/*
 * Checks the arithmetic of sort orders on plain lists, without a store. A duplicate takes the
 * order after its original and pushes the higher ones up by one; a move is given row indexes and a
 * target.
 */
#include "ViewModels/Shell/SmartCollectionOrdering.h"

#include <gtest/gtest.h>

namespace Ordering = pellworth::SmartCollectionOrdering;

namespace {

TEST(SmartCollectionOrdering, DuplicateShiftsOnlyTheRowsAboveTheOriginal) {
  struct Case {
    QList<int> orders;
    int index;
    QList<int> expected;
    int copy;
  };
  for (const Case& c : {Case{{0, 1, 2, 3, 4}, 2, {0, 1, 2, 4, 5}, 3},
                        // A shared order: the other record keeps it, the copy follows both.
                        Case{{0, 2, 2, 5}, 1, {0, 2, 2, 6}, 3},
                        // Gaps left by deletes stay.
                        Case{{0, 4, 9}, 0, {0, 5, 10}, 1}}) {
    const auto plan = Ordering::planDuplicate(c.orders, c.index);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->orders, c.expected);
    EXPECT_EQ(plan->copyOrder, c.copy);
  }
}

// No order may pass 32,767: instead of wrapping, the rows are renumbered.
TEST(SmartCollectionOrdering, DuplicateNearTheLimitRenumbersInsteadOfWrapping) {
  // Shifting would push 32767 to 32768, so the rows become 0, 1 and 3, with 2 left for the copy.
  const auto top = Ordering::planDuplicate({0, 100, 32767}, 1);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->orders, (QList<int>{0, 1, 3}));
  EXPECT_EQ(top->copyOrder, 2);

  const auto last = Ordering::planDuplicate({5, 32767}, 1);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->orders, (QList<int>{0, 1}));
  EXPECT_EQ(last->copyOrder, 2);

  // With 32,768 rows on 0 to 32767, renumbering frees no place either, so there is no plan.
  QList<int> full;
  for (int i = 0; i <= Ordering::kMaximumSortOrder; ++i) full.append(i);
  EXPECT_FALSE(Ordering::planDuplicate(full, 10));
  EXPECT_FALSE(Ordering::planDuplicate({0}, 3));
}

TEST(SmartCollectionOrdering, MoveKeepsTheMovedRowsTogetherInTheirOrder) {
  // The target counts positions before the moved rows are taken out: 4 means the end, and {1, 3}
  // to 1 gives a, b, d, c.
  const QList<QString> rows{"a", "b", "c", "d"};
  EXPECT_EQ(Ordering::move(rows, {3}, 0), (QList<QString>{"d", "a", "b", "c"}));
  EXPECT_EQ(Ordering::move(rows, {0}, 4), (QList<QString>{"b", "c", "d", "a"}));
  EXPECT_EQ(Ordering::move(rows, {0, 2}, 4), (QList<QString>{"b", "d", "a", "c"}));
  EXPECT_EQ(Ordering::move(rows, {1, 3}, 1), (QList<QString>{"a", "b", "d", "c"}));
  EXPECT_EQ(Ordering::move(rows, {2}, 2), rows);
  EXPECT_TRUE(Ordering::fitsPositions(32768));
  EXPECT_FALSE(Ordering::fitsPositions(32769));
}

}  // namespace
