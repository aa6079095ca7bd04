/*
 * Keeps the list of untrashed copies of one set and the selection among them. OwnedCopyListModel
 * takes its rows from the store and reads the checklist lines from the catalog once, then signals
 * that the read is over, whether or not it brought lines. InventoryTabViewModel owns that list,
 * passes adding, duplicating and trashing to OwnedCopyOperations, and hands saved copies back to
 * the list. The first selection may have to wait for the checklist read, because it can depend on
 * which copies are partly counted.
 */
#include "ViewModels/Inventory/InventoryTabViewModel.h"

#include "AppLogger.h"
#include "CatalogError.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/OwnedCopyOperations.h"
#include "ViewModels/Inventory/InventoryRowContent.h"

#include <utility>

namespace pellworth {

namespace {

// The oldest copy comes first, which makes it the default choice of selectInitialCopy.
FetchRequest copiesOfSet(const QString& setNumber) {
  return FetchRequest(
      BrickSet::entityName(),
      Predicate::fromFormat(QStringLiteral("catalogSet.setNumber == %@ AND isTrashed == NO"), {setNumber}),
      {SortDescriptor(QStringLiteral("dateAdded"), true)});
}

// A missing object, one that is not a copy, a copy without a number and a failed read all give an
// empty text. The list model then skips the catalog read.
QString setNumberOf(ManagedObjectContext& context, const ObjectID& id) {
  try {
    const auto copy = std::dynamic_pointer_cast<BrickSet>(context.objectIfExists(id));
    return copy ? copy->setNumber().value_or(QString()) : QString();
  } catch (const ObjectStoreError&) {
    return {};
  }
}

}  // namespace

OwnedCopyListModel::OwnedCopyListModel(ManagedObjectContext& context, const QString& setNumber,
                                       const CatalogSource& catalog, QObject* parent)
    : StoreListModel(context, copiesOfSet(setNumber), parent), linesRead_(this) {
  // Installs the row function without lines first, so rows have their other content while the
  // catalog is being read.
  showChecklistLines(nullptr);
  // The checklist's lines come from the catalog, read once per list off the main thread; until
  // they are in, the rows show no count.
  linesRead_.run(
      [catalog = catalog ? catalog() : nullptr, setNumber]() -> std::shared_ptr<const ChecklistLines> {
        // The catalog was already obtained in the capture, on the constructing thread; only the
        // reading happens in this worker.
        if (!catalog || setNumber.isEmpty()) return nullptr;
        try {
          return std::make_shared<const ChecklistLines>(pellworth::checklistLines(*catalog, setNumber));
        } catch (const CatalogError& error) {
          qCWarning(AppLogger::general()).noquote()
              << "The checklist's lines could not be read:" << error.description();
          return nullptr;
        }
      },
      [this](std::shared_ptr<const ChecklistLines> lines) {
        if (lines) {
          showChecklistLines(std::move(lines));
          // With no rows, rowCount() - 1 would be -1 and the index invalid, so an empty list
          // announces nothing.
          if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
        }
        // Sent even when no lines came, because a postponed selectInitialCopy waits for it and
        // would otherwise never resume.
        emit checklistLinesRead();
      });
}

// The row function holds its own share of the lines, which keeps them alive for the raw pointer it
// passes on. The static cast relies on copiesOfSet asking for BrickSet objects only.
void OwnedCopyListModel::showChecklistLines(std::shared_ptr<const ChecklistLines> lines) {
  lines_ = lines;
  setRowValue([lines](const ManagedObject& copy) {
    return QVariant::fromValue(inventoryRowContent(static_cast<const BrickSet&>(copy), lines.get()));
  });
}

std::shared_ptr<BrickSet> OwnedCopyListModel::copy(int row) const {
  return std::dynamic_pointer_cast<BrickSet>(object(row));
}

QVariant OwnedCopyListModel::objectData(const ManagedObject& object, int role) const {
  if (role != Qt::DisplayRole) return {};
  return inventoryRowContent(static_cast<const BrickSet&>(object)).acquisitionName;
}

InventoryTabViewModel::InventoryTabViewModel(ManagedObjectContext& context, const ObjectID& brickSet,
                                             bool autoOpenChecklist, ChecklistOpener openChecklist,
                                             const CatalogSource& catalog, QObject* parent)
    : QObject(parent),
      context_(context),
      brickSet_(brickSet),
      autoOpenChecklist_(autoOpenChecklist),
      openChecklist_(std::move(openChecklist)),
      copies_(new OwnedCopyListModel(context, setNumberOf(context, brickSet), catalog, this)) {
  // Recorded before the signals are connected, so recount has a true starting value.
  lastCount_ = count();
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &InventoryTabViewModel::storeChanged);
  // A reset that leaves the same number of rows stays silent, while one from 2 rows to 3 emits
  // once.
  const auto recount = [this] {
    if (count() == lastCount_) return;
    lastCount_ = count();
    emit countChanged();
  };
  connect(copies_, &QAbstractItemModel::rowsInserted, this, recount);
  connect(copies_, &QAbstractItemModel::rowsRemoved, this, recount);
  connect(copies_, &QAbstractItemModel::modelReset, this, recount);
  connect(copies_, &OwnedCopyListModel::checklistLinesRead, this, [this] {
    // Clears the flag while testing it, so a postponed choice is resumed once and a read that
    // nobody waited for selects nothing.
    if (!std::exchange(choiceWaitsForLines_, false)) return;
    selectInitialCopy();
  });
}

