#pragma once

#include "Decimal.h"

#include <QString>

namespace pellworth {

class JsonNode;
class JsonWriter;

// A past growth figure ("12 Months", "Last Year") in per cent, as the service reports it.
struct PriceGrowthRate {
  QString period;
  Decimal percent;

  bool operator==(const PriceGrowthRate&) const = default;

  void writeJson(JsonWriter& writer) const;
  static PriceGrowthRate fromJson(const JsonNode& node);
};

}  // namespace pellworth
