/*
 * Resolves an owned copy's relationships and derives its name and number from the linked catalog
 * set. The copy stores neither itself, so both become absent when the catalog set is deleted,
 * which clears the link but keeps the copy.
 */
#include "Model/BrickSet.h"

#include "Model/CatalogSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"

namespace pellworth {

std::shared_ptr<CatalogSet> BrickSet::catalogSet() const {
  return relatedObject<CatalogSet>(QStringLiteral("catalogSet"));
}

void BrickSet::setCatalogSet(const CatalogSet* value) { setObject(QStringLiteral("catalogSet"), value); }

QList<std::shared_ptr<PartInventoryEntry>> BrickSet::partInventoryEntries() const {
  return relatedObjects<PartInventoryEntry>(QStringLiteral("partInventoryEntries"));
}

QList<std::shared_ptr<MinifigCollectionItem>> BrickSet::minifigCollectionItems() const {
  return relatedObjects<MinifigCollectionItem>(QStringLiteral("minifigCollectionItems"));
}

std::optional<QString> BrickSet::displayName() const {
  const auto set = catalogSet();
  if (!set) return std::nullopt;
  // Only an absent name falls back to the number; a stored empty name is returned as it is.
  if (auto name = set->name()) return name;
  return set->setNumber();
}

std::optional<QString> BrickSet::setNumber() const {
  const auto set = catalogSet();
  return set ? set->setNumber() : std::nullopt;
}

}  // namespace pellworth
