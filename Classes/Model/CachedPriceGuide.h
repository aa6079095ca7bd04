#pragma once

#include "Decimal.h"
#include "ObjectStore/ManagedObject.h"

#include <QDateTime>

namespace pellworth {

class CatalogSet;

// One price guide of one price service for one catalog set.
class CachedPriceGuide : public ManagedObject {
 public:
  static QString entityName() { return QStringLiteral("CachedPriceGuide"); }

  PELLWORTH_ATTRIBUTE(std::optional<QString>, providerName, setProviderName)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, conditionType, setConditionType)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, guideType, setGuideType)
  PELLWORTH_ATTRIBUTE(std::optional<Decimal>, minPrice, setMinPrice)
  PELLWORTH_ATTRIBUTE(std::optional<Decimal>, avgPrice, setAvgPrice)
  PELLWORTH_ATTRIBUTE(std::optional<Decimal>, qtyAvgPrice, setQtyAvgPrice)
  PELLWORTH_ATTRIBUTE(std::optional<Decimal>, maxPrice, setMaxPrice)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, currency, setCurrency)
  PELLWORTH_ATTRIBUTE(qint32, quantitySold, setQuantitySold)
  PELLWORTH_ATTRIBUTE(qint32, totalQuantity, setTotalQuantity)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, lastFetchDate, setLastFetchDate)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, priceDetailJSON, setPriceDetailJSON)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, forecastsJSON, setForecastsJSON)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, growthRatesJSON, setGrowthRatesJSON)

  // The average, unless the guide holds no price: none stored, or the zero a service sends
  // for a guide of no sales and no listings.
  std::optional<Decimal> marketPrice() const;
  // Whether the guide holds only those zeros of no sales and no listings.
  bool holdsNoSales() const;
  // The same rule as a store predicate over the guide named `variable` ("$g" in a SUBQUERY), so
  // that lists and counts call the sets without a price that cards and cells show without one.
  static QString marketPriceCondition(const QString& variable);

  std::shared_ptr<CatalogSet> catalogSet() const;
  void setCatalogSet(const CatalogSet* value);
};

}  // namespace pellworth
