#pragma once

#include "Decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace pellworth {

class JsonNode;
class JsonWriter;

// One sale or offer behind a price guide; prices are in the guide's currency.
struct PriceSale {
  std::optional<QDateTime> date;  // absent for offers
  qint64 quantity = 0;
  Decimal unitPrice;
  std::optional<QString> sellerCountryCode;
  std::optional<QString> buyerCountryCode;
  std::optional<bool> shippingAvailable;

  bool operator==(const PriceSale&) const = default;

  // Keys in field order, absent optionals left out; the date as seconds since
  // 2001-01-01 00:00:00 UTC.
  void writeJson(JsonWriter& writer) const;
  static PriceSale fromJson(const JsonNode& node);
};

// Dates in stored price details: seconds since 2001-01-01 00:00:00 UTC, fractions allowed.
Decimal secondsSinceReferenceDate(const QDateTime& date);
QDateTime dateFromReferenceSeconds(const Decimal& seconds);

}  // namespace pellworth
