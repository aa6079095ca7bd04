/*
 * Keeps the stored symbol and label key of each operator in one constant table and answers lookups
 * from it. Symbols and labels are fetched by the operator's number, stored symbols are read back
 * by search, and a compile-time check ties row order to the enum.
 */
#include "SmartCollections/FilterOperator.h"

#include "Localization.h"

#include <array>

namespace pellworth {

namespace {
struct OperatorText {
  FilterOperator op;
  const char* raw;
  const char* labelKey;
};

using O = FilterOperator;
// A new operator needs its row at its enum position and a larger array size. The symbols are
// stored in rules, so changing one would leave existing rules unreadable; the label keys can
// change together with the translations.
constexpr std::array<OperatorText, 13> kOperators{{
    {O::equals, "=", "smartCollection.op.equals"},
    {O::notEquals, "!=", "smartCollection.op.notEquals"},
    {O::contains, "~", "smartCollection.op.contains"},
    {O::notContains, "!~", "smartCollection.op.notContains"},
    {O::greaterThan, ">", "smartCollection.op.greaterThan"},
    {O::lessThan, "<", "smartCollection.op.lessThan"},
    {O::greaterOrEqual, ">=", "smartCollection.op.greaterOrEqual"},
    {O::lessOrEqual, "<=", "smartCollection.op.lessOrEqual"},
    {O::isNil, "nil", "smartCollection.op.isEmpty"},
    {O::isNotNil, "!nil", "smartCollection.op.isNotEmpty"},
    {O::withinLast, "within", "smartCollection.op.withinLast"},
    {O::beforeLast, "before", "smartCollection.op.beforeLast"},
    {O::inRange, "...", "smartCollection.op.inRange"},
}};

constexpr bool inDeclarationOrder() {
  for (size_t i = 0; i < kOperators.size(); ++i) {
    if (static_cast<size_t>(kOperators[i].op) != i) return false;
  }
  return true;
}
static_assert(inDeclarationOrder(), "texts are looked up by case index");

const OperatorText& entry(FilterOperator op) { return kOperators[static_cast<size_t>(op)]; }
}  // namespace

namespace FilterOperators {

QString rawValue(FilterOperator op) { return QString::fromLatin1(entry(op).raw); }

std::optional<FilterOperator> fromRawValue(const QString& raw) {
  // Whole symbols are compared, so ">=" is not taken for ">" although that row comes first.
  for (const auto& text : kOperators) {
    if (raw == QLatin1String(text.raw)) return text.op;
  }
  return std::nullopt;
}

QString labelKey(FilterOperator op) { return QString::fromLatin1(entry(op).labelKey); }

QString displayName(FilterOperator op) { return localized(labelKey(op)); }

const QList<FilterOperator>& allCases() {
  static const QList<FilterOperator> cases = [] {
    QList<FilterOperator> list;
    for (const auto& text : kOperators) list.append(text.op);
    return list;
  }();
  return cases;
}

// isNotNil counts as negating because it leaves out empty values; isNil does not.
bool isNegating(FilterOperator op) { return op == O::notEquals || op == O::notContains || op == O::isNotNil; }

}  // namespace FilterOperators
}  // namespace pellworth
