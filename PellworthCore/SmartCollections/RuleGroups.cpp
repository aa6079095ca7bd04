/*
 * Gathers rules by their field and looks fields up by id, both with linear searches that keep list
 * order.
 */
#include "SmartCollections/RuleGroups.h"

namespace pellworth {

QList<RuleGroup> groupByField(const QList<FilterCondition>& conditions) {
  QList<RuleGroup> groups;
  for (const FilterCondition& condition : conditions) {
    // Rules on fields A, B, A give two groups: A with two rules, then B with one.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const RuleGroup& candidate) { return candidate.fieldID == condition.fieldID; });
    if (group == groups.end()) {
      groups.append({condition.fieldID, {condition}});
    } else {
      group->conditions.append(condition);
    }
  }
  return groups;
}

// The result points into the caller's list, so that list must outlive it and stay unchanged.
const FilterField* findField(const QList<FilterField>& fields, FilterFieldID id) {
  for (const FilterField& field : fields) {
    if (field.id == id) return &field;
  }
  return nullptr;
}

}  // namespace pellworth
