#pragma once

#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterField.h"

#include <QDate>
#include <QList>

#include <optional>

namespace pellworth {

// How a rule row keeps a rule's operator and value fitting its field: what follows a change of
// field or operator, and which fields its field picker offers.
namespace ConditionRowRules {

// The field of `fields` the rule is on; none when the list lacks it.
std::optional<FilterField> selectedField(const FilterCondition& rule, const QList<FilterField>& fields);
// The fields the picker offers: those not hidden, and the rule's own hidden field last.
QList<FilterField> pickerFields(const FilterCondition& rule, const QList<FilterField>& fields);
// The row's summary form: a part or minifigure pick on a known field.
bool showsSummary(const FilterCondition& rule, const QList<FilterField>& fields);

// The user picked another field: its starting operator and value. Unchanged for a field not in
// `fields`; false then.
bool fieldChanged(FilterCondition& rule, const QList<FilterField>& fields);
// The operator changed: a value of the kind the new operator needs.
void operatorChanged(FilterCondition& rule, const FilterField& field, QDate today = QDate::currentDate());
// An operator the field does not offer becomes its first one (equals when it offers none).
void ensureValidOperator(FilterCondition& rule, const FilterField& field);

}  // namespace ConditionRowRules
}  // namespace pellworth
