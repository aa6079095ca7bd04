/*
 * Resolves a figure's link to the owned copy it came from and derives the text that names its
 * origin. The text is worked out at each call, from the relationship first and the stored set
 * number second, so it follows changes of either.
 */
#include "Model/MinifigCollectionItem.h"

#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "SetNumberNormalizer.h"

namespace pellworth {

std::shared_ptr<BrickSet> MinifigCollectionItem::sourceBrickSet() const {
  return relatedObject<BrickSet>(QStringLiteral("sourceBrickSet"));
}

void MinifigCollectionItem::setSourceBrickSet(const BrickSet* value) {
  setObject(QStringLiteral("sourceBrickSet"), value);
}

QString MinifigCollectionItem::sourceDisplayName() const {
  if (const auto source = sourceBrickSet()) {
    const auto set = source->catalogSet();
    if (!set) return {};
    // A set with neither a name nor a number gives an empty text.
    return set->name().value_or(set->setNumber().value_or(QString()));
  }
  if (const auto number = sourceSetNumber()) return SetNumberNormalizer::displayNumber(*number);
  return displayName(MinifigSourceType::external);
}

}  // namespace pellworth
