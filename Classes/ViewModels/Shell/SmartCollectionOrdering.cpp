/*
 * Works out the sort orders for a duplicated row, shifting the rows after it where possible and
 * renumbering them all otherwise.
 */
#include "ViewModels/Shell/SmartCollectionOrdering.h"

namespace pellworth::SmartCollectionOrdering {

std::optional<DuplicatePlan> planDuplicate(const QList<int>& orders, int index) {
  if (index < 0 || index >= orders.size()) return std::nullopt;
  const int original = orders[index];
  DuplicatePlan plan;
  bool overflows = original + 1 > kMaximumSortOrder;
  for (const int order : orders) {
    const int shifted = order > original ? order + 1 : order;
    overflows = overflows || shifted > kMaximumSortOrder;
    plan.orders.append(shifted);
  }
  plan.copyOrder = original + 1;
  if (!overflows) return plan;

  // Orders 5, 7, 32767 with index 0 would shift to 5, 8, 32768, so the rows become 0, 2, 3 and the
  // copy 1.
  if (!fitsPositions(orders.size() + 1)) return std::nullopt;
  plan.orders.clear();
  for (int row = 0; row < orders.size(); ++row) plan.orders.append(row <= index ? row : row + 1);
  plan.copyOrder = index + 1;
  return plan;
}

}  // namespace pellworth::SmartCollectionOrdering
