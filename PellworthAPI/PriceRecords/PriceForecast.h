#pragma once

#include "Decimal.h"

#include <QString>

namespace pellworth {

class JsonNode;
class JsonWriter;

// An expected future value ("2 Years", "5 Years") in the result's currency.
struct PriceForecast {
  QString period;
  Decimal value;

  bool operator==(const PriceForecast&) const = default;

  void writeJson(JsonWriter& writer) const;
  static PriceForecast fromJson(const JsonNode& node);
};

}  // namespace pellworth
