#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// The comparison of a rule. The raw value (a symbol) is stored in rule texts and files.
enum class FilterOperator {
  equals,
  notEquals,
  contains,
  notContains,
  greaterThan,
  lessThan,
  greaterOrEqual,
  lessOrEqual,
  isNil,
  isNotNil,
  withinLast,
  beforeLast,
  inRange,
};

namespace FilterOperators {
QString rawValue(FilterOperator op);
// Exact match of one of the 13 symbols ("..." is three full stops); anything else gives none.
std::optional<FilterOperator> fromRawValue(const QString& raw);
QString labelKey(FilterOperator op);
// Localised label, looked up at each call.
QString displayName(FilterOperator op);
// The 13 operators in declaration order.
const QList<FilterOperator>& allCases();
// "is not", "does not contain", "is not empty": a rule that leaves values out. Such rules on one
// field must all hold ("neither"), where the others are alternatives.
bool isNegating(FilterOperator op);
}  // namespace FilterOperators

inline size_t qHash(FilterOperator op, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(op), seed); }

}  // namespace pellworth
