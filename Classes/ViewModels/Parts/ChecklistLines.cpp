#include "ViewModels/Parts/ChecklistLines.h"

#include "Model/BrickSet.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSetPart.h"
#include "Model/PartInventoryEntry.h"
#include "ViewModels/Parts/CatalogPartLookups.h"
#include "ViewModels/Parts/PartsChecklistViewModel.h"

#include <algorithm>

namespace pellworth {

ChecklistLines checklistLines(const RebrickableCatalog& catalog, const QString& setNumber) {
  ChecklistLines lines;
  for (const auto& item : PartsChecklistViewModel::buildItems(catalog, setNumber)) lines.insert(item.id, item.quantity);
  return lines;
}

std::optional<QString> entryLineKey(const PartInventoryEntry& entry) {
  if (const auto key = entry.lineKey(); key && !key->isEmpty()) return key;
  const auto line = entry.catalogSetPart();
  const auto part = line ? line->catalogPart() : nullptr;
  const auto color = line ? line->catalogColor() : nullptr;
  const auto partNumber = part ? part->partNumber() : std::nullopt;
  if (!partNumber || !color) return std::nullopt;
  return partLineKey(*partNumber, color->colorID());
}

namespace {

void count(ChecklistCompletion& completion, qint64 owned, qint64 required, bool known) {
  ++completion.lines;
  completion.required += std::max<qint64>(required, 0);
  completion.owned += std::clamp<qint64>(owned, 0, std::max<qint64>(required, 0));
  if (known && owned >= required) ++completion.completeLines;
}

}  // namespace

ChecklistCompletion checklistCompletion(const BrickSet& copy, const ChecklistLines* lines) {
  ChecklistCompletion completion;
  const auto entries = copy.inventoryEntryList();
  if (entries.isEmpty()) return completion;
  if (lines && !lines->isEmpty()) {
    QHash<QString, qint32> owned;
    for (const auto& entry : entries) {
      if (const auto key = entryLineKey(*entry)) owned.insert(*key, entry->quantityOwned());
    }
    for (auto line = lines->cbegin(); line != lines->cend(); ++line)
      count(completion, owned.value(line.key()), *line, true);
    return completion;
  }
  for (const auto& entry : entries) {
    const auto line = entry->catalogSetPart();
    count(completion, entry->quantityOwned(), line ? line->quantity() : 0, line != nullptr);
  }
  return completion;
}

}  // namespace pellworth
