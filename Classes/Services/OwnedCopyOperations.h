#pragma once

#include "ObjectStore/ObjectID.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class BrickSet;
class CatalogSet;
class MinifigCollectionItem;
class ManagedObjectContext;

// The changes to owned copies that the copy lists, the editor and the trash make in the view
// context. Each saves the context at once and returns the reason when the save failed (logged
// here; the caller shows it), none on success. A failed save rolls the context back to the store,
// so the change is neither shown as done nor written later by an unrelated save.
namespace OwnedCopyOperations {

using Clock = std::function<QDateTime()>;

// A new copy of the set: a new id, added now, acquisition "unknown"; none when it could not be
// made. Its minifigures come with the next collection-wide figure sync.
struct Added {
  std::shared_ptr<BrickSet> copy;
  std::optional<QString> error;
};
Added addCopy(CatalogSet& set, ManagedObjectContext& context, const Clock& now = {});
// A new copy of the same set holding the original's acquisition, condition, disposal and notes;
// its own id and date added, never trashed, no checklist entries.
Added duplicateCopy(const BrickSet& original, ManagedObjectContext& context, const Clock& now = {});

// Trashed now; its minifigures follow. When they cannot be read, nothing is saved (the context is
// rolled back) and the failure is returned, as with a failed save.
std::optional<QString> moveToTrash(BrickSet& copy, ManagedObjectContext& context, const Clock& now = {});
// Active again; its minifigures follow, or nothing is saved (as moveToTrash).
std::optional<QString> restoreFromTrash(BrickSet& copy, ManagedObjectContext& context);
// Saves the copy's edited values, its disposal reaching its minifigures. Throws the store's error
// (ObjectStoreError) when the figures cannot be read or the save is refused; the caller then rolls
// the context back, and nothing is stored.
void writeEdited(BrickSet& copy, ManagedObjectContext& context);
// A minifigure copy trashed by itself made active again, saved.
std::optional<QString> restoreMinifigFromTrash(MinifigCollectionItem& figure, ManagedObjectContext& context);
// Deletes the copies of sets (with their checklist entries and minifigure copies, by the store's
// delete rules) and of minifigures, in one transaction. Ids that no longer name a copy are skipped.
std::optional<QString> deletePermanently(const QList<ObjectID>& copies, ManagedObjectContext& context);

// Saves the context; on failure rolls it back and returns the failure's text (logged).
std::optional<QString> save(ManagedObjectContext& context, const char* what);

}  // namespace OwnedCopyOperations
}  // namespace pellworth
