#pragma once

#include "ObjectStore/Predicate.h"
#include "SmartCollections/FilterCondition.h"

#include <QList>
#include <QString>
#include <optional>

namespace pellworth {

class SmartCollection;

// The store predicate of a saved smart collection over the user's collection:
// its domain's base rules and its rules, with the catalog answering the rules on
// contained parts, minifigures and colour groups. The domain is "myCollection"
// when unset; an id no domain has gives the predicate that matches nothing.
// The look-ups read the shared catalog when they run, so a predicate built after
// a rebuild uses the new catalog, and without a catalog those rules match
// nothing.
Predicate smartCollectionFetchPredicate(const std::optional<QString>& domainID,
                                        const QList<FilterCondition>& conditions);

// The store predicate of a saved collection. Rules that are stored but cannot be read match
// nothing, so a damaged collection never lists the whole collection as its result.
Predicate smartCollectionFetchPredicate(const SmartCollection& collection);

}  // namespace pellworth
