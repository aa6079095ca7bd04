#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellworth {

class ManagedObject;
class ManagedObjectContext;
class SidebarViewModel;

// The smart-collection section's changes to the store, made in the view context and saved. Each
// returns the reason when it could not be done or saved (the caller shows it), none on success.
namespace SmartCollectionActions {

// Inserts a copy right after the collection, named "<name> Copy", with a new id and dates.
std::optional<QString> duplicate(ManagedObjectContext& context, const QUuid& id);
// Moves the rows at `sources` (positions in sidebar order) to `destination` and numbers every row
// by its new position.
std::optional<QString> move(ManagedObjectContext& context, const QSet<int>& sources, int destination);
// Deletes the collection; when the sidebar shows it, the sidebar moves to all sets first. The
// other collections keep their sort orders.
std::optional<QString> remove(ManagedObjectContext& context, const QUuid& id, SidebarViewModel* sidebar);

// The delete confirmation's message: the collection's name, and that what it lists (sets,
// minifigures or parts, as its domain shows) stays.
QString deleteConfirmationMessage(const ManagedObject& record);

}  // namespace SmartCollectionActions
}  // namespace pellworth
