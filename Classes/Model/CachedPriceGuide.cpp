/*
 * Decides whether a stored guide has a market price, once in memory and once as a store predicate;
 * both must change together.
 */
#include "Model/CachedPriceGuide.h"

#include "Model/CatalogSet.h"

namespace pellworth {

std::shared_ptr<CatalogSet> CachedPriceGuide::catalogSet() const {
  return relatedObject<CatalogSet>(QStringLiteral("catalogSet"));
}

std::optional<Decimal> CachedPriceGuide::marketPrice() const {
  // Average 0 with nothing sold or listed yields no price; average 0 with 3 sold yields 0.
  if (holdsNoSales()) return std::nullopt;
  return avgPrice();
}

bool CachedPriceGuide::holdsNoSales() const {
  const std::optional<Decimal> average = avgPrice();
  return average && *average == Decimal(0) && quantitySold() <= 0 && totalQuantity() <= 0;
}

QString CachedPriceGuide::marketPriceCondition(const QString& variable) {
  // The negation of holdsNoSales() plus the check for a stored average; arg() fills in every place
  // of %1.
  return QStringLiteral("%1.avgPrice != nil AND (%1.avgPrice != 0 OR %1.quantitySold > 0 OR %1.totalQuantity > 0)")
      .arg(variable);
}

void CachedPriceGuide::setCatalogSet(const CatalogSet* value) { setObject(QStringLiteral("catalogSet"), value); }

}  // namespace pellworth
