/*
 * Describes the records that a BrickEconomy answer is decoded into: a response wrapper around a
 * payload, and the set payload with its price events. Decoding starts at the wrapper and passes
 * the inner node down to the payload's own fromJson.
 */
#pragma once

#include "Decimal.h"
#include "Json/JsonNode.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// The set API's answers, decoded with snake_case keys converted to camel case. Every
// field is optional, but a present value of another type fails the whole answer.

struct BrickEconomyPriceEvent {
  // Kept as the text received; nothing here parses or checks it as a date.
  QString date;
  Decimal value;
  static BrickEconomyPriceEvent fromJson(const JsonNode& node);
};

// The field order is part of the contract with fromJson, which initialises by position.
struct BrickEconomySet {
  std::optional<QString> setNumber;
  std::optional<QString> name;
  std::optional<QString> theme;
  std::optional<QString> subtheme;
  std::optional<qint64> year;
  std::optional<bool> retired;
  std::optional<qint64> piecesCount;
  std::optional<qint64> minifigsCount;
  // Decoded separately from minifigsCount, and the two are not compared, so either may be present
  // without the other.
  std::optional<QList<QString>> minifigs;
  std::optional<QString> availability;
  std::optional<Decimal> retailPriceUs;
  std::optional<Decimal> retailPriceUk;
  std::optional<Decimal> retailPriceCa;
  std::optional<Decimal> retailPriceEu;
  std::optional<Decimal> retailPriceAu;
  std::optional<QString> ean;
  std::optional<QString> upc;
  std::optional<QString> releasedDate;
  std::optional<QString> retiredDate;
  std::optional<Decimal> currentValueNew;
  std::optional<Decimal> currentValueUsed;
  std::optional<Decimal> currentValueUsedLow;
  std::optional<Decimal> currentValueUsedHigh;
  std::optional<Decimal> forecastValueNew2Years;
  std::optional<Decimal> forecastValueNew5Years;
  std::optional<Decimal> rollingGrowthLastyear;
  std::optional<Decimal> rollingGrowth12Months;
  // An unset history differs from an empty list, so test the optional before reading the events.
  std::optional<QList<BrickEconomyPriceEvent>> priceEventsNew;
  std::optional<QList<BrickEconomyPriceEvent>> priceEventsUsed;
  std::optional<QString> currency;

  static BrickEconomySet fromJson(const JsonNode& node);
};

// Payload must offer a static fromJson taking a JsonNode. For {"data": {"name": "X"}}, a
// BrickEconomySet payload has the name "X" and its other fields unset.
template <typename Payload>
struct BrickEconomyResponse {
  Payload data;

  static BrickEconomyResponse fromJson(const JsonNode& node) {
    return BrickEconomyResponse{Payload::fromJson(node.at(QStringLiteral("data")))};
  }
};

}  // namespace pellworth
