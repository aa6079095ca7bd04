/*
 * Finds the inventory lines that use a colour, through the inverse of
 * CatalogSetPart::catalogColor().
 */
#include "Model/CatalogColor.h"

#include "Model/CatalogSetPart.h"

namespace pellworth {

QList<std::shared_ptr<CatalogSetPart>> CatalogColor::catalogSetParts() const {
  return relatedObjects<CatalogSetPart>(QStringLiteral("catalogSetParts"));
}

}  // namespace pellworth
