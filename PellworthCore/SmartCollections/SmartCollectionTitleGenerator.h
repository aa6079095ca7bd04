#pragma once

#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterField.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pellworth {

// Names an unnamed smart collection after its rules: one short phrase per rule, joined with
// ", " (for example "2015+, 500+ pcs").
namespace SmartCollectionTitleGenerator {

using PartNameLookup = std::function<std::optional<QString>(const QString& partNumber)>;

// Rules whose field is not among `fields`, or whose value does not fit the field, add nothing;
// the empty text when no rule adds a phrase.
QString title(const QList<FilterCondition>& conditions, const QList<FilterField>& fields,
              const PartNameLookup& partNameLookup = {});

}  // namespace SmartCollectionTitleGenerator
}  // namespace pellworth
