#pragma once

#include "InstanceId.h"
#include "ObjectStore/ObjectID.h"
#include "ViewModels/Inventory/HeldSaves.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace pellworth {

// The self-saving of a copy editor: an edit schedules one save 300 ms after the last edit, bound
// to the object the edit was made on, so loading another object, closing the editor or quitting
// first writes the pending edit there. An edit back to the stored values cancels the save. A
// save the store refuses as busy is held (HeldSaves) and written once the long transaction has
// ended, whether the editor still shows that object or not. Main thread only.
class PendingSave : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 300;
  using Written = HeldSaves::Written;
  // The save of the edits made on `target` so far, as HeldSaves runs it.
  using MakeSave = std::function<HeldSaves::Save(const ObjectID& target)>;

  PendingSave(ManagedObjectContext& context, MakeSave makeSave, QObject* parent);

  // The editor shows `current` now; nothing is pending.
  void loaded(const std::optional<ObjectID>& current);
  // The form's values changed; `changed` says whether they differ from the stored ones.
  void edited(bool changed);
  bool isPending() const { return timer_.isActive(); }
  // Whether an edit of the shown object waits for the store to be free.
  bool isWaiting() const;
  // Runs a pending save now.
  void flush();
  // Forgets a pending save (its object is gone).
  void cancel();

 signals:
  void saved();
  // A save was refused for good (never as busy).
  void saveFailed(const pellworth::ObjectID& target, const QString& message);
  void waitingChanged();

 private:
  void save();
  void ended(const ObjectID& target, const Written& written);
  void report(const ObjectID& target, const Written& written);

  const HeldSaves::Owner id_ = newInstanceId();
  HeldSaves& held_;
  MakeSave makeSave_;
  std::optional<ObjectID> current_;
  std::optional<ObjectID> target_;
  QTimer timer_;
};

}  // namespace pellworth
