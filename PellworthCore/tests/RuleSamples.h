/*
 * Builds one plausible rule for a field and operator, so that tests can walk through every pair a
 * domain offers. The operator is looked at first and then the field's value kind, since both
 * decide the shape of the value.
 */
#pragma once

#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterField.h"

namespace pellworth::test {

// A rule on `field` with `op` and a value of the kind the editor would give it.
inline FilterCondition sampleRule(const FilterField& field, FilterOperator op) {
  using K = FilterValueType::Kind;
  using O = FilterOperator;
  const auto make = [&](const FilterValue& value) { return FilterCondition::make(field.id, op, value); };
  // These operators take no value whatever the field's kind, so they are handled before the
  // switch.
  if (op == O::isNil || op == O::isNotNil) return make(FilterValue::none());
  switch (field.valueType.kind) {
    // The first option is taken, so an enumPicker field must list at least one.
    case K::enumPicker: return make(FilterValue::string(field.valueType.options.first().value()));
    case K::boolean: return make(FilterValue::boolean(true));
    case K::string:
    case K::color: return make(FilterValue::string(QStringLiteral("3001")));
    case K::theme: return make(FilterValue::string(QStringLiteral("Town > Police")));
    case K::date:
      // Relative operators count days back, while the other date operators take a point in time.
      if (op == O::withinLast || op == O::beforeLast) return make(FilterValue::daysAgo(30));
      return make(*FilterValue::date(QDateTime::currentDateTimeUtc()));
    case K::number:
      if (op == O::inRange) return make(*FilterValue::numberRange(5, 50));
      return make(*FilterValue::number(19.99));
    case K::integer:
      if (op == O::inRange) return make(FilterValue::integerRange(1990, 2000));
      return make(FilterValue::integer(2));
    case K::inventoryFilter:
      return make(FilterValue::inventoryFilter({QStringLiteral("3001"), QStringLiteral("Brick"), {}, 1, std::nullopt}));
  }
  return make(FilterValue::none());
}

}  // namespace pellworth::test
