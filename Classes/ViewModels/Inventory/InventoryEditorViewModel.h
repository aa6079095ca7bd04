#pragma once

#include "ObjectStore/ObjectID.h"
#include "ViewModels/Inventory/InventoryForm.h"
#include "ViewModels/Inventory/PendingSave.h"

#include <QLocale>
#include <QObject>

#include <functional>
#include <optional>

namespace pellworth {

class ManagedObjectContext;
class UserDefaults;

// The owned-copy editor's state: the form of one copy, saved by itself 300 ms after the last
// edit. A save is bound to the copy it was scheduled for: handing in another copy, closing the
// editor or quitting first writes a pending edit to that copy, and a copy deleted meanwhile is
// never written (so never brought back). Loading writes nothing. A failed save is logged and
// reported, and the form keeps what was typed. Main thread only.
class InventoryEditorViewModel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSaveDelayMs = PendingSave::kDelayMs;
  using Clock = std::function<QDateTime()>;

  InventoryEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults, QObject* parent = nullptr,
                           QLocale locale = QLocale(), Clock now = {});
  ~InventoryEditorViewModel() override;

  // Saves a pending edit of the previous copy, then loads this one (none: an empty form).
  void setBrickSet(const std::optional<ObjectID>& copy);
  const std::optional<ObjectID>& brickSet() const { return brickSet_; }
  const InventoryForm& form() const { return form_; }
  const QLocale& locale() const { return locale_; }

  // One edit of the form; schedules a save when the values differ from the stored ones.
  void edit(const std::function<void(InventoryForm&)>& change);
  bool hasPendingSave() const { return pending_->isPending(); }
  // Runs a pending save now.
  void flush();
  // Trashes the shown copy (a pending save still follows; it writes the form's values).
  std::optional<QString> moveToTrash();

 signals:
  // The form was filled from a copy.
  void loaded();
  void saved();
  void saveFailed(const QString& message);

 private:
  PendingSave::Written save(const ObjectID& target);
  QString preferredCurrency() const;

  ManagedObjectContext& context_;
  UserDefaults& defaults_;
  QLocale locale_;
  Clock now_;
  std::optional<ObjectID> brickSet_;
  InventoryForm form_;
  PendingSave* pending_;
};

}  // namespace pellworth
