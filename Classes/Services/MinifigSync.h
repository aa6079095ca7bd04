#pragma once

#include "CancellationToken.h"
#include "Services/ImportStage.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class BrickSet;
class ManagedObjectContext;
class PersistenceController;
class RebrickableCatalog;
class UserDefaults;

// Keeps the minifigure records of owned copies in step with the catalog: each untrashed copy
// of a set has one record per figure its set lists (sourced from the copy), unless the owned
// records of that figure already reach what all untrashed copies together call for. The
// functions run on the thread of the context they are given and save only where they say so.

// Figure number → how many owned records all untrashed copies together call for.
using ExpectedMinifigCounts = QHash<QString, int>;

struct MinifigSyncEnvironment {
  std::shared_ptr<RebrickableCatalog> catalog;  // null: no catalog open
  UserDefaults* defaults = nullptr;             // for the migration flag
  std::function<QDateTime()> now;               // empty: the system clock
  // Once cancelled, the sync ends at its next step with CancelledError, storing none of its
  // records (they are made at the next run).
  CancellationToken cancellation{};
  // Tests: told at each step where a cancellation is heeded.
  std::function<void(ImportStage)> stageReached{};

  // The shared catalog, the standard settings and the system clock.
  static MinifigSyncEnvironment standard();
  // A step where a cancellation is heeded: tells stageReached, then throws CancelledError once
  // cancelled.
  void reach(ImportStage stage) const;
};

// Once per installation the removal of orphaned trashed records and the legacy repair, then the
// records of every untrashed copy. Every count is read first; then the context's pending changes
// (the repair's among them) are saved, and the new records stored as rows in batches of one
// transaction, which other contexts hear of once. The migration flag is set only once its changes
// are saved. A failed save of the pending changes leaves them pending and makes no record; a
// failed batch keeps none of the records (both logged); a read that fails throws ObjectStoreError
// before anything is saved, the flag unset. A cancellation throws CancelledError, the records'
// transaction rolled back.
void syncCollectionMinifigs(ManagedObjectContext& context);
void syncCollectionMinifigs(ManagedObjectContext& context, const MinifigSyncEnvironment& environment);

// The start-up sync of a main window: syncCollectionMinifigs in a background context of its own.
// Runs are serialised across the process, so windows shown together (restored at launch) never
// each create the same missing figures: a call while another runs returns at once and leaves its
// run to the running call, which makes it before it returns. A cancelled run is logged and left to
// the next start. Blocking: call it off the main thread.
void syncCollectionMinifigsInOwnContext(PersistenceController& store);
void syncCollectionMinifigsInOwnContext(PersistenceController& store, const MinifigSyncEnvironment& environment);

// Creates the copy's missing records; computes the expected counts when none are given. When a
// count cannot be read it logs the failure, makes nothing and throws the ObjectStoreError.
void syncMinifigsForBrickSet(BrickSet& copy, ManagedObjectContext& context,
                             const std::optional<ExpectedMinifigCounts>& expectedCounts = std::nullopt);
void syncMinifigsForBrickSet(BrickSet& copy, ManagedObjectContext& context,
                             const std::optional<ExpectedMinifigCounts>& expectedCounts,
                             const MinifigSyncEnvironment& environment);

// Throws ObjectStoreError when the copies cannot be read.
ExpectedMinifigCounts expectedMinifigCounts(ManagedObjectContext& context, const RebrickableCatalog& catalog);

// Gives records without a source type one ("set" with a set number, else "external") and links
// records that name a set number to the earliest-added untrashed copy of that set. Throws
// ObjectStoreError when the records or the copies cannot be read.
void migrateLegacyMinifigs(ManagedObjectContext& context);

// Deletes the trashed records taken from a copy that no longer exists: earlier versions kept a
// deleted copy's figures, trashed and linked to nothing, where no window showed them. Throws
// ObjectStoreError when the delete fails.
void removeOrphanedTrashedMinifigs(ManagedObjectContext& context);

// A copy's disposal reaches its figures (not its price); undoing it clears theirs. Both throw
// ObjectStoreError when the figures cannot be read, having changed none: the caller abandons the
// copy's change rather than save it without its figures.
void propagateDisposalToMinifigs(const BrickSet& copy, ManagedObjectContext& context);
// A copy's trash state reaches its figures; a trashed copy without a date stamps them now.
void propagateTrashToMinifigs(const BrickSet& copy, ManagedObjectContext& context,
                              const std::function<QDateTime()>& now = {});

}  // namespace pellworth
