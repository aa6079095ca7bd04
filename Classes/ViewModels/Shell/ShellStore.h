#pragma once

#include "ObjectStore/ManagedObject.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ViewModels/Shell/SidebarRows.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellworth {

// The collection-store reads the shell makes on the view context. Unless said otherwise, none
// throws: a failed read gives the fallback each describes (and is logged).
namespace ShellStore {

// All owned copies, trashed ones included; none when the count fails.
std::optional<int> brickSetCount(ManagedObjectContext& context);
// A count that cannot be read keeps its value in `last` (a badge is not emptied by a failed read).
SidebarCounts sidebarCounts(ManagedObjectContext& context, const SidebarCounts& last = {});

// Every smart collection in sidebar order (sort order, then name); empty when the fetch fails.
QList<ObjectPtr> smartCollectionsInOrder(ManagedObjectContext& context);
// The same for a read that a write acts on: throws ObjectStoreError when the fetch fails.
QList<ObjectPtr> readSmartCollectionsInOrder(ManagedObjectContext& context);
// The sidebar's rows of them; none when the fetch fails.
std::optional<QList<SidebarSmartCollection>> smartCollectionRows(ManagedObjectContext& context);
// The collection with that id, or none.
ObjectPtr smartCollection(ManagedObjectContext& context, const QUuid& id);
// The stored icon, else the icon of the collection's domain, else "folder.badge.gearshape".
QString iconName(const ManagedObject& collection);

// The catalog set numbers of the untrashed copies, and of the wishlist. A failed read throws
// ObjectStoreError: no set number is not the same as an unreadable collection.
QSet<QString> ownedSetNumbers(ManagedObjectContext& context);
QSet<QString> wishlistedSetNumbers(ManagedObjectContext& context);
// One untrashed copy of the set (store order), or none.
ObjectPtr untrashedCopy(ManagedObjectContext& context, const QString& setNumber);

// Typed reads of a record's values.
std::optional<QString> text(const ManagedObject& object, const QString& key);

}  // namespace ShellStore
}  // namespace pellworth
