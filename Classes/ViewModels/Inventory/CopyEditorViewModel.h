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
class UserDefaults;

// What every copy editor shares: the self-saving of the shown copy (see PendingSave), the clock,
// the preferred currency and the signals. Each editor keeps its own form and its own write. A
// subclass's destructor must flush: a save run from here would reach a destroyed subclass.
// Main thread only.
class CopyEditorViewModel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSaveDelayMs = PendingSave::kDelayMs;
  using Clock = std::function<QDateTime()>;

  const QLocale& locale() const { return locale_; }
  bool hasPendingSave() const { return pending_->isPending(); }
  // Why the shown copy could not be read, none when it was. The form is then empty and no edit
  // is saved: a form that never showed the copy must not be written over it.
  const std::optional<QString>& loadFailure() const { return loadFailure_; }
  // Runs a pending save now.
  void flush() { pending_->flush(); }

 signals:
  // The form was filled from a copy.
  void loaded();
  void saved();
  void saveFailed(const QString& message);

 protected:
  CopyEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults, QObject* parent, QLocale locale,
                      Clock now);

  // Writes the form into `target` and saves it; may throw (the store's error of a failed read).
  virtual PendingSave::Written save(const ObjectID& target) = 0;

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
  // The form now shows `copy`, whose stored values give `storedKey`: nothing is pending. After
  // a failed load nothing will be: edits of the empty form have no copy to go to.
  void finishLoad(const std::optional<ObjectID>& copy, const QString& storedKey);
  // The form's values changed to `key`.
  void edited(const QString& key) { pending_->edited(key); }
  ManagedObjectContext& context() const { return context_; }

 private:
  // save(), run from the pending save's timer: a failure is told, never thrown.
  PendingSave::Written guardedSave(const ObjectID& target);
  std::shared_ptr<ManagedObject> loadStored(const std::optional<ObjectID>& id, const char* tag);
  std::shared_ptr<ManagedObject> stored(const std::optional<ObjectID>& id) const;

  ManagedObjectContext& context_;
  UserDefaults& defaults_;
  std::optional<QString> loadFailure_;
  QLocale locale_;
  Clock now_;
  PendingSave* pending_;
};

}  // namespace pellworth
