/*
 * Links a booklet row to its catalog set, whose deletion removes the row by the model's cascade
 * rule.
 */
#include "Model/CachedInstructionURL.h"

#include "Model/CatalogSet.h"

namespace pellworth {

std::shared_ptr<CatalogSet> CachedInstructionURL::catalogSet() const {
  return relatedObject<CatalogSet>(QStringLiteral("catalogSet"));
}

void CachedInstructionURL::setCatalogSet(const CatalogSet* value) { setObject(QStringLiteral("catalogSet"), value); }

}  // namespace pellworth
