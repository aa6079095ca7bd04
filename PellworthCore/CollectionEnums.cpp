/*
 * Turns a copy's overall condition into a colour name or a display name, with a localized text
 * when none is set.
 */
#include "CollectionEnums.h"

#include "Localization.h"

namespace pellworth {

QString colorName(OverallCondition condition) {
  return condition == OverallCondition::new_ ? QStringLiteral("green") : QStringLiteral("blue");
}

QString overallConditionName(std::optional<OverallCondition> condition) {
  return condition ? displayName(*condition) : localized(QStringLiteral("condition.notSet"));
}

}  // namespace pellworth
