#pragma once

#include "CollectionEnums.h"
#include "Decimal.h"
#include "ViewModels/Parts/ChecklistLines.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace pellworth {

class BrickSet;

// How many of a copy's checklist lines are complete, by the checklist's rule (`checklistCompletion`
// over the catalog's `lines`); nothing counted until the lines are known.
struct ChecklistProgress {
  int completed = 0;
  int total = 0;
  bool isEmpty() const { return total == 0; }
  bool isComplete() const { return total > 0 && completed == total; }
};
ChecklistProgress checklistProgress(const BrickSet& copy, const ChecklistLines* lines = nullptr);

// Owned pieces over required pieces of a copy's checklist; none when it requires fewer than one.
std::optional<double> checklistFillRatio(const BrickSet& copy, const ChecklistLines* lines = nullptr);
// A checklist that is started but not finished.
bool isPartlyCounted(const BrickSet& copy, const ChecklistLines* lines = nullptr);

// What one row of a set's copy list shows: condition, how and when acquired, from where, for
// how much, built state, disposal and checklist progress, as of the moment it was read.
struct InventoryRowContent {
  std::optional<OverallCondition> condition;  // only "new" or "used"
  QString acquisitionName;                    // a missing or unknown stored type shows as "unknown"
  QString acquisitionDateText;                // empty without a date
  QString sourceText;                         // empty when none
  std::optional<Decimal> pricePaid;
  std::optional<QString> priceCurrency;
  QString builtStatusName;  // empty unless one of the four stored texts
  bool isDisposed = false;
  ChecklistProgress checklist;
};
InventoryRowContent inventoryRowContent(const BrickSet& copy, const ChecklistLines* lines = nullptr);

}  // namespace pellworth
