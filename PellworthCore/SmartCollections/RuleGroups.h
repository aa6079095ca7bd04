#pragma once

#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterField.h"

#include <QList>

namespace pellworth {

// Rules of one field, in rule order; the rules engine joins them with OR.
struct RuleGroup {
  FilterFieldID fieldID;
  QList<FilterCondition> conditions;
};

// Groups in the order each field first appears.
QList<RuleGroup> groupByField(const QList<FilterCondition>& conditions);

// The first field with that id, or null.
const FilterField* findField(const QList<FilterField>& fields, FilterFieldID id);

}  // namespace pellworth
