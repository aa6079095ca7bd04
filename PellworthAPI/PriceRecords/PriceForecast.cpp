/*
 * Stores a forecast as a JSON object with a period and a decimal value, and reads it back through
 * the same two keys, which must stay in step.
 */
#include "PriceRecords/PriceForecast.h"

#include "Json/JsonNode.h"
#include "Json/JsonWriter.h"

namespace pellworth {

void PriceForecast::writeJson(JsonWriter& writer) const {
  writer.beginObject();
  writer.key(QStringLiteral("period")).string(period);
  writer.key(QStringLiteral("value")).decimal(value);
  writer.endObject();
}

PriceForecast PriceForecast::fromJson(const JsonNode& node) {
  return PriceForecast{node.at(QStringLiteral("period")).string(), node.at(QStringLiteral("value")).decimal()};
}

}  // namespace pellworth
