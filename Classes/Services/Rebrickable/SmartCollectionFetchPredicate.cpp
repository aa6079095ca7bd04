/*
 * Builds one store predicate from a smart collection's domain and rules by handing them to
 * FilterQueryEngine together with look-ups that ask the parts catalog. The overload for a saved
 * collection unpacks it and calls the one taking a domain and conditions, so both share one path.
 */
#include "Services/Rebrickable/SmartCollectionFetchPredicate.h"

#include "Model/SmartCollection.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "SmartCollections/FilterQueryEngine.h"

namespace pellworth {

Predicate smartCollectionFetchPredicate(const std::optional<QString>& domainID,
                                        const QList<FilterCondition>& conditions) {
  const FilterDomain* domain = FilterDomainRegistry::domain(domainID.value_or(QStringLiteral("myCollection")));
  if (!domain) return Predicate::falsePredicate();

  const auto figNumsForPart = [](const QString& partReference) -> QStringList {
    const std::shared_ptr<RebrickableCatalog> catalog = RebrickableCatalog::shared();
    return catalog ? catalog->minifigNumbersContainingPart(partReference) : QStringList();
  };
  const auto colorGroupResolver = [](const QString& rawValue) -> QList<qint64> {
    // A raw value that names no ColorGroup ends here with no ids, so the catalog's resolver is
    // asked only about groups the program knows.
    if (!fromRawValue<ColorGroup>(rawValue)) return {};
    const std::shared_ptr<RebrickableCatalog> catalog = RebrickableCatalog::shared();
    return catalog ? catalog->colorGroupResolver()(rawValue) : QList<qint64>();
  };
  const auto setNumbersForInventory = [](const FilterQueryEngine::InventoryFilterRequest& request) -> QStringList {
    const std::shared_ptr<RebrickableCatalog> catalog = RebrickableCatalog::shared();
    return catalog ? catalog->setNumbersContainingPart(request.fieldID, request.identifier, request.colorGroupRawValues)
                   : QStringList();
  };
  const std::shared_ptr<RebrickableCatalog> catalog = RebrickableCatalog::shared();
  // Taken from the catalog while the predicate is being built, whereas the lambdas above ask for
  // the shared catalog each time they run.
  const FilterQueryEngine::PartRefResolver elements =
      catalog ? catalog->elementResolver() : FilterQueryEngine::PartRefResolver();
  return FilterQueryEngine::buildPredicate(*domain, conditions, figNumsForPart, colorGroupResolver,
                                           setNumbersForInventory, elements);
}

Predicate smartCollectionFetchPredicate(const SmartCollection& collection) {
  // Tested before conditions() is read, because the engine would otherwise build from a list that
  // lacks the unreadable rules.
  if (collection.hasUnreadableConditions()) return Predicate::falsePredicate();
  return smartCollectionFetchPredicate(collection.domain(), collection.conditions());
}

}  // namespace pellworth
