/*
 * Lists what is in the trash and carries out restoring and deleting. Two store-backed lists, set
 * copies and figure copies, are joined into one table, and the row arithmetic here has to match
 * the order in which they were joined. Restoring or deleting a single copy first has to pass
 * trashedAndListed(), while emptying collects the listed ids and deletes them on a worker context.
 * The free functions at the top supply the texts that the rows show.
 */
#include "ViewModels/Inventory/TrashViewModel.h"

#include "Concurrency/BackgroundWork.h"
#include "DisplayFormatters.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "Services/OwnedCopyOperations.h"
#include "SetNumberNormalizer.h"
#include "ViewModels/Inventory/TrashClock.h"

#include <QConcatenateTablesProxyModel>

namespace pellworth {

namespace {

FetchRequest trashed(TrashListModel::Kind kind) {
  // The false asks for descending dates, which puts the latest trashed copy first for both kinds.
  const SortDescriptor latestFirst{QStringLiteral("trashedDate"), false};
  if (kind == TrashListModel::Kind::minifigs)
    return FetchRequest(MinifigCollectionItem::entityName(),
                        Predicate::fromFormat(MinifigCollectionItem::trashedOnItsOwnFormat()), {latestFirst});
  return FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("isTrashed == YES")), {latestFirst});
}

}  // namespace

QString trashedCopyTitle(const OwnedItem& copy) {
  if (const auto* figure = dynamic_cast<const MinifigCollectionItem*>(&copy))
    return figure->name().value_or(figure->figNum().value_or(QString()));
  // What is not a figure is taken to be a BrickSet without a check, here and in the two functions
  // below; a third kind of OwnedItem would need its own branch first.
  const std::shared_ptr<CatalogSet> set = static_cast<const BrickSet&>(copy).catalogSet();
  if (!set) return {};
  return set->name().value_or(set->setNumber().value_or(QString()));
}

QString trashedCopyNumber(const OwnedItem& copy) {
  if (const auto* figure = dynamic_cast<const MinifigCollectionItem*>(&copy))
    return figure->figNum().value_or(QString());
  return SetNumberNormalizer::displayNumber(static_cast<const BrickSet&>(copy).setNumber().value_or(QString()));
}

std::optional<QString> trashedCopyImageURL(const OwnedItem& copy) {
  if (const auto* figure = dynamic_cast<const MinifigCollectionItem*>(&copy)) return figure->imgURL();
  const std::shared_ptr<CatalogSet> set = static_cast<const BrickSet&>(copy).catalogSet();
  return set ? set->imageURL() : std::nullopt;
}

QString trashedDateText(const OwnedItem& copy) {
  const std::optional<QDateTime> date = copy.trashedDate();
  return date && date->isValid()
             ? localizedFormat(QStringLiteral("trash.trashedDate.%@"),
                               {formatRelativeDate(*date, TrashClock::shared().now())})
             : QString();
}

TrashListModel::TrashListModel(ManagedObjectContext& context, Kind kind, QObject* parent)
    : StoreListModel(context, trashed(kind), parent) {
  // A tick changes only the relative time, so just that role is announced. The row check keeps an
  // empty list from asking for an index at row -1.
  TrashClock::shared().follow(this, [this] {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {TrashedTextRole});
  });
}

QVariant TrashListModel::objectData(const ManagedObject& object, int role) const {
  const auto& copy = static_cast<const OwnedItem&>(object);
  switch (role) {
    case Qt::DisplayRole: return trashedCopyTitle(copy);
    case SetNumberRole: return trashedCopyNumber(copy);
    case TrashedTextRole: return trashedDateText(copy);
    default: return {};
  }
}

TrashViewModel::TrashViewModel(ManagedObjectContext& context, QObject* parent)
    : QObject(parent),
      context_(context),
      list_(new TrashListModel(context, TrashListModel::Kind::sets, this)),
      minifigs_(new TrashListModel(context, TrashListModel::Kind::minifigs, this)),
      rows_(new QConcatenateTablesProxyModel(this)) {
  // Sets have to be added before figures: objectID() and row() count on the figure rows starting
  // right after the last set row.
  rows_->addSourceModel(list_);
  rows_->addSourceModel(minifigs_);
}

