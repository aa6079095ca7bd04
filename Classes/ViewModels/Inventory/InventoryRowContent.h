#pragma once

#include "CollectionEnums.h"
#include "Decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace pellworth {

class BrickSet;
class PartInventoryEntry;

// A checklist entry is complete when it has its inventory line and owns at least the line's
// quantity. An entry that lost its line never is.
bool entryIsComplete(const PartInventoryEntry& entry);

// How many of a copy's checklist entries are complete; entries that do not exist do not count.
struct ChecklistProgress {
  int completed = 0;
  int total = 0;
  bool isEmpty() const { return total == 0; }
  bool isComplete() const { return total > 0 && completed == total; }
};
ChecklistProgress checklistProgress(const BrickSet& copy);

// Owned pieces over required pieces of a copy's checklist; none when it requires fewer than one.
std::optional<double> checklistFillRatio(const BrickSet& copy);
// A checklist that is started but not finished.
bool isPartlyCounted(const BrickSet& copy);

// What one row of a set's copy list shows: condition, how and when acquired, from where, for
// how much, built state, disposal and checklist progress, as of the moment it was read.
struct InventoryRowContent {
  std::optional<OverallCondition> condition;  // only "new" or "used"
  QString acquisitionName;                    // an unknown stored type shows as "other"
  QString acquisitionDateText;                // empty without a date
  QString sourceText;                         // empty when none
  std::optional<Decimal> pricePaid;
  std::optional<QString> priceCurrency;
  QString builtStatusName;  // empty unless one of the four stored texts
  bool isDisposed = false;
  ChecklistProgress checklist;
};
InventoryRowContent inventoryRowContent(const BrickSet& copy);

}  // namespace pellworth
