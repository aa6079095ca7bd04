/*
 * Converts lists of price records to the JSON text of a guide's columns and back, through one pair
 * of templates shared by the three record types.
 */
#include "Services/CachedPriceGuideJSON.h"

#include "Json/JsonList.h"
#include "Model/CachedPriceGuide.h"

namespace pellworth::CachedPriceGuideJSON {

namespace {

template <typename T>
std::optional<QString> encode(const QList<T>& records) {
  if (records.isEmpty()) return std::nullopt;
  return QString::fromUtf8(encodeJsonList(records));
}

// T appears only in the result, so each caller has to name the record type.
template <typename T>
QList<T> decode(const std::optional<QString>& column) {
  if (!column) return {};
  // Text that fails to decode ends as an empty list, so callers cannot tell it from an absent
  // column.
  return decodeJsonList<T>(column->toUtf8()).value_or(QList<T>());
}

}  // namespace

std::optional<QString> encodeForecasts(const QList<PriceForecast>& forecasts) { return encode(forecasts); }

std::optional<QString> encodeGrowthRates(const QList<PriceGrowthRate>& growthRates) { return encode(growthRates); }

std::optional<QString> encodePriceDetails(const QList<PriceSale>& sales) { return encode(sales); }

QList<PriceForecast> forecasts(const CachedPriceGuide& guide) { return decode<PriceForecast>(guide.forecastsJSON()); }

QList<PriceGrowthRate> growthRates(const CachedPriceGuide& guide) {
  return decode<PriceGrowthRate>(guide.growthRatesJSON());
}

// Takes the text from the guide and leaves the decoding to decodePriceDetails, which needs no
// guide.
QList<PriceSale> priceDetails(const CachedPriceGuide& guide) { return decodePriceDetails(guide.priceDetailJSON()); }

QList<PriceSale> decodePriceDetails(const std::optional<QString>& column) { return decode<PriceSale>(column); }

}  // namespace pellworth::CachedPriceGuideJSON
