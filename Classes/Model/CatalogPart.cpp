/*
 * Finds the inventory lines that use a part, through the inverse of CatalogSetPart::catalogPart().
 */
#include "Model/CatalogPart.h"

#include "Model/CatalogSetPart.h"

namespace pellworth {

QList<std::shared_ptr<CatalogSetPart>> CatalogPart::catalogSetParts() const {
  return relatedObjects<CatalogSetPart>(QStringLiteral("catalogSetParts"));
}

}  // namespace pellworth
