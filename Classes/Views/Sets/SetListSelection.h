#pragma once

#include "ObjectStore/ManagedObject.h"
#include "ViewModels/Shell/SidebarItem.h"

#include <QString>

#include <memory>
#include <optional>

namespace pellworth {

class ManagedObjectContext;
class RebrickableCatalog;

// What a set list derives from its sidebar selection.
namespace SetListSelection {

// Whether the selection lists catalog sets: the catalog items, and a smart collection whose
// stored domain (none: "myCollection") is "allSets". A smart collection that cannot be read, or
// whose domain is unknown, lists owned copies.
bool isCatalogSelection(const std::optional<SidebarItem>& item, ManagedObjectContext* context);

// The stored smart collection of a smart-collection selection, read afresh; none otherwise.
ObjectPtr currentSmartCollection(const std::optional<SidebarItem>& item, ManagedObjectContext* context);

// The catalog table's identity: "theme-<id>", the collection's UUID, or "catalog".
QString catalogTableIdentity(const std::optional<SidebarItem>& item);

// The title under the list's title: the collection's rules in words when its domain is known and
// it has rules; empty otherwise. Part numbers are named through `catalog` when one is open.
QString smartCollectionSubtitle(const ObjectPtr& collection, const std::shared_ptr<RebrickableCatalog>& catalog);

// The part of the collection's first "contains part" rule, when that rule holds a non-empty text.
std::optional<QString> containsPartNumber(const ObjectPtr& collection);

}  // namespace SetListSelection
}  // namespace pellworth
