#pragma once

#include "ObjectStore/ObjectID.h"
#include "ViewModels/Inventory/PendingSave.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class ManagedObject;
class ManagedObjectContext;
struct ObjectChanges;
class UserDefaults;

// What every copy editor shares: the self-saving of the shown copy (see PendingSave), the
// following of the store, the clock, the preferred currency and the signals. Each editor keeps
// its own form and its own write. A subclass's destructor must flush: a save run from here would
// reach a destroyed subclass. Main thread only.
//
// The editor follows the store: a change of the shown copy made elsewhere (an import, another
// window, a sync, a page's button) shows at once in every field the user has not changed here,
// and a save writes only the fields the user changed. A save refused because the store is busy
// waits (`isWaiting`) and is written once the long transaction has ended; one refused for another
// reason puts the changed fields back to the stored values and is reported. A copy deleted
// elsewhere leaves the editor `isGone`, taking no edit.
class CopyEditorViewModel : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<QDateTime()>;

  const QLocale& locale() const { return locale_; }
  bool hasPendingSave() const { return pending_->isPending(); }
  // Why the shown copy could not be read, none when it was. The form is then empty and no edit
  // is saved: a form that never showed the copy must not be written over it.
  const std::optional<QString>& loadFailure() const { return loadFailure_; }
  // Whether an edit of the shown copy waits for the store's long transaction to end.
  bool isWaiting() const { return pending_->isWaiting(); }
  // Whether the shown copy was deleted since it was loaded.
  bool isGone() const { return gone_; }
  // Runs a pending save now.
  void flush() { pending_->flush(); }
  // Moves the shown copy to the trash; the failure's text when the store refused.
  virtual std::optional<QString> moveToTrash() = 0;

 signals:
  // The form was filled from a copy.
  void loaded();
  // The form took values from the store: changed elsewhere, or put back after a refused save.
  void followed();
  void saved();
  void saveFailed(const QString& message);
  void waitingChanged();
  // The shown copy was deleted.
  void gone();

 protected:
  CopyEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults, QObject* parent, QLocale locale,
                      Clock now);

  // The save of the edits made so far on the shown copy, `target`: it holds the changed values
  // and finds the copy when it runs (a copy deleted meanwhile is not written); it may throw.
  virtual HeldSaves::Save saveOf(const ObjectID& target) = 0;
  // Reads the shown copy again and shows what changed in the store (see FollowedForm); may throw.
  virtual void follow() = 0;
  // After a refused save of the shown copy: the changed fields show the stored values again.
  virtual void putBack() = 0;

  // The stored object of `id` as a T, to fill the form: none when it is gone, and none when it
  // cannot be read, which loadFailure then tells (logged with `tag`).
  template <typename T>
  std::shared_ptr<T> load(const std::optional<ObjectID>& id, const char* tag) {
    return std::dynamic_pointer_cast<T>(loadStored(id, tag));
  }
  // The stored object of `id` as a T, to write to: none when it is gone. A read that fails
  // throws the store's error: it is no deleted copy, and the edit must not be dropped unseen.
  template <typename T>
  std::shared_ptr<T> resolve(const std::optional<ObjectID>& id) const {
    return std::dynamic_pointer_cast<T>(stored(id));
  }

  QDateTime now() const;
  QString preferredCurrency() const;
  // The form now shows `copy`: nothing is pending. After a failed load nothing will be: edits of
  // the empty form have no copy to go to.
  void finishLoad(const std::optional<ObjectID>& copy);
  // The form's values changed; `changed` says whether they differ from the stored ones.
  void edited(bool changed) {
    if (!gone_) pending_->edited(changed);
  }
  ManagedObjectContext& context() const { return context_; }

 private:
  std::shared_ptr<ManagedObject> loadStored(const std::optional<ObjectID>& id, const char* tag);
  std::shared_ptr<ManagedObject> stored(const std::optional<ObjectID>& id) const;
  void storeChanged(const ObjectChanges& changes);
  void refused(const ObjectID& target, const QString& message);

  ManagedObjectContext& context_;
  UserDefaults& defaults_;
  std::optional<QString> loadFailure_;
  QLocale locale_;
  Clock now_;
  PendingSave* pending_;
  std::optional<ObjectID> shown_;
  bool gone_ = false;
};

}  // namespace pellworth
