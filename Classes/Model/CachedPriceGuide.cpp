#include "Model/CachedPriceGuide.h"

#include "Model/CatalogSet.h"

namespace pellworth {

std::shared_ptr<CatalogSet> CachedPriceGuide::catalogSet() const {
  return relatedObject<CatalogSet>(QStringLiteral("catalogSet"));
}

std::optional<Decimal> CachedPriceGuide::marketPrice() const {
  const std::optional<Decimal> average = avgPrice();
  if (average && *average == Decimal(0) && quantitySold() == 0 && totalQuantity() == 0) return std::nullopt;
  return average;
}

void CachedPriceGuide::setCatalogSet(const CatalogSet* value) { setObject(QStringLiteral("catalogSet"), value); }

}  // namespace pellworth
