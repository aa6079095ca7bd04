#include "CollectionEnums.h"

namespace pellworth {

QString colorName(OverallCondition condition) {
  return condition == OverallCondition::new_ ? QStringLiteral("green") : QStringLiteral("blue");
}

}  // namespace pellworth
