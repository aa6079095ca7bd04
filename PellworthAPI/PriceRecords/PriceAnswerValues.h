#pragma once

#include "Decimal.h"

#include <QString>

#include <optional>

namespace pellworth {

// Prices and counts as a service's answer gives them. A price or count below zero is no
// value at all: it would lower averages, totals and budgets that only ever grow.
namespace PriceAnswerValues {

inline std::optional<Decimal> price(const std::optional<Decimal>& value) {
  if (value && value->isNegative() && !value->isZero()) return std::nullopt;
  return value;
}

inline std::optional<Decimal> price(const QString& text) { return price(Decimal::fromString(text)); }

inline std::optional<qint64> count(std::optional<qint64> value) {
  if (value && *value < 0) return std::nullopt;
  return value;
}

}  // namespace PriceAnswerValues
}  // namespace pellworth
