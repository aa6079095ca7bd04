/*
 * Keeps an editor in step with one stored copy: it loads the copy, follows changes to it in the
 * context and puts the fields back when a save is refused. loadStored must run before finishLoad,
 * which reads the failure it leaves behind and sets shown_, the id that later changes and refusals
 * are compared with.
 */
#include "ViewModels/Inventory/CopyEditorViewModel.h"

#include "AppLogger.h"
#include "Model/PreferredCurrency.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/CaughtFailure.h"
#include "UserDefaults.h"

namespace pellworth {

CopyEditorViewModel::CopyEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults, QObject* parent,
                                         QLocale locale, Clock now)
    : QObject(parent),
      context_(context),
      defaults_(defaults),
      locale_(std::move(locale)),
      now_(std::move(now)),
      pending_(new PendingSave(
          context, [this](const ObjectID& target) { return saveOf(target); }, this)) {
  connect(pending_, &PendingSave::saved, this, &CopyEditorViewModel::saved);
  // Not forwarded straight to saveFailed like the other signals: refused() restores the fields
  // before the failure is announced.
  connect(pending_, &PendingSave::saveFailed, this, &CopyEditorViewModel::refused);
  connect(pending_, &PendingSave::waitingChanged, this, &CopyEditorViewModel::waitingChanged);
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &CopyEditorViewModel::storeChanged);
}

// A null result can mean no id, no such object or a failed read; only the last sets loadFailure_,
// which is reset on entry so an old failure cannot leak into this load.
std::shared_ptr<ManagedObject> CopyEditorViewModel::loadStored(const std::optional<ObjectID>& id, const char* tag) {
  loadFailure_.reset();
  if (!id) return nullptr;
  try {
    return context_.objectIfExists(*id);
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << tag << "copy could not be read:" << error.message();
    loadFailure_ = error.message();
    return nullptr;
  }
}

// Unlike loadStored, lets a store error through to the caller and leaves loadFailure_ untouched.
std::shared_ptr<ManagedObject> CopyEditorViewModel::stored(const std::optional<ObjectID>& id) const {
  return id ? context_.objectIfExists(*id) : nullptr;
}

QDateTime CopyEditorViewModel::now() const { return now_ ? now_() : QDateTime::currentDateTimeUtc(); }

QString CopyEditorViewModel::preferredCurrency() const { return pellworth::preferredCurrency(defaults_); }

void CopyEditorViewModel::finishLoad(const std::optional<ObjectID>& copy) {
  // After a failed read no copy counts as shown, so storeChanged ignores every change until a
  // later load succeeds.
  shown_ = loadFailure_ ? std::nullopt : copy;
  gone_ = false;
  pending_->loaded(shown_);
  emit loaded();
}

void CopyEditorViewModel::storeChanged(const ObjectChanges& changes) {
  if (!shown_ || gone_) return;
  // Deletion is tested before updates, so a copy listed in both counts as gone. gone_ is set
  // before the signal and makes later changes return early.
  if (changes.deleted.contains(*shown_)) {
    gone_ = true;
    pending_->cancel();  // nothing is written over a deleted copy
    emit gone();
    return;
  }
  if (!changes.updated.contains(*shown_)) return;
  // A copy that cannot be read now keeps what it showed; the next change or save tries again.
  if (caughtFailure("[Editor] following the copy", [this] { follow(); })) return;
  emit followed();
}

void CopyEditorViewModel::refused(const ObjectID& target, const QString& message) {
  // A refusal for a copy no longer shown, or already gone, leaves the fields alone but is still
  // reported.
  if (target == shown_ && !gone_) {
    // Re-read first: what the store holds now is what the fields go back to.
    (void)caughtFailure("[Editor] reading the copy after a refused save", [this] { follow(); });
    // Runs even if the re-read failed, since that result is discarded on purpose.
    putBack();
    emit followed();
  }
  emit saveFailed(message);
}

}  // namespace pellworth
