#include "ViewModels/Shell/StoreListModel.h"

#include "AppLogger.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"

#include <QSet>

namespace pellworth {

StoreListModel::StoreListModel(ManagedObjectContext& context, FetchRequest request, QObject* parent)
    : QAbstractListModel(parent), context_(context), request_(std::move(request)) {
  ids_ = fetchIDs().value_or(QList<ObjectID>());
  reindex();
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &StoreListModel::storeChanged);
}

void StoreListModel::setFetchRequest(const FetchRequest& request) {
  beginResetModel();
  request_ = request;
  ids_ = fetchIDs().value_or(QList<ObjectID>());
  reindex();
  endResetModel();
}

namespace {

// What `read` reads, or nothing when the read fails (logged).
template <typename Read>
auto readOrNothing(Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[StoreList] fetch failed:" << error.what();
    return {};
  }
}

}  // namespace

std::optional<QList<ObjectID>> StoreListModel::fetchIDs() {
  try {
    QList<ObjectID> ids = context_.fetchObjectIDs(request_);
    setReadFailure(std::nullopt);
    return ids;
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[StoreList] fetch failed:" << error.what();
    setReadFailure(error.message());
    return std::nullopt;
  }
}

void StoreListModel::setReadFailure(const std::optional<QString>& failure) {
  if (readFailure_ == failure) return;
  readFailure_ = failure;
  emit readFailureChanged();
}

void StoreListModel::reindex() {
  rows_.clear();
  for (int row = 0; row < ids_.size(); ++row) rows_.insert(ids_[row], row);
  read_.removeIf([this](decltype(read_)::iterator entry) { return !rows_.contains(entry.key()); });
}

int StoreListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ids_.size()); }

ObjectPtr StoreListModel::object(int row) const {
  if (row < 0 || row >= ids_.size()) return nullptr;
  const ObjectID& id = ids_[row];
  if (const auto found = read_.constFind(id); found != read_.cend() && !(*found)->isDeleted()) return *found;
  // Asked for while rows are drawn, where nothing may throw: an unreadable row draws empty.
  ObjectPtr object = readOrNothing([&] { return context_.objectIfExists(id); });
  if (object) read_.insert(id, object);
  return object;
}

QList<ObjectPtr> StoreListModel::objects() const {
  return readOrNothing([this] { return context_.fetch(request_); });
}

QVariant StoreListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= ids_.size()) return {};
  if (role == ObjectIDRole) return QVariant::fromValue(ids_[index.row()]);
  const ObjectPtr found = object(index.row());
  return found ? objectData(*found, role) : QVariant();
}

QVariant StoreListModel::objectData(const ManagedObject&, int) const { return {}; }

void StoreListModel::storeChanged(const ObjectChanges& changes) {
  if (const auto ids = fetchIDs()) applyIDs(*ids);
  for (const ObjectID& id : changes.updated) {
    if (const int at = row(id); at >= 0) emit dataChanged(index(at), index(at));
  }
}

void StoreListModel::applyIDs(const QList<ObjectID>& ids) {
  if (ids == ids_) return;
  const QSet<ObjectID> wanted(ids.cbegin(), ids.cend());
  const qsizetype added =
      std::count_if(ids.cbegin(), ids.cend(), [this](const ObjectID& id) { return !rows_.contains(id); });
  // A large change (an import, a reset) is cheaper for views as one reset than as row signals.
  if (added + (ids_.size() + added - ids.size()) > kLargeChange) {
    beginResetModel();
    ids_ = ids;
    reindex();
    endResetModel();
    return;
  }
  for (int at = int(ids_.size()) - 1; at >= 0; --at) {
    if (wanted.contains(ids_[at])) continue;
    beginRemoveRows({}, at, at);
    ids_.removeAt(at);
    endRemoveRows();
  }
  reindex();
  for (int at = 0; at < ids.size(); ++at) {
    if (at < ids_.size() && ids_[at] == ids[at]) continue;
    const int current = row(ids[at]);
    if (current > at) {
      beginMoveRows({}, current, current, {}, at);
      ids_.move(current, at);
      endMoveRows();
    } else {
      beginInsertRows({}, at, at);
      ids_.insert(at, ids[at]);
      endInsertRows();
    }
    reindex();
  }
}

StoreCount::StoreCount(ManagedObjectContext& context, FetchRequest request, QObject* parent)
    : QObject(parent), context_(context), request_(std::move(request)) {
  recount();
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &StoreCount::recount);
}

void StoreCount::recount() {
  int counted = 0;
  try {
    counted = context_.count(request_);
  } catch (const ObjectStoreError& error) {
    // A count that failed is no count of 0: the last one stays.
    qCWarning(AppLogger::persistence()) << "[StoreCount] count failed:" << error.what();
    return;
  }
  if (counted == value_) return;
  value_ = counted;
  emit valueChanged(value_);
}

}  // namespace pellworth