void InventoryTabViewModel::setSelectedID(const std::optional<ObjectID>& id) {
  if (selectedID_ == id) return;
  selectedID_ = id;
  emit selectedIDChanged();
}

// Looks only among the listed rows, so a copy that has left the list gives null even if the store
// still holds it.
std::shared_ptr<BrickSet> InventoryTabViewModel::listedCopy(const ObjectID& id) const {
  const int row = copies_->row(id);
  return row < 0 ? nullptr : copies_->copy(row);
}

std::shared_ptr<BrickSet> InventoryTabViewModel::selectedInstance() const {
  return selectedID_ ? listedCopy(*selectedID_) : nullptr;
}

// A deleted copy is never kept as the selection, so nothing reads it afterwards.
void InventoryTabViewModel::storeChanged(const ObjectChanges& changes) {
  if (selectedID_ && changes.deleted.contains(*selectedID_)) setSelectedID(std::nullopt);
}

// The new copy's catalog set is found through the copy this tab was opened for. The returned text
// is an error message; an empty optional means there is none to show.
std::optional<QString> InventoryTabViewModel::addCopy() {
  std::shared_ptr<CatalogSet> set;
  try {
    const auto host = std::dynamic_pointer_cast<BrickSet>(context_.objectIfExists(brickSet_));
    set = host ? host->catalogSet() : nullptr;
  } catch (const ObjectStoreError& error) {
    return error.message();
  }
  if (!set) return std::nullopt;
  return select(OwnedCopyOperations::addCopy(*set, context_));
}

std::optional<QString> InventoryTabViewModel::duplicateCopy(const ObjectID& id) {
  const std::shared_ptr<BrickSet> original = listedCopy(id);
  if (!original) return readFailure();
  return select(OwnedCopyOperations::duplicateCopy(*original, context_));
}

// The tab's own new copy is listed and selected at once, ahead of the read its save started.
std::optional<QString> InventoryTabViewModel::select(const OwnedCopyOperations::Added& added) {
  if (!added.copy) return added.error;
  // Listed before it is selected, so that a receiver of selectedIDChanged already finds the copy
  // through selectedInstance.
  copies_->takeSaved(added.copy);
  setSelectedID(added.copy->objectID());
  return added.error;
}

std::optional<QString> InventoryTabViewModel::moveToTrash(const ObjectID& id) {
  const std::shared_ptr<BrickSet> copy = listedCopy(id);
  if (!copy) return readFailure();
  // Dropped before the move, so that no receiver of the change reads the copy as selected while it
  // is being trashed. It stays dropped if the move fails.
  if (selectedID_ == id) setSelectedID(std::nullopt);
  auto failure = OwnedCopyOperations::moveToTrash(*copy, context_);
  if (!failure) copies_->takeSaved(copy);  // it leaves the list at once
  return failure;
}

void InventoryTabViewModel::openChecklist(const ObjectID& copy) {
  if (openChecklist_) openChecklist_(copy);
}

// Picks a copy only when none is selected, then opens its checklist if auto-opening is on. With
// rows that are complete, partly counted and partly counted, auto-opening picks the second; with
// no partly counted row it falls back to the first, and with no rows it selects nothing.
void InventoryTabViewModel::selectInitialCopy() {
  // Without the lines isPartlyCounted could not tell which copy is started, so the choice is put
  // off until checklistLinesRead calls this method again.
  if (autoOpenChecklist_ && !didAutoOpen_ && !selectedID_ && copies_->isReadingChecklistLines()) {
    choiceWaitsForLines_ = true;
    return;
  }
  if (!selectedID_) {
    std::optional<ObjectID> first;
    if (count() > 0) first = copies_->objectID(0);
    if (autoOpenChecklist_) {
      for (int row = 0; row < count(); ++row) {
        const auto copy = copies_->copy(row);
        if (copy && isPartlyCounted(*copy, copies_->checklistLines())) {
          first = copy->objectID();
          break;
        }
      }
    }
    setSelectedID(first);
    if (!autoOpenChecklist_) return;
  } else if (!autoOpenChecklist_) {
    return;
  }
  if (didAutoOpen_ || !selectedID_) return;
  // Set before the opener runs, so the checklist opens by itself at most once, even if the opener
  // leads back here.
  didAutoOpen_ = true;
  if (listedCopy(*selectedID_)) openChecklist(*selectedID_);
}

}  // namespace pellworth
