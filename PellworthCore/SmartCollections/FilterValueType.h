#pragma once

#include "SmartCollections/FilterPickerOption.h"

#include <QList>

namespace pellworth {

// The kind of value a field takes; tells the editor which control to show. Never stored.
struct FilterValueType {
  enum class Kind { enumPicker, boolean, string, date, number, integer, theme, color, inventoryFilter };

  Kind kind = Kind::string;
  QList<FilterPickerOption> options;  // enumPicker only

  static FilterValueType of(Kind kind) { return {kind, {}}; }
  static FilterValueType enumPicker(const QList<FilterPickerOption>& options) { return {Kind::enumPicker, options}; }

  // Picker types compare their option values in order (labels are ignored).
  bool operator==(const FilterValueType& other) const { return kind == other.kind && options == other.options; }
};

}  // namespace pellworth
