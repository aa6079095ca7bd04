/*
 * Adjusts a rule when its field or operator changes, and picks the fields its row offers. The
 * functions hold no state: they work on the rule and the field or field list passed in, and the
 * changing ones edit the rule in place. A new field replaces both operator and value, while a new
 * range or days-ago operator keeps a value already of that kind.
 */
#include "ViewModels/SmartCollections/ConditionRowRules.h"

#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"

#include <algorithm>

namespace pellworth::ConditionRowRules {

std::optional<FilterField> selectedField(const FilterCondition& rule, const QList<FilterField>& fields) {
  const auto found =
      std::find_if(fields.begin(), fields.end(), [&](const FilterField& field) { return field.id == rule.fieldID; });
  if (found == fields.end()) return std::nullopt;
  return *found;
}

QList<FilterField> pickerFields(const FilterCondition& rule, const QList<FilterField>& fields) {
  QList<FilterField> shown;
  for (const FilterField& field : fields)
    if (!field.hiddenFromFieldPicker) shown.append(field);
  // A hidden field stays selectable on a rule that already uses it, or the picker could not show
  // the rule's current choice.
  const bool listed =
      std::any_of(shown.begin(), shown.end(), [&](const FilterField& field) { return field.id == rule.fieldID; });
  if (!listed) {
    if (const auto own = selectedField(rule, fields)) shown.append(*own);
  }
  return shown;
}

bool showsSummary(const FilterCondition& rule, const QList<FilterField>& fields) {
  return rule.value.asInventoryFilter() && selectedField(rule, fields);
}

bool fieldChanged(FilterCondition& rule, const QList<FilterField>& fields) {
  const auto field = selectedField(rule, fields);
  if (!field) return false;
  rule.op = SmartCollectionEditorViewModel::defaultOperator(*field);
  rule.value = SmartCollectionEditorViewModel::defaultValue(*field);
  return true;
}

void operatorChanged(FilterCondition& rule, const FilterField& field, QDate today) {
  switch (rule.op) {
    case FilterOperator::isNil:
    case FilterOperator::isNotNil: rule.value = FilterValue::none(); return;
    case FilterOperator::withinLast:
    case FilterOperator::beforeLast:
      // Going from withinLast to beforeLast keeps the number of days the user entered.
      if (!rule.value.asDaysAgo()) rule.value = FilterValue::daysAgo(30);
      return;
    case FilterOperator::inRange:
      if (field.valueType.kind == FilterValueType::Kind::integer && !rule.value.asIntegerRange()) {
        // For a year field, a day in 2024 gives 2019 to 2024; other integers start at 0 to 1000.
        rule.value = field.id == FilterFieldID::year ? FilterValue::integerRange(today.year() - 5, today.year())
                                                     : FilterValue::integerRange(0, 1000);
      } else if (field.valueType.kind == FilterValueType::Kind::number && !rule.value.asNumberRange()) {
        rule.value = *FilterValue::numberRange(0, 100);
      }
      return;
    default:
      // A range means nothing to a single-value operator, so it goes back to the field's default.
      if (rule.value.asIntegerRange() || rule.value.asNumberRange())
        rule.value = SmartCollectionEditorViewModel::defaultValue(field, today);
      return;
  }
}

void ensureValidOperator(FilterCondition& rule, const FilterField& field) {
  if (field.operators.contains(rule.op)) return;
  rule.op = field.operators.isEmpty() ? FilterOperator::equals : field.operators.first();
}

}  // namespace pellworth::ConditionRowRules
