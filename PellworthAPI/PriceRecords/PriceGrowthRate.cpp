/*
 * Writes a growth figure as a JSON object and rebuilds it from the same keys; renaming one on one
 * side alone would break the round trip.
 */
#include "PriceRecords/PriceGrowthRate.h"

#include "Json/JsonNode.h"
#include "Json/JsonWriter.h"

namespace pellworth {

void PriceGrowthRate::writeJson(JsonWriter& writer) const {
  writer.beginObject();
  writer.key(QStringLiteral("period")).string(period);
  writer.key(QStringLiteral("percent")).decimal(percent);
  writer.endObject();
}

PriceGrowthRate PriceGrowthRate::fromJson(const JsonNode& node) {
  return PriceGrowthRate{node.at(QStringLiteral("period")).string(), node.at(QStringLiteral("percent")).decimal()};
}

}  // namespace pellworth
