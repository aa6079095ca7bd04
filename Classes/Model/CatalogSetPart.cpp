/*
 * Connects an inventory line to its set, part and colour, and to the checklist entries that refer
 * to it. The three to-one links can be read and set here; the entries can only be read, as the
 * inverse of the "catalogSetPart" link that each entry holds.
 */
#include "Model/CatalogSetPart.h"

#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/PartInventoryEntry.h"

namespace pellworth {

std::shared_ptr<CatalogSet> CatalogSetPart::catalogSet() const {
  return relatedObject<CatalogSet>(QStringLiteral("catalogSet"));
}

void CatalogSetPart::setCatalogSet(const CatalogSet* value) { setObject(QStringLiteral("catalogSet"), value); }

std::shared_ptr<CatalogPart> CatalogSetPart::catalogPart() const {
  return relatedObject<CatalogPart>(QStringLiteral("catalogPart"));
}

void CatalogSetPart::setCatalogPart(const CatalogPart* value) { setObject(QStringLiteral("catalogPart"), value); }

std::shared_ptr<CatalogColor> CatalogSetPart::catalogColor() const {
  return relatedObject<CatalogColor>(QStringLiteral("catalogColor"));
}

void CatalogSetPart::setCatalogColor(const CatalogColor* value) { setObject(QStringLiteral("catalogColor"), value); }

// These entries outlive the line: the model's delete rule for them is Nullify.
QList<std::shared_ptr<PartInventoryEntry>> CatalogSetPart::partInventoryEntries() const {
  return relatedObjects<PartInventoryEntry>(QStringLiteral("partInventoryEntries"));
}

}  // namespace pellworth
