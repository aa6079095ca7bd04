#pragma once

#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterField.h"

#include <QList>

namespace pellworth {

// Rules of one field, in rule order. The rules engine joins them as alternatives (OR), except
// negating ones, which must all hold as well: "is not CASTLE" and "is not TOWN" is neither.
struct RuleGroup {
  FilterFieldID fieldID;
  QList<FilterCondition> conditions;
};

// Groups in the order each field first appears.
QList<RuleGroup> groupByField(const QList<FilterCondition>& conditions);

// The first field with that id, or null.
const FilterField* findField(const QList<FilterField>& fields, FilterFieldID id);

}  // namespace pellworth
