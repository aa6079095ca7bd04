/*
 * Owns the built-in domain objects and answers lookups over them by linear search. The list from
 * allDomains is the base of the rest: domain searches it by id, fieldName goes on to search that
 * domain's fields, and groupedDomains sorts it into sections.
 */
#include "SmartCollections/FilterDomainRegistry.h"

#include "SmartCollections/FilterDomains.h"

namespace pellworth::FilterDomainRegistry {

const QList<const FilterDomain*>& allDomains() {
  // Function-local statics: built once, thread-safely, and never destroyed before use ends.
  static const MyCollectionDomain myCollection;
  static const MyMinifiguresDomain myMinifigures;
  static const MyPartsDomain myParts;
  static const AllSetsDomain allSets;
  static const AllMinifiguresDomain allMinifigures;
  static const AllPartsDomain allParts;
  // The order here is the order of domains inside each section of groupedDomains.
  static const QList<const FilterDomain*> domains{&myCollection, &myMinifigures,  &myParts,
                                                  &allSets,      &allMinifigures, &allParts};
  return domains;
}

const FilterDomain* domain(const QString& id) {
  for (const FilterDomain* candidate : allDomains()) {
    if (candidate->id() == id) return candidate;
  }
  return nullptr;
}

QString fieldName(const QString& domainID, FilterFieldID id) {
  if (const FilterDomain* known = domain(domainID)) {
    // fields() builds and localises the whole list at each call, so repeated name lookups are best
    // kept out of tight loops.
    for (const FilterField& field : known->fields())
      if (field.id == id) return field.displayName;
  }
  return FilterFieldIDs::rawValue(id);
}

QList<DomainSection> groupedDomains() {
  QList<DomainSection> sections;
  for (DomainGroup group : DomainGroups::allCases()) {
    DomainSection section{group, {}};
    for (const FilterDomain* candidate : allDomains()) {
      if (candidate->group() == group) section.domains.append(candidate);
    }
    if (!section.domains.isEmpty()) sections.append(section);
  }
  return sections;
}

}  // namespace pellworth::FilterDomainRegistry
