#pragma once

#include "ObjectStore/ObjectID.h"

#include <QWidget>

class QPushButton;

namespace pellworth {

class ManagedObjectContext;
class TrashViewModel;

// The page of one trashed copy, of a set or a minifigure: its picture, name, number, when it was
// trashed, condition and price, with Restore and Delete Permanently. A copy deleted elsewhere meanwhile is said, the
// buttons turned off.
class TrashDetailView : public QWidget {
  Q_OBJECT

 public:
  TrashDetailView(ManagedObjectContext& context, const ObjectID& brickSet, QWidget* parent = nullptr);

  QPushButton* restoreButton() const { return restore_; }
  QPushButton* deleteButton() const { return delete_; }
  void restore();
  void deletePermanently();

 private:
  void report(const std::optional<QString>& error);

  TrashViewModel* model_;
  ObjectID brickSet_;
  QPushButton* restore_ = nullptr;
  QPushButton* delete_ = nullptr;
  bool deleting_ = false;  // the delete is this page's own
};

}  // namespace pellworth