QAbstractItemModel* TrashViewModel::rows() const { return rows_; }

ObjectID TrashViewModel::objectID(int row) const {
  const int sets = list_->rowCount();
  // With 3 set copies, row 2 is the last of them and row 4 is figure row 4 - 3 = 1.
  return row < sets ? list_->objectID(row) : minifigs_->objectID(row - sets);
}

int TrashViewModel::row(const ObjectID& copy) const {
  if (copy.entityName() == MinifigCollectionItem::entityName()) {
    const int at = minifigs_->row(copy);
    // The -1 has to be caught before the offset is added: with 3 set copies it would otherwise
    // come out as 2, the row of a set copy.
    return at < 0 ? -1 : list_->rowCount() + at;
  }
  return list_->row(copy);
}

QString TrashViewModel::deleteCountText() const {
  const qint64 sets = list_->rowCount();
  const qint64 figures = minifigs_->rowCount();
  // Tested first, so an empty trash uses the set text with 0. With 2 set copies and 3 figures, the
  // last line counts 5.
  if (figures == 0) return localizedFormat(QStringLiteral("trash.empty.deleteCount %lld"), {sets});
  if (sets == 0) return localizedFormat(QStringLiteral("trash.empty.deleteMinifigCount %lld"), {figures});
  return localizedFormat(QStringLiteral("trash.empty.deleteItemCount %lld"), {sets + figures});
}

void TrashViewModel::emptyTrash(Done done) {
  // The ids are copied out before the worker starts, so a copy trashed meanwhile is not deleted
  // and the worker does not touch the list models.
  QList<ObjectID> listed;
  listed.reserve(count());
  for (int row = 0; row < count(); ++row) listed.append(objectID(row));
  // The view context takes the deletion by merging.
  emptying_ = true;
  runInBackground(this,
                  withWorkerContext(context_,
                                    [listed](ManagedObjectContext& worker) {
                                      return OwnedCopyOperations::deletePermanently(listed, worker);
                                    }),
                  [this, done = std::move(done)](const std::optional<QString>& error) {
                    // Cleared before the callback runs, after a failure too, so the callback
                    // already sees isEmptying() as false.
                    emptying_ = false;
                    if (done) done(error);
                  });
}

// Only a copy the trash lists that is still trashed: a copy reached by any other way (a link, a
// restore in another window) is one the user keeps.
std::optional<QString> TrashViewModel::trashedAndListed(const ObjectID& id, ObjectPtr& copy) const {
  try {
    copy = context_.objectIfExists(id);
  } catch (const ObjectStoreError& error) {
    return error.message();
  }
  const auto item = std::dynamic_pointer_cast<OwnedItem>(copy);
  // A null item covers both an id without an object and an object that is no OwnedItem. Being
  // listed and carrying the trashed flag are both required.
  if (!item || row(id) < 0 || !item->isTrashed()) return localized(QStringLiteral("trash.detail.notTrashed"));
  return std::nullopt;
}

std::optional<QString> TrashViewModel::restore(const ObjectID& id) {
  ObjectPtr copy;
  if (const std::optional<QString> refused = trashedAndListed(id, copy)) return refused;
  std::optional<QString> failure;
  if (const auto set = std::dynamic_pointer_cast<BrickSet>(copy)) {
    failure = OwnedCopyOperations::restoreFromTrash(*set, context_);
    // The list is told only after a successful restore; on failure it is left as it was and the
    // reason goes to the caller.
    if (!failure) list_->takeSaved(set);  // it leaves the trash at once
  } else if (const auto figure = std::dynamic_pointer_cast<MinifigCollectionItem>(copy)) {
    failure = OwnedCopyOperations::restoreMinifigFromTrash(*figure, context_);
    if (!failure) minifigs_->takeSaved(figure);
  }
  return failure;
}

std::optional<QString> TrashViewModel::deletePermanently(const ObjectID& id) {
  ObjectPtr copy;
  if (const std::optional<QString> refused = trashedAndListed(id, copy)) return refused;
  return OwnedCopyOperations::deletePermanently({id}, context_);
}

}  // namespace pellworth
