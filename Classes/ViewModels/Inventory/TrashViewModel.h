#pragma once

#include "ObjectStore/ObjectID.h"
#include "ViewModels/Shell/StoreListModel.h"

#include <QObject>

#include <functional>

#include <memory>
#include <optional>

namespace pellworth {

class BrickSet;
class ManagedObjectContext;

// The trashed copies, most recently trashed first, kept current from the store. Each row shows
// the set's name (else its number), its number in display form and when it was trashed.
class TrashListModel : public StoreListModel {
  Q_OBJECT

 public:
  enum Role {
    SetNumberRole = Qt::UserRole + 1,  // display form, "" without a number
    TrashedTextRole,                   // "Trashed 3d ago", "" without a date
  };

  explicit TrashListModel(ManagedObjectContext& context, QObject* parent = nullptr);
  std::shared_ptr<BrickSet> copy(int row) const;

 protected:
  QVariant objectData(const ManagedObject& object, int role) const override;
};

// The trash's operations over the view context. Each returns the reason when the change could
// not be saved (logged and shown by the caller), none on success.
class TrashViewModel : public QObject {
  Q_OBJECT

 public:
  explicit TrashViewModel(ManagedObjectContext& context, QObject* parent = nullptr);

  TrashListModel* list() const { return list_; }
  int count() const { return list_->rowCount(); }
  // The destructive action's title of the empty-trash confirmation, with the count listed now.
  QString deleteCountText() const;

  // Deletes every copy listed now with its checklist, in one transaction off the main thread;
  // `done` runs on the main thread once the lists show the change, with the failure's text or none.
  using Done = std::function<void(const std::optional<QString>& error)>;
  void emptyTrash(Done done = {});
  bool isEmptying() const { return emptying_; }
  std::optional<QString> restore(const ObjectID& copy);
  std::optional<QString> deletePermanently(const ObjectID& copy);

 private:
  ManagedObjectContext& context_;
  TrashListModel* list_;
  bool emptying_ = false;
};

// The name a trashed copy's row and page show: the set's name, else its number, else "".
QString trashedCopyTitle(const BrickSet& copy);
// "Trashed <relative date>" as of the trash's clock (TrashClock), or "" when the copy has no
// trashed date.
QString trashedDateText(const BrickSet& copy);

}  // namespace pellworth
