#pragma once

#include "PriceRecords/PriceForecast.h"
#include "PriceRecords/PriceGrowthRate.h"
#include "PriceRecords/PriceSale.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

class CachedPriceGuide;

// The three JSON columns of a cached price guide: each holds one JSON array of the price
// records (keys as the records name them, amounts with every digit, dates as seconds since
// 2001-01-01 UTC). An empty list is not written: the column stays absent.
namespace CachedPriceGuideJSON {

std::optional<QString> encodeForecasts(const QList<PriceForecast>& forecasts);
std::optional<QString> encodeGrowthRates(const QList<PriceGrowthRate>& growthRates);
std::optional<QString> encodePriceDetails(const QList<PriceSale>& sales);

// The decoded column; an absent or unreadable column gives the empty list.
QList<PriceForecast> forecasts(const CachedPriceGuide& guide);
QList<PriceGrowthRate> growthRates(const CachedPriceGuide& guide);
QList<PriceSale> priceDetails(const CachedPriceGuide& guide);
// The sales of a price-detail column's text (any thread).
QList<PriceSale> decodePriceDetails(const std::optional<QString>& column);

}  // namespace CachedPriceGuideJSON
}  // namespace pellworth
