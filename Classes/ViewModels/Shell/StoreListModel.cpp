/*
 * Shows the result of a fetch request as list rows and, in StoreCount, as a single number, both
 * following the changes of a context. ids_ holds the rows in order and rows_ maps each id back to
 * its row, so a change to ids_ must reach rows_ before the next lookup. read_ and values_ are
 * caches by id. The first read runs in the constructor; later changes are patched in where the ids
 * alone suffice, then a background read delivers the full list, which applyIDs turns into row
 * signals.
 */
#include "ViewModels/Shell/StoreListModel.h"

#include "AppLogger.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/PredicateEvaluator.h"
#include "ObjectStore/WorkerContext.h"

#include <QSet>

namespace pellworth {

StoreListModel::StoreListModel(ManagedObjectContext& context, FetchRequest request, QObject* parent)
    : QAbstractListModel(parent), context_(context), request_(std::move(request)) {
  ids_ = fetchIDs().value_or(QList<ObjectID>());
  reindex();
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &StoreListModel::storeChanged);
}

void StoreListModel::setFetchRequest(const FetchRequest& request) {
  reads_.supersede();  // a read of the old request must not land
  beginResetModel();
  request_ = request;
  // Unlike a background refresh, a failed read empties the list here, since the old rows belong to
  // the old request.
  ids_ = fetchIDs().value_or(QList<ObjectID>());
  reindex();
  endResetModel();
}

namespace {

// What `read` reads, or nothing when the read fails (logged).
template <typename Read>
auto readOrNothing(Read read) -> decltype(read()) {
  // A failure becomes a null pointer or an empty list, which a caller cannot tell from nothing
  // found. Row ids are read through readRows instead, which hands the reason on.
  try {
    return read();
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[StoreList] fetch failed:" << error.what();
    return {};
  }
}

// The ids alone, or with their values from the objects.
StoreListModel::RowsRead readRows(ManagedObjectContext& context, const FetchRequest& request,
                                  const StoreListModel::RowValue& value) {
  try {
    StoreListModel::Rows rows;
    if (!value) {
      rows.ids = context.fetchObjectIDs(request);
      return rows;
    }
    for (const ObjectPtr& object : context.fetch(request)) {
      rows.ids.append(object->objectID());
      rows.values.insert(object->objectID(), value(*object));
    }
    return rows;
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[StoreList] fetch failed:" << error.what();
    return error.message();
  }
}

std::optional<int> countOrNothing(ManagedObjectContext& context, const FetchRequest& request) {
  try {
    return context.count(request);
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[StoreCount] count failed:" << error.what();
    return std::nullopt;
  }
}

}  // namespace

std::optional<QList<ObjectID>> StoreListModel::fetchIDs() { return take(readRows(context_, request_, rowValue_)); }

// Replaces values_ ahead of the ids, so a caller has to put the returned ids into ids_ next; until
// then the values belong to the new rows and ids_ to the old. A failure changes nothing but
// readFailure_.
std::optional<QList<ObjectID>> StoreListModel::take(RowsRead read) {
  if (const QString* failure = std::get_if<QString>(&read)) {
    setReadFailure(*failure);
    return std::nullopt;
  }
  setReadFailure(std::nullopt);
  Rows& rows = std::get<Rows>(read);
  if (rowValue_) values_ = std::move(rows.values);
  return std::move(rows.ids);
}

void StoreListModel::setRowValue(RowValue value) {
  rowValue_ = std::move(value);
  values_.clear();
  for (const ObjectPtr& object : objects()) {
    if (rows_.contains(object->objectID())) values_.insert(object->objectID(), rowValue_(*object));
  }
}

void StoreListModel::setReadFailure(const std::optional<QString>& failure) {
  if (readFailure_ == failure) return;
  readFailure_ = failure;
  emit readFailureChanged();
}

// Also forgets cached objects and values of ids that have left the list, where indexRows rebuilds
// the map alone.
void StoreListModel::reindex() {
  indexRows();
  read_.removeIf([this](decltype(read_)::iterator entry) { return !rows_.contains(entry.key()); });
  values_.removeIf([this](decltype(values_)::iterator entry) { return !rows_.contains(entry.key()); });
}

void StoreListModel::indexRows() {
  rows_.clear();
  for (int row = 0; row < ids_.size(); ++row) rows_.insert(ids_[row], row);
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
  QList<ObjectPtr> held;
  held.reserve(ids_.size());
  for (const ObjectID& id : ids_) {
    const ObjectPtr object = read_.value(id);
    // One missing object leaves held shorter than ids_, and the whole list is then read with one
    // fetch instead of object by object.
    if (!object || object->isDeleted()) break;
    held.append(object);
  }
  if (held.size() == ids_.size()) return held;
  const QList<ObjectPtr> fetched = readOrNothing([this] { return context_.fetch(request_); });
  for (const ObjectPtr& object : fetched) {
    if (rows_.contains(object->objectID())) read_.insert(object->objectID(), object);
  }
  return fetched;
}

