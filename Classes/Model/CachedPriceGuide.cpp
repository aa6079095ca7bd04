#include "Model/CachedPriceGuide.h"

#include "Model/CatalogSet.h"

namespace pellworth {

std::shared_ptr<CatalogSet> CachedPriceGuide::catalogSet() const {
  return relatedObject<CatalogSet>(QStringLiteral("catalogSet"));
}

void CachedPriceGuide::setCatalogSet(const CatalogSet* value) { setObject(QStringLiteral("catalogSet"), value); }

}  // namespace pellworth
