#pragma once

#include "ObjectStore/ObjectID.h"
#include "ViewModels/Shell/StoreListModel.h"

#include <QObject>

#include <functional>

#include <memory>
#include <optional>

class QConcatenateTablesProxyModel;

namespace pellworth {

class OwnedItem;
class ManagedObjectContext;

// The trashed copies of one kind, most recently trashed first, kept current from the store: the
// copies of sets, or the minifigure copies trashed by themselves (those trashed with their set's
// copy follow it). Each row shows the name (else the number), the number in display form and
// when it was trashed.
class TrashListModel : public StoreListModel {
  Q_OBJECT

 public:
  enum Role {
    SetNumberRole = Qt::UserRole + 1,  // display form, "" without a number
    TrashedTextRole,                   // "Trashed 3d ago", "" without a date
  };
  enum class Kind { sets, minifigs };

  explicit TrashListModel(ManagedObjectContext& context, Kind kind = Kind::sets, QObject* parent = nullptr);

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
  TrashListModel* minifigs() const { return minifigs_; }
  // What the trash lists: the copies of sets, then the minifigure copies.
  QAbstractItemModel* rows() const;
  int count() const { return list_->rowCount() + minifigs_->rowCount(); }
  ObjectID objectID(int row) const;
  // The row of rows() that lists the copy, or -1.
  int row(const ObjectID& copy) const;
  // The destructive action's title of the empty-trash confirmation, with the count listed now.
  QString deleteCountText() const;

  // Deletes every copy listed now, a set's copy with its checklist and minifigures, in one
  // transaction off the main thread; `done` runs on the main thread once the lists show the
  // change, with the failure's text or none.
  using Done = std::function<void(const std::optional<QString>& error)>;
  void emptyTrash(Done done = {});
  bool isEmptying() const { return emptying_; }
  // Restores a copy of a set (its minifigures follow) or a minifigure copy. Each refuses a copy
  // that is not trashed and listed.
  std::optional<QString> restore(const ObjectID& copy);
  std::optional<QString> deletePermanently(const ObjectID& copy);

 private:
  std::optional<QString> trashedAndListed(const ObjectID& id, ObjectPtr& copy) const;

  ManagedObjectContext& context_;
  TrashListModel* list_;
  TrashListModel* minifigs_;
  QConcatenateTablesProxyModel* rows_;
  bool emptying_ = false;
};

// What the row and the page of a trashed copy (of a set or a minifigure) show: the set's name,
// else its number, else "" (a minifigure's name, else its number); the number in display form.
QString trashedCopyTitle(const OwnedItem& copy);
QString trashedCopyNumber(const OwnedItem& copy);
std::optional<QString> trashedCopyImageURL(const OwnedItem& copy);
// "Trashed <relative date>" as of the trash's clock (TrashClock), or "" when the copy has no
// trashed date.
QString trashedDateText(const OwnedItem& copy);

}  // namespace pellworth
