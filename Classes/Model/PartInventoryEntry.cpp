#include "Model/PartInventoryEntry.h"

#include "Model/BrickSet.h"
#include "Model/CatalogSetPart.h"

namespace pellworth {

std::shared_ptr<BrickSet> PartInventoryEntry::brickSet() const {
  return relatedObject<BrickSet>(QStringLiteral("brickSet"));
}

void PartInventoryEntry::setBrickSet(const BrickSet* value) { setObject(QStringLiteral("brickSet"), value); }

std::shared_ptr<CatalogSetPart> PartInventoryEntry::catalogSetPart() const {
  return relatedObject<CatalogSetPart>(QStringLiteral("catalogSetPart"));
}

void PartInventoryEntry::setCatalogSetPart(const CatalogSetPart* value) {
  setObject(QStringLiteral("catalogSetPart"), value);
}

}  // namespace pellworth
