/*
 * Checks whether a value suits an operator on a field of a given kind. The operator is asked
 * first, and only those that set no value type of their own reach the comparison with the field's
 * kind.
 */
#include "SmartCollections/FilterValueType.h"

namespace pellworth {

bool FilterValueType::fits(FilterOperator op, const FilterValue& value) const {
  using Type = FilterValue::ValueType;
  const Type type = value.type();
  switch (op) {
    case FilterOperator::isNil:
    // The value is not looked at, so one left over from another operator does no harm here.
    case FilterOperator::isNotNil: return true;
    case FilterOperator::withinLast:
    case FilterOperator::beforeLast: return type == Type::daysAgo;
    case FilterOperator::inRange:
      return (kind == Kind::integer && type == Type::integerRange) ||
             (kind == Kind::number && type == Type::numberRange);
    default: break;
  }
  switch (kind) {
    case Kind::enumPicker:
    case Kind::string:
    case Kind::theme:
    case Kind::color: return type == Type::string;
    case Kind::boolean: return type == Type::boolean;
    case Kind::date: return type == Type::date;
    // A whole number suits a number field, but the integer case below does not take a number
    // value, not even 5.0.
    case Kind::number: return type == Type::number || type == Type::integer;
    case Kind::integer: return type == Type::integer;
    case Kind::inventoryFilter: return type == Type::inventoryFilter;
  }
  return false;
}

}  // namespace pellworth
