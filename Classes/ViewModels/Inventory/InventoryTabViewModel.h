#pragma once

#include "ObjectStore/ObjectID.h"
#include "Services/OwnedCopyOperations.h"
#include "ViewModels/Inventory/InventoryRowContent.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/StoreListModel.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class BrickSet;
class ManagedObjectContext;

// The copies of one set that are not in the trash, oldest first, with what each row shows, kept
// current from the store.
class OwnedCopyListModel : public StoreListModel {
  Q_OBJECT

 public:
  OwnedCopyListModel(ManagedObjectContext& context, const QString& setNumber, const CatalogSource& catalog,
                     QObject* parent = nullptr);
  std::shared_ptr<BrickSet> copy(int row) const;
  // What the row shows, as last read (its checklist progress reads the copy's entries).
  InventoryRowContent content(int row) const { return rowValue(row).value<InventoryRowContent>(); }
  // The set's checklist lines as the catalog lists them; none until read, or without a catalog.
  const ChecklistLines* checklistLines() const { return lines_.get(); }
  // Whether the lines are still being read; checklistLinesRead tells the end of the read.
  bool isReadingChecklistLines() const { return linesRead_.isPending(); }

 signals:
  void checklistLinesRead();

 protected:
  QVariant objectData(const ManagedObject& object, int role) const override;

 private:
  void showChecklistLines(std::shared_ptr<const ChecklistLines> lines);

  std::shared_ptr<const ChecklistLines> lines_;
  RequestSlot linesRead_;
};

// The owned-copies tab of a set's page: the copies of the hosting copy's set, the one selected
// (by object id), adding, duplicating and trashing copies, and the automatic opening of a partly
// counted checklist. Main thread only.
class InventoryTabViewModel : public QObject {
  Q_OBJECT

 public:
  // Opens the parts checklist of a copy (the window manager's window for its object URL).
  using ChecklistOpener = std::function<void(const ObjectID& copy)>;

  InventoryTabViewModel(ManagedObjectContext& context, const ObjectID& brickSet, bool autoOpenChecklist,
                        ChecklistOpener openChecklist, const CatalogSource& catalog = sharedCatalogSource(),
                        QObject* parent = nullptr);

  OwnedCopyListModel* copies() const { return copies_; }
  int count() const { return copies_->rowCount(); }
  // Why the copies could not be read; none while they can.
  const std::optional<QString>& readFailure() const { return copies_->readFailure(); }
  bool autoOpenChecklist() const { return autoOpenChecklist_; }

  const std::optional<ObjectID>& selectedID() const { return selectedID_; }
  void setSelectedID(const std::optional<ObjectID>& id);
  // The listed copy with the selected id; none when nothing is selected or it left the list.
  std::shared_ptr<BrickSet> selectedInstance() const;

  // Each returns the reason when the change could not be saved, none on success.
  // A new copy of the hosting copy's set, selected; nothing without a catalog set.
  std::optional<QString> addCopy();
  // A new copy like the listed one, selected.
  std::optional<QString> duplicateCopy(const ObjectID& copy);
  // Trashes a copy; clears the selection when it was the selected one.
  std::optional<QString> moveToTrash(const ObjectID& copy);
  void openChecklist(const ObjectID& copy);

  // When the tab is shown: selects the first copy (with auto-opening, the first partly counted
  // one) unless one is selected, and opens that copy's checklist once per tab. With auto-opening
  // the choice waits until the checklist's lines are read: only they tell a partly counted copy.
  void selectInitialCopy();

 signals:
  void selectedIDChanged();
  void countChanged();

 private:
  std::shared_ptr<BrickSet> listedCopy(const ObjectID& id) const;
  std::optional<QString> select(const OwnedCopyOperations::Added& added);
  void storeChanged(const ObjectChanges& changes);

  ManagedObjectContext& context_;
  ObjectID brickSet_;
  bool autoOpenChecklist_;
  ChecklistOpener openChecklist_;
  OwnedCopyListModel* copies_;
  std::optional<ObjectID> selectedID_;
  bool didAutoOpen_ = false;
  bool choiceWaitsForLines_ = false;
  int lastCount_ = 0;
};

}  // namespace pellworth
