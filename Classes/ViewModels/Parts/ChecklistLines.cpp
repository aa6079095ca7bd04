/*
 * Measures how far a copy's parts checklist is counted. The catalog supplies the lines and their
 * quantities, the copy's entries supply the owned counts, and the line key joins the two. Totals
 * build up line by line, from which the fraction is derived.
 */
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
  // The entry's own key takes precedence; an empty one counts as absent and falls through to the
  // part and colour of its set line.
  if (const auto key = entry.lineKey(); key && !key->isEmpty()) return key;
  const auto line = entry.catalogSetPart();
  const auto part = line ? line->catalogPart() : nullptr;
  const auto color = line ? line->catalogColor() : nullptr;
  const auto partNumber = part ? part->partNumber() : std::nullopt;
  if (!partNumber || !color) return std::nullopt;
  return partLineKey(*partNumber, color->colorID());
}

void ChecklistCompletion::addLine(qint64 lineOwned, qint64 quantity) {
  const qint64 needed = std::max<qint64>(quantity, 0);
  ++lines;
  required += needed;
  // Surplus in one line cannot make up for a shortage in another: 6 owned of 4 needed adds 4, and
  // a negative count adds 0.
  owned += std::clamp<qint64>(lineOwned, 0, needed);
  if (lineOwned >= quantity) ++completeLines;
}

double ChecklistCompletion::fraction() const {
  // Testing for less than one required piece also avoids dividing by zero.
  return required < 1 ? 0 : std::min(1.0, double(owned) / double(required));
}

ChecklistCompletion checklistCompletion(const BrickSet& copy, const ChecklistLines* lines) {
  ChecklistCompletion completion;
  if (!lines || lines->isEmpty()) return completion;
  const auto entries = copy.inventoryEntryList();
  if (entries.isEmpty()) return completion;
  QHash<QString, qint32> owned;
  for (const auto& entry : entries) {
    if (const auto key = entryLineKey(*entry)) owned.insert(*key, entry->quantityOwned());
  }
  // Walking the catalog's lines rather than the entries makes an uncounted line weigh in with 0
  // owned, and leaves out entries whose key is not on the checklist.
  for (auto line = lines->cbegin(); line != lines->cend(); ++line) completion.addLine(owned.value(line.key()), *line);
  return completion;
}

}  // namespace pellworth
