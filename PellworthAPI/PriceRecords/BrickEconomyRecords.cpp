/*
 * Turns BrickEconomy's JSON nodes into records, with a set's decoding calling the event's for its
 * two price histories.
 */
#include "PriceRecords/BrickEconomyRecords.h"

namespace pellworth {

// Both members are plain values read through at(), unlike the optional ones of the set.
BrickEconomyPriceEvent BrickEconomyPriceEvent::fromJson(const JsonNode& node) {
  return BrickEconomyPriceEvent{node.at(QStringLiteral("date")).string(), node.at(QStringLiteral("value")).decimal()};
}

// The initialisers fill the struct by position, so a new field must be added at the same place in
// both. Many neighbours share a type, and a swap among them would compile unnoticed. Keys must
// match letter for letter, such as the small "y" in "rollingGrowthLastyear".
BrickEconomySet BrickEconomySet::fromJson(const JsonNode& node) {
  const auto text = [&](const char* key) { return node.optionalString(QLatin1String(key)); };
  const auto integer = [&](const char* key) { return node.optionalInteger(QLatin1String(key)); };
  const auto number = [&](const char* key) { return node.optionalDecimal(QLatin1String(key)); };
  // Decodes the list element by element through BrickEconomyPriceEvent::fromJson.
  const auto events = [&](const char* key) {
    return node.optional(QLatin1String(key), &JsonDecode<QList<BrickEconomyPriceEvent>>::decode);
  };
  return BrickEconomySet{
      text("setNumber"),
      text("name"),
      text("theme"),
      text("subtheme"),
      integer("year"),
      node.optionalBoolean(QStringLiteral("retired")),
      integer("piecesCount"),
      integer("minifigsCount"),
      node.optional(QStringLiteral("minifigs"), &JsonDecode<QList<QString>>::decode),
      text("availability"),
      number("retailPriceUs"),
      number("retailPriceUk"),
      number("retailPriceCa"),
      number("retailPriceEu"),
      number("retailPriceAu"),
      text("ean"),
      text("upc"),
      text("releasedDate"),
      text("retiredDate"),
      number("currentValueNew"),
      number("currentValueUsed"),
      number("currentValueUsedLow"),
      number("currentValueUsedHigh"),
      number("forecastValueNew2Years"),
      number("forecastValueNew5Years"),
      number("rollingGrowthLastyear"),
      number("rollingGrowth12Months"),
      events("priceEventsNew"),
      events("priceEventsUsed"),
      text("currency"),
  };
}

}  // namespace pellworth
