#include "ViewModels/Inventory/InventoryRowContent.h"

#include "DisplayFormatters.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PartInventoryEntry.h"

namespace pellworth {

bool entryIsComplete(const PartInventoryEntry& entry) {
  const std::shared_ptr<CatalogSetPart> line = entry.catalogSetPart();
  return line && entry.quantityOwned() >= line->quantity();
}

ChecklistProgress checklistProgress(const BrickSet& copy) {
  ChecklistProgress progress;
  for (const auto& entry : copy.inventoryEntryList()) {
    ++progress.total;
    if (entryIsComplete(*entry)) ++progress.completed;
  }
  return progress;
}

std::optional<double> checklistFillRatio(const BrickSet& copy) {
  qint64 required = 0;
  qint64 owned = 0;
  for (const auto& entry : copy.inventoryEntryList()) {
    if (const auto line = entry->catalogSetPart()) required += line->quantity();
    owned += entry->quantityOwned();
  }
  if (required < 1) return std::nullopt;
  return double(owned) / double(required);
}

bool isPartlyCounted(const BrickSet& copy) {
  const std::optional<double> ratio = checklistFillRatio(copy);
  return ratio && *ratio > 0 && *ratio < 1;
}

InventoryRowContent inventoryRowContent(const BrickSet& copy) {
  InventoryRowContent row;
  if (const auto condition = copy.overallCondition()) row.condition = fromRawValue<OverallCondition>(*condition);
  const auto type = fromRawValue<AcquisitionType>(copy.acquisitionType().value_or(QString()));
  row.acquisitionName = displayName(type.value_or(AcquisitionType::other));
  if (const auto date = copy.acquisitionDate()) row.acquisitionDateText = formatOptionalDate(date);
  row.sourceText = copy.acquisitionSource().value_or(QString());
  row.pricePaid = copy.pricePaid();
  row.priceCurrency = copy.priceCurrency();
  if (const auto built = fromRawValue<BuiltStatus>(copy.builtStatus().value_or(QString())))
    row.builtStatusName = displayName(*built);
  row.isDisposed = copy.isDisposed();
  row.checklist = checklistProgress(copy);
  return row;
}

}  // namespace pellworth
