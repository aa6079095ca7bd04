#include "ViewModels/Inventory/HeldSaves.h"

#include "AppLogger.h"
#include "Concurrency/ServiceThreads.h"
#include "ObjectStore/ManagedObjectContext.h"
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
  if (auto failure = caughtFailure("saving an edited copy", [&] { written = save(); })) {
    context_.rollback();  // nothing half-written may ride along with a later save
    written = {false, failure};
  }
  return written;
}

HeldSaves::Outcome HeldSaves::run(quintptr owner, const ObjectID& target, const Save& save) {
  const Written written = attempt(save);
  held_.removeIf([&](const Held& held) { return held.owner == owner && held.target == target; });
  if (!written.error || !ManagedObjectContext::isBusyFailure(*written.error)) return {written, false};
  held_.append({owner, target, save});
  // The transaction may have ended since the refusal, its end told already.
  if (!context_.isStoreBusy()) postToMainThread(this, [this] { retry(); });
  return {written, true};
}

bool HeldSaves::isHeld(quintptr owner, const ObjectID& target) const {
  return std::any_of(held_.cbegin(), held_.cend(),
                     [&](const Held& held) { return held.owner == owner && held.target == target; });
}

bool HeldSaves::isHolding(quintptr owner) const {
  return std::any_of(held_.cbegin(), held_.cend(), [&](const Held& held) { return held.owner == owner; });
}

void HeldSaves::retry() {
  const QList<Held> waiting = std::exchange(held_, {});
  for (const Held& held : waiting) {
    const Written written = attempt(held.save);
    if (written.error && ManagedObjectContext::isBusyFailure(*written.error)) {
      held_.append(held);
      continue;
    }
    if (written.error)
      qCWarning(AppLogger::persistence()) << "[Editor] a held edit could not be saved:" << *written.error;
    emit ended(held.owner, held.target, written);
  }
}

}  // namespace pellworth