// Shows a saved object without waiting for the background read. A new one goes to the end, as only
// the predicate is tested here and not the sort order; applyIDs moves it to its place when the
// next read arrives.
void StoreListModel::takeSaved(const ObjectPtr& object) {
  if (!object) return;
  bool selected = false;
  try {
    selected = !object->isDeleted() && PredicateEvaluator(context_).evaluate(request_.predicate, *object);
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[StoreList] a saved object could not be judged:" << error.what();
    return;  // the read the save started lists it or not
  }
  const int at = row(object->objectID());
  // Stored before the row signals, since a view may ask for the value as soon as it hears of the
  // row.
  if (selected && rowValue_) values_.insert(object->objectID(), rowValue_(*object));
  if (selected && at < 0) {
    beginInsertRows({}, int(ids_.size()), int(ids_.size()));
    ids_.append(object->objectID());
    rows_.insert(object->objectID(), int(ids_.size()) - 1);
    read_.insert(object->objectID(), object);
    endInsertRows();
  } else if (!selected && at >= 0) {
    dropRow(at);
    reindex();
  } else if (selected && rowValue_) {
    emit dataChanged(index(at), index(at));
  }
}

QVariant StoreListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= ids_.size()) return {};
  if (role == ObjectIDRole) return QVariant::fromValue(ids_[index.row()]);
  const ObjectPtr found = object(index.row());
  return found ? objectData(*found, role) : QVariant();
}

QVariant StoreListModel::objectData(const ManagedObject&, int) const { return {}; }

void StoreListModel::storeChanged(const ObjectChanges& changes) {
  // What is known without a read shows at once: deleted rows leave, updated ones are redrawn.
  for (const ObjectID& id : changes.deleted) {
    // Each removal shifts the rows below it, so the map is rebuilt before the next id is looked
    // up.
    if (const int at = row(id); at >= 0) {
      dropRow(at);
      reindex();
    }
  }
  for (const ObjectID& id : changes.updated) {
    if (const int at = row(id); at >= 0) emit dataChanged(index(at), index(at));
  }
  refetchInBackground();
}

// The read works on copies of the request and the value function, so changing the members does not
// affect one already running.
void StoreListModel::refetchInBackground() {
  reads_.run(
      withWorkerContext(context_, [request = request_, value = rowValue_](
                                      ManagedObjectContext& reader) { return readRows(reader, request, value); }),
      [this](RowsRead read) {
        // A failed read keeps the rows: a list that looks emptied would be acted on as empty.
        const auto ids = take(std::move(read));
        if (!ids) return;
        applyIDs(*ids);
        // applyIDs signals moved, added and removed rows only; values can differ in rows that
        // stayed in place.
        if (rowValue_ && !ids_.isEmpty()) emit dataChanged(index(0), index(int(ids_.size()) - 1));
      });
}

void StoreListModel::dropRow(int at) {
  beginRemoveRows({}, at, at);
  ids_.removeAt(at);
  endRemoveRows();
}

void StoreListModel::applyIDs(const QList<ObjectID>& ids) {
  if (ids == ids_) return;
  const QSet<ObjectID> wanted(ids.cbegin(), ids.cend());
  // The second term below is the number of rows removed. From 100 rows to 98 with 3 new ones, 100
  // + 3 - 98 = 5 have left, which makes 8 changes.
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
  // From the end upwards, so that a removal does not shift the rows still to be checked. dropRow
  // leaves rows_ as it was, hence the indexRows after the loop.
  for (int at = int(ids_.size()) - 1; at >= 0; --at) {
    if (!wanted.contains(ids_[at])) dropRow(at);
  }
  // The values just read stay for the rows still to be inserted: a view redraws each as it
  // comes, from its value.
  indexRows();
  // Rows before `at` already match ids. From A, B, C to C, A, D: B is gone by now, C moves to 0, A
  // is then in place, and D, which has no row, is inserted at 2.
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
    indexRows();
  }
  reindex();
}

StoreCount::StoreCount(ManagedObjectContext& context, FetchRequest request, QObject* parent)
    : QObject(parent), context_(context), request_(std::move(request)) {
  setValue(countOrNothing(context_, request_));
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &StoreCount::recount);
}

// Any change the context reports starts a count, whether or not it concerns the request, so after
// a failed count the next change brings another try.
void StoreCount::recount() {
  counts_.run(
      withWorkerContext(context_,
                        [request = request_](ManagedObjectContext& reader) { return countOrNothing(reader, request); }),
      [this](std::optional<int> counted) { setValue(counted); });
}

void StoreCount::setValue(std::optional<int> counted) {
  // A count that failed is no count of 0: the last one stays.
  if (!counted || *counted == value_) return;
  value_ = *counted;
  emit valueChanged(value_);
}

}  // namespace pellworth
