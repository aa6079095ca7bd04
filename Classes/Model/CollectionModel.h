#pragma once

#include "ObjectStore/ObjectModel.h"

namespace pellworth {

// The collection store's object model: the fourteen entities with their attributes,
// relationships and delete rules, each made as its entity class.
//
// Delete rules (only the system's own deletes reach them: owned copies, checklist entries,
// wish-list items, minifigures, smart collections, cached rows, credentials):
//   BrickSet → partInventoryEntries: cascade (a copy's checklist goes with it);
//   BrickSet → minifigCollectionItems: nullify (the figures stay, as loose figures that still
//     name their source set number);
//   APICredential → tokens: cascade;
//   CatalogSet → catalogSetParts, cachedPriceGuides, cachedInstructions: cascade (they only
//     describe that set); CatalogSet → brickSets: nullify (owned copies are never lost);
//   CatalogSetPart → partInventoryEntries, CatalogPart / CatalogColor → catalogSetParts:
//     nullify (the user's counts are never deleted by a catalog change).
// Every to-one side is nullify: deleting a checklist entry, token or guide leaves its owner.
ObjectModel collectionModel();

}  // namespace pellworth
