/*
 * Runs an edit's save at once and queues it when the store answers busy. The queue is one list per
 * context, keyed by owner and target. It is tried again when the context reports that long
 * transactions have ended, or by a posted call when the store is free again right after a refusal.
 * `run` returns the first attempt's result; a queued save's final one comes through `ended`.
 */
#include "ViewModels/Inventory/HeldSaves.h"

#include "AppLogger.h"
#include "Concurrency/ServiceThreads.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/CaughtFailure.h"

namespace pellworth {

HeldSaves& HeldSaves::of(ManagedObjectContext& context) {
  if (auto* held = context.findChild<HeldSaves*>(QString(), Qt::FindDirectChildrenOnly)) return *held;
  return *new HeldSaves(context);
}

HeldSaves::HeldSaves(ManagedObjectContext& context) : QObject(&context), context_(context) {
  connect(&context_, &ManagedObjectContext::longTransactionsEnded, this, &HeldSaves::retry);
}

HeldSaves::Written HeldSaves::attempt(const Save& save) {
  Written written;
  bool busy = false;
  const auto failure = caughtFailure("saving an edited copy", [&] {
    try {
      written = save();
    } catch (const ObjectStoreError& error) {
      // Noted before the error goes on, since `caughtFailure` hands back just the failure.
      busy = error.isBusy();
      throw;
    }
  });
  if (failure) {
    context_.rollback();  // nothing half-written may ride along with a later save
    written = {false, failure, busy};
  }
  return written;
}

HeldSaves::Outcome HeldSaves::run(Owner owner, const ObjectID& target, const Save& save) {
  const Written written = attempt(save);
  // Dropped whatever the outcome: an older save left in the list would later write its values over
  // these.
  held_.removeIf([&](const Held& held) { return held.owner == owner && held.target == target; });
  if (!written.busy) return {written, false};
  held_.append({owner, target, save});
  // The transaction may have ended since the refusal, its end told already.
  if (!context_.isStoreBusy()) postToMainThread(this, [this] { retry(); });
  return {written, true};
}

bool HeldSaves::isHeld(Owner owner, const ObjectID& target) const {
  return std::any_of(held_.cbegin(), held_.cend(),
                     [&](const Held& held) { return held.owner == owner && held.target == target; });
}

void HeldSaves::retry() {
  // The list is emptied first, so that a save still busy, or a slot of `ended` calling `run`, adds
  // to a new list and not to the one being walked.
  const QList<Held> waiting = std::exchange(held_, {});
  for (const Held& held : waiting) {
    const Written written = attempt(held.save);
    if (written.busy) {
      held_.append(held);
      continue;
    }
    if (written.error)
      qCWarning(AppLogger::persistence()) << "[Editor] a held edit could not be saved:" << *written.error;
    emit ended(held.owner, held.target, written);
  }
}

}  // namespace pellworth
