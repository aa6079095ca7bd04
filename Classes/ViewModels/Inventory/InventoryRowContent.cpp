/*
 * Turns a stored copy and the catalog's checklist lines into plain values that a list row can
 * show. The checklist helpers each run checklistCompletion afresh and pick different parts of its
 * result, so they agree with each other as long as they get the same lines.
 */
#include "ViewModels/Inventory/InventoryRowContent.h"

#include "DisplayFormatters.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "ViewModels/Inventory/InventoryForm.h"

namespace pellworth {

ChecklistProgress checklistProgress(const BrickSet& copy, const ChecklistLines* lines) {
  const ChecklistCompletion completion = checklistCompletion(copy, lines);
  return {completion.completeLines, completion.lines};
}

std::optional<double> checklistFillRatio(const BrickSet& copy, const ChecklistLines* lines) {
  const ChecklistCompletion completion = checklistCompletion(copy, lines);
  // Without this check a checklist that requires nothing would divide by zero.
  if (completion.required < 1) return std::nullopt;
  // Converted before dividing: 3 owned of 4 required gives 0.75, where integer division would give
  // 0.
  return double(completion.owned) / double(completion.required);
}

bool isPartlyCounted(const BrickSet& copy, const ChecklistLines* lines) {
  return checklistCompletion(copy, lines).isPartial();
}

InventoryRowContent inventoryRowContent(const BrickSet& copy, const ChecklistLines* lines) {
  InventoryRowContent row;
  // The condition stays empty both when none is stored and when readCase does not recognise the
  // text.
  if (const auto condition = copy.overallCondition()) row.condition = readCase<OverallCondition>(*condition);
  // The collection's "unknown acquisition" list counts a missing type as unknown too.
  row.acquisitionName =
      displayName(FormValues::storedCase<AcquisitionType>(copy.acquisitionType()).value_or(AcquisitionType::unknown));
  if (const auto date = copy.acquisitionDate()) row.acquisitionDateText = formatOptionalDate(date);
  row.sourceText = copy.acquisitionSource().value_or(QString());
  row.pricePaid = copy.pricePaid();
  row.priceCurrency = copy.priceCurrency();
  if (const auto built = readCase<BuiltStatus>(copy.builtStatus().value_or(QString())))
    row.builtStatusName = displayName(*built);
  row.isDisposed = copy.isDisposed();
  row.checklist = checklistProgress(copy, lines);
  return row;
}

}  // namespace pellworth
