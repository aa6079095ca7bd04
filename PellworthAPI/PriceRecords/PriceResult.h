#pragma once

#include "CollectionEnums.h"
#include "Decimal.h"
#include "PriceRecords/PriceForecast.h"
#include "PriceRecords/PriceGrowthRate.h"
#include "PriceRecords/PriceSale.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// One price guide: the prices of one set for one condition and guide type, as one
// service saw them. An absent value means the service gave none, never zero.
struct PriceResult {
  QString setNumber;
  PricingCondition condition;
  PricingGuideType guideType;
  std::optional<Decimal> avgPrice;
  std::optional<Decimal> qtyAvgPrice;
  std::optional<Decimal> minPrice;
  std::optional<Decimal> maxPrice;
  std::optional<qint64> quantitySold;
  std::optional<qint64> totalQuantity;
  QString currency;
  QString providerName;
  QDateTime fetchDate;
  QList<PriceForecast> forecasts;
  QList<PriceGrowthRate> growthRates;
  std::optional<Decimal> retailPrice;
  std::optional<QString> retailPriceCurrency;
  std::optional<QString> retiredDate;
  std::optional<QList<PriceSale>> priceDetail;
};

}  // namespace pellworth
