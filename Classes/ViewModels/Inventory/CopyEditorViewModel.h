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

  // Writes the form into `target` and saves it.
  virtual PendingSave::Written save(const ObjectID& target) = 0;

  // The stored object of `id` as a T; none when it is gone or cannot be read (logged with `tag`).
  template <typename T>
  std::shared_ptr<T> resolve(const std::optional<ObjectID>& id, const char* tag) const {
    return std::dynamic_pointer_cast<T>(stored(id, tag));
  }
  std::shared_ptr<ManagedObject> stored(const std::optional<ObjectID>& id, const char* tag) const;

  QDateTime now() const;
  QString preferredCurrency() const;
  // The form now shows `copy`, whose stored values give `storedKey`: nothing is pending.
  void finishLoad(const std::optional<ObjectID>& copy, const QString& storedKey);
  // The form's values changed to `key`.
  void edited(const QString& key) { pending_->edited(key); }
  ManagedObjectContext& context() const { return context_; }

 private:
  ManagedObjectContext& context_;
  UserDefaults& defaults_;
  QLocale locale_;
  Clock now_;
  PendingSave* pending_;
};

}  // namespace pellworth
