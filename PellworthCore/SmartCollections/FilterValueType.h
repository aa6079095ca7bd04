#pragma once

#include "SmartCollections/FilterOperator.h"
#include "SmartCollections/FilterPickerOption.h"
#include "SmartCollections/FilterValue.h"

#include <QList>

namespace pellworth {

// The kind of value a field takes; tells the editor which control to show. Never stored.
struct FilterValueType {
  enum class Kind { enumPicker, boolean, string, date, number, integer, theme, color, inventoryFilter };

  Kind kind = Kind::string;
  QList<FilterPickerOption> options;  // enumPicker only

  static FilterValueType of(Kind kind) { return {kind, {}}; }
  static FilterValueType enumPicker(const QList<FilterPickerOption>& options) { return {Kind::enumPicker, options}; }

  // Whether a rule with this operator and value can be read on a field of this type, as the
  // editor writes it: a range for "in range", a day count for the day operators, nothing read
  // for "is empty" and "is not empty", else the field's own kind.
  bool fits(FilterOperator op, const FilterValue& value) const;

  // Picker types compare their option values in order (labels are ignored).
  bool operator==(const FilterValueType& other) const { return kind == other.kind && options == other.options; }
};

}  // namespace pellworth
