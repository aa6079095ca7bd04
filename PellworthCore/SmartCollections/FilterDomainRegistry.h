#pragma once

#include "SmartCollections/FilterDomain.h"

#include <QList>
#include <QString>

namespace pellworth {

// The fixed list of the six domains, built once per process.
namespace FilterDomainRegistry {

// myCollection, myMinifigures, myParts, allSets, allMinifigures, allParts.
const QList<const FilterDomain*>& allDomains();

// Exact, case-sensitive id match; null when no domain has that id.
const FilterDomain* domain(const QString& id);

// The name the field `id` shows in the domain `domainID`; its raw value where the domain is not
// known or has no such field.
QString fieldName(const QString& domainID, FilterFieldID id);

struct DomainSection {
  DomainGroup group;
  QList<const FilterDomain*> domains;
};
// One section per group that has domains, in group order.
QList<DomainSection> groupedDomains();

}  // namespace FilterDomainRegistry
}  // namespace pellworth
