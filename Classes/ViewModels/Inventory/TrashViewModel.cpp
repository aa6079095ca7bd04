#include "ViewModels/Inventory/TrashViewModel.h"

#include "Concurrency/BackgroundWork.h"
#include "DisplayFormatters.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "Services/OwnedCopyOperations.h"
#include "SetNumberNormalizer.h"
#include "ViewModels/Inventory/TrashClock.h"


namespace pellworth {

namespace {

FetchRequest trashedCopies() {
  return FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("isTrashed == YES")),
                      {SortDescriptor{QStringLiteral("trashedDate"), false}});
}

}  // namespace

QString trashedCopyTitle(const BrickSet& copy) {
  const std::shared_ptr<CatalogSet> set = copy.catalogSet();
  if (!set) return {};
  return set->name().value_or(set->setNumber().value_or(QString()));
}

QString trashedDateText(const BrickSet& copy) {
  const std::optional<QDateTime> date = copy.trashedDate();
  return date && date->isValid()
             ? localizedFormat(QStringLiteral("trash.trashedDate.%@"),
                               {formatRelativeDate(*date, TrashClock::shared().now())})
             : QString();
}

TrashListModel::TrashListModel(ManagedObjectContext& context, QObject* parent)
    : StoreListModel(context, trashedCopies(), parent) {
  TrashClock::shared().follow(this, [this] {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {TrashedTextRole});
  });
}

std::shared_ptr<BrickSet> TrashListModel::copy(int row) const {
  return std::dynamic_pointer_cast<BrickSet>(object(row));
}

QVariant TrashListModel::objectData(const ManagedObject& object, int role) const {
  const auto& copy = static_cast<const BrickSet&>(object);
  switch (role) {
    case Qt::DisplayRole: return trashedCopyTitle(copy);
    case SetNumberRole: return SetNumberNormalizer::displayNumber(copy.setNumber().value_or(QString()));
    case TrashedTextRole: return trashedDateText(copy);
    default: return {};
  }
}

TrashViewModel::TrashViewModel(ManagedObjectContext& context, QObject* parent)
    : QObject(parent), context_(context), list_(new TrashListModel(context, this)) {}

QString TrashViewModel::deleteCountText() const {
  return localizedFormat(QStringLiteral("trash.empty.deleteCount %lld"), {qint64(count())});
}

void TrashViewModel::emptyTrash(Done done) {
  QList<ObjectID> listed;
  listed.reserve(count());
  for (int row = 0; row < count(); ++row) listed.append(list_->objectID(row));
  // The view context takes the deletion by merging.
  emptying_ = true;
  runInBackground(this,
                  withWorkerContext(context_,
                                    [listed](ManagedObjectContext& worker) {
                                      return OwnedCopyOperations::deletePermanently(listed, worker);
                                    }),
                  [this, done = std::move(done)](const std::optional<QString>& error) {
                    emptying_ = false;
                    if (done) done(error);
                  });
}

std::optional<QString> TrashViewModel::restore(const ObjectID& id) {
  std::shared_ptr<BrickSet> copy;
  try {
    copy = std::dynamic_pointer_cast<BrickSet>(context_.objectIfExists(id));
  } catch (const ObjectStoreError& error) {
    return error.message();
  }
  if (!copy) return std::nullopt;
  auto failure = OwnedCopyOperations::restoreFromTrash(*copy, context_);
  if (!failure) list_->takeSaved(copy);  // it leaves the trash at once
  return failure;
}

std::optional<QString> TrashViewModel::deletePermanently(const ObjectID& copy) {
  return OwnedCopyOperations::deletePermanently({copy}, context_);
}

}  // namespace pellworth
