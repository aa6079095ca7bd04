/*
 * Keeps one in-memory object per stored row for a context, tracks what was inserted, changed and
 * deleted, and writes that out on save. Reads run on the store and are corrected with the pending
 * changes, so callers see unsaved work. What was stored is announced by id at once, after
 * announcingOnceAfter, or at the commit of performInTransaction, and merging contexts reload from
 * those ids. The registered_ map holds weak pointers, while inserted_, updated_ and deleted_ keep
 * objects with pending work alive.
 */
#include "ObjectStore/ManagedObjectContext.h"

#include "Concurrency/ServiceThreads.h"
#include "ObjectStore/BatchDelete.h"
#include "ObjectStore/ContextCancellation.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/PredicateEvaluator.h"
#include "ObjectStore/SqlFetchCompiler.h"
#include "ObjectStore/StorageValue.h"
#include "ObjectStore/StoreCoordinator.h"

#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace pellworth {

namespace {

// Lists the columns in the entity's stored property order. rowValues, reloadValues and
// insertStatement match values to properties by position alone, so this order must stay the same
// for them.
QString columnList(const EntityDescription& entity) {
  QStringList columns;
  for (int i = 0; i < entity.storedPropertyCount(); ++i) columns.append(quotedIdentifier(entity.storedPropertyName(i)));
  return columns.join(QStringLiteral(", "));
}

// Reads the current row from column `first` on, so that value i belongs to stored property i.
// fetch passes 1 to skip the primary key in front; storedRow passes 0 because it selects no key.
QVariantList rowValues(SqliteDatabase::Statement& statement, int first) {
  QVariantList values;
  const int columns = statement.columnCount();
  values.reserve(columns - first);
  for (int i = first; i < columns; ++i) values.append(statement.value(i));
  return values;
}

// A value of the entity's property `index` in stored form.
QVariant storedValue(const EntityDescription& entity, int index, const QVariant& value) {
  const auto& attributes = entity.attributes();
  if (index < attributes.size()) return toStorage(value, attributes[index].type);
  // A to-one column holds just the related row's key, since the relationship gives the entity and
  // the store is this one. The cast needs a variant that holds an ObjectID, which acceptedValue
  // and reloadValues see to.
  return value.isValid() ? QVariant::fromValue(static_cast<const ObjectID*>(value.constData())->primaryKey())
                         : QVariant();
}

// The primary key's place and what a new object that was never changed stores.
QVariantList storedDefaults(const EntityDescription& entity) {
  QVariantList defaults = {QVariant()};
  // Stored property i lands at position i + 1, behind the primary key.
  for (int i = 0; i < entity.storedPropertyCount(); ++i)
    defaults.append(i < entity.attributes().size() ? toStorage({}, entity.attributes()[i].type) : QVariant());
  return defaults;
}

// Binds the primary key and then every stored property, in the entity's order.
SqliteDatabase::Statement& insertStatement(SqliteDatabase& db, const EntityDescription& entity) {
  QStringList places;
  // The loop runs one past the property count because ?1 is the primary key. An entity with three
  // stored properties gets "?1, ?2, ?3, ?4", and property i is bound at ?(i + 2).
  for (int i = 0; i <= entity.storedPropertyCount(); ++i) places.append(QStringLiteral("?%1").arg(i + 1));
  return db.cached(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                       .arg(quotedIdentifier(entity.name()), QLatin1String(kPrimaryKeyColumn), columnList(entity),
                            places.join(QStringLiteral(", "))));
}

// The stored property index of each key; throws for a key that is none.
QList<int> storedIndexes(const EntityDescription& entity, const QStringList& keys) {
  QList<int> indexes;
  for (const QString& key : keys) {
    const int index = entity.storedPropertyIndex(key);
    if (index < 0)
      throw ObjectStoreError(
          ObjectStoreError::Code::UnknownKeyPath,
          QStringLiteral("%1 has no attribute or to-one relationship \"%2\"").arg(entity.name(), key));
    indexes.append(index);
  }
  return indexes;
}

// The stored indexes of keys that each name an integer or Boolean attribute or a to-one
// relationship.
QList<int> numberIndexes(const EntityDescription& entity, const QStringList& keys) {
  const QList<int> indexes = storedIndexes(entity, keys);
  const auto& attributes = entity.attributes();
  for (qsizetype i = 0; i < indexes.size(); ++i) {
    // A to-one relationship passes without a look at its type, because its column holds the
    // related key, which is an integer.
    if (indexes[i] >= attributes.size()) continue;
    const AttributeType type = attributes[indexes[i]].type;
    if (type != AttributeType::Int16 && type != AttributeType::Int32 && type != AttributeType::Boolean)
      throw ObjectStoreError(ObjectStoreError::Code::InvalidOperation,
                             QStringLiteral("%1.%2 holds no number").arg(entity.name(), keys[i]));
  }
  return indexes;
}

// Between two looks at a cancellation a statement runs this many virtual machine steps: a
// fraction of a millisecond.
constexpr int kStepsBetweenCancellationChecks = 1000;

// SQLite calls this while a statement runs. A result other than 0 interrupts the statement, which
// then fails instead of finishing.
int interruptWhenCancelled(void* token) { return static_cast<const CancellationToken*>(token)->isCancelled() ? 1 : 0; }

// Runs `body` on `db`, which is its alone meanwhile, so that the context's cancellation stops it;
// the handler is taken off again, so a rollback that follows runs to its end.
template <class Body>
auto heedingCancellation(const ManagedObjectContext& context, SqliteDatabase& db, Body& body) {
  // The handler is given the address of this copy, so it must outlive the statement. The guard
  // below is declared later and thus destroyed first, which takes the handler off before the token
  // goes.
  const CancellationToken token = ContextCancellation::of(context);
  if (!token.canBeCancelled()) return body(db);
  // Needed besides the handler: a short statement may end in fewer steps than the interval, and
  // the handler would not get to look.
  if (token.isCancelled())
    throw ObjectStoreError(ObjectStoreError::Code::Database, QStringLiteral("The work was cancelled."));
  sqlite3_progress_handler(db.handle(), kStepsBetweenCancellationChecks, interruptWhenCancelled,
                           const_cast<CancellationToken*>(&token));
  const auto removeHandler = qScopeGuard([&] { sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr); });
  return body(db);
}

}  // namespace

// The state of one open performInTransaction. While transaction_ points here, reads and writes use
// the leased connection, and saves add to `saved` instead of being announced. A rollback uses the
// same list to find the objects it has to put right.
struct ManagedObjectContext::Transaction {
  StoreCoordinator::DatabaseLease lease;
  ObjectChanges saved;         // by every save inside it, announced at the commit
  QStringList droppedIndexes;  // their definitions, built again before the commit
};

// Inside a transaction every read and write of this context goes to its connection, so the
// context sees what it saved there.
template <class Body>
auto ManagedObjectContext::withDatabase(Body&& body) {
  if (transaction_) return heedingCancellation(*this, transaction_->lease.database(), body);
  return coordinator_->withDatabase([&](SqliteDatabase& db) { return heedingCancellation(*this, db, body); });
}

// The counterpart of withDatabase for work that changes rows. Inside a transaction both use the
// one leased connection; outside, the coordinator is asked for write access here, so a change must
// not go through withDatabase.
template <class Body>
auto ManagedObjectContext::writeWithDatabase(Body&& body) {
  if (transaction_) return heedingCancellation(*this, transaction_->lease.database(), body);
  return coordinator_->writeWithDatabase([&](SqliteDatabase& db) { return heedingCancellation(*this, db, body); });
}

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<StoreCoordinator> coordinator)
    : coordinator_(std::move(coordinator)) {}

// Callers may still hold objects after the context is gone. Clearing their pointer lets them
// answer with their last values, return no related objects and stop reporting changes, instead of
// reaching into a destroyed context.
ManagedObjectContext::~ManagedObjectContext() {
  for (const auto& weak : std::as_const(registered_))
    if (const auto object = weak.lock()) object->context_ = nullptr;
}

void ManagedObjectContext::setAutomaticallyMergesChanges(bool merges) {
  // Turning it on twice must not connect twice, or a save would be merged and announced once per
  // connection.
  if (merges == mergesAutomatically_) return;
  mergesAutomatically_ = merges;
  if (merges) {
    mergeConnection_ =
        connect(coordinator_.get(), &StoreCoordinator::didSave, this, &ManagedObjectContext::storeDidSave);
    connect(coordinator_.get(), &StoreCoordinator::longTransactionsEnded, this,
            &ManagedObjectContext::longTransactionsEnded);
  } else {
    disconnect(mergeConnection_);
    disconnect(coordinator_.get(), &StoreCoordinator::longTransactionsEnded, this,
               &ManagedObjectContext::longTransactionsEnded);
  }
}

bool ManagedObjectContext::isStoreBusy() const { return coordinator_->hasLongTransaction(); }

// A context's own save comes back to it with its own id as origin. Its objects are current already
// and announce has emitted objectsDidChange, so merging would read the rows again and tell
// observers twice.
void ManagedObjectContext::storeDidSave(const ObjectChanges& changes, quint64 origin) {
  if (origin != id_) mergeChanges(changes);
}

const EntityDescription& ManagedObjectContext::entityNamed(const QString& name) const {
  const auto* entity = coordinator_->model().entityNamed(name);
  if (!entity)
    throw ObjectStoreError(ObjectStoreError::Code::UnknownKeyPath, QStringLiteral("Unknown entity \"%1\"").arg(name));
  return *entity;
}

// Makes an object with its final id straight away: the primary key is allocated here, not at the
// save, so others can refer to it before it is stored. inserted_ holds it strongly, so it survives
// until the save or a rollback even if the caller drops it.
ObjectPtr ManagedObjectContext::insertNewObject(const QString& entityName) {
  const EntityDescription& entity = entityNamed(entityName);
  ObjectPtr object = entity.factory() ? entity.factory()() : std::make_shared<ManagedObject>();
  object->id_ =
      ObjectID(coordinator_->storeIdentifier(), entity.name(), coordinator_->allocatePrimaryKey(entity.name()));
  object->entity_ = &entity;
  object->context_ = this;
  object->values_.resize(entity.storedPropertyCount());
  // Attributes start with what a NULL column would read as. To-one relationships come after them
  // and stay invalid, which means absent.
  for (int i = 0; i < entity.attributes().size(); ++i)
    object->values_[i] = fromStorage({}, entity.attributes()[i].type);
  object->changed_.resize(entity.storedPropertyCount());
  object->state_ = ManagedObject::State::Inserted;
  forgetExpired();
  registered_.insert(object->id_, object);
  inserted_.insert(object->id_, object);
  return object;
}

void ManagedObjectContext::markUpdated(ManagedObject* object) {
  // An inserted object stays Inserted, because its INSERT writes the current values anyway, and
  // one already marked Updated is in the set. A change after a save marks the object again, since
  // the save sets it back to Clean.
  if (object->state_ != ManagedObject::State::Clean) return;
  object->state_ = ManagedObject::State::Updated;
  updated_.insert(object->id_, object->shared_from_this());
}

// The new context shares the coordinator but has its own objects, so it does not see what is
// pending in this one until that is stored.
std::shared_ptr<ManagedObjectContext> ManagedObjectContext::newBackgroundContext() const {
  std::shared_ptr<ManagedObjectContext> context(new ManagedObjectContext(coordinator_));
  context->setName(QStringLiteral("backgroundContext"));
  return context;
}

// Marks the object deleted and applies the delete rules in memory, so that a save writes the whole
// outcome. Related objects are deleted in turn or have their reference cleared. An object of
// another context, one already deleted and null are ignored.
void ManagedObjectContext::deleteObject(const ManagedObject* target) {
  if (!target || target->context_ != this || target->deleted_) return;
  auto* object = const_cast<ManagedObject*>(target);
  // detach may drop the last reference the context's maps hold, so this one keeps the object alive
  // to the end of the method.
  const ObjectPtr strong = object->shared_from_this();
  const bool wasInserted = object->isInserted();
  // Set before the relationships are followed. If a cascade leads back to this object, the check
  // at the top returns at once, and fetches for its members no longer return it.
  object->deleted_ = true;
  if (!wasInserted) deleted_.insert(object->id_, strong);
  for (const auto& relationship : object->entity().relationships()) {
    if (!relationship.toMany) continue;
    for (const auto& member : object->objects(relationship.name)) {
      if (relationship.deleteRule == DeleteRule::Cascade)
        deleteObject(member.get());
      else if (!member->deleted_)
        member->setValue(relationship.inverseName, {});
    }
  }
  // An object that was not stored needs no DELETE and leaves the context at once. This has to
  // follow the loop, because objects() returns nothing for an object without a context.
  if (wasInserted) {
    inserted_.remove(object->id_);
    detach(*object);
  }
}

// Takes the object out of the context for good and marks it deleted, so that assign refuses later
// changes. The caller must hold a shared pointer: the maps may own the last one, and the members
// are written after the entries are removed.
void ManagedObjectContext::detach(ManagedObject& object) {
  registered_.remove(object.id_);
  inserted_.remove(object.id_);
  updated_.remove(object.id_);
  deleted_.remove(object.id_);
  object.deleted_ = true;
  object.state_ = ManagedObject::State::Clean;
  object.context_ = nullptr;
}

// Entries of objects that nobody holds any more stay in the map until it reaches the high-water
// mark, and are then swept together. This spares a full scan at every insertion.
void ManagedObjectContext::forgetExpired() {
  if (registered_.size() < registeredHighWater_) return;
  registered_.removeIf([](decltype(registered_)::iterator entry) { return entry.value().expired(); });
  // The next sweep waits until the map has doubled. With 3000 live entries that is at 6000, with
  // 400 at the floor of 1024.
  registeredHighWater_ = std::max<qsizetype>(1024, registered_.size() * 2);
}

// Turns a row into its object. If the context has a live object for that id it is returned,
// refreshed beneath its unsaved changes, so two fetches of a row give the same object. An expired
// entry is replaced by the new object.
ObjectPtr ManagedObjectContext::materialize(const EntityDescription& entity, qint64 key,
                                            const QVariantList& storedValues) {
  const ObjectID id(coordinator_->storeIdentifier(), entity.name(), key);
  if (const auto found = registered_.constFind(id); found != registered_.cend()) {
    if (ObjectPtr object = found->lock()) {
      reloadValues(*object, storedValues, true);
      return object;
    }
  }
  ObjectPtr object = entity.factory() ? entity.factory()() : std::make_shared<ManagedObject>();
  object->id_ = id;
  object->entity_ = &entity;
  object->context_ = this;
  object->values_.resize(entity.storedPropertyCount());
  object->changed_.resize(entity.storedPropertyCount());
  reloadValues(*object, storedValues, false);
  forgetExpired();
  registered_.insert(id, object);
  return object;
}

// Loads a row's values, given in stored property order. With keepChanges a changed property keeps
// its value and the stored one goes to originals_; without it the row replaces everything and the
// object is Clean again.
void ManagedObjectContext::reloadValues(ManagedObject& object, const QVariantList& stored, bool keepChanges) {
  const auto& entity = object.entity();
  const auto& attributes = entity.attributes();
  const auto toOnes = entity.toOneRelationships();
  for (int i = 0; i < entity.storedPropertyCount(); ++i) {
    QVariant value;
    if (i < attributes.size()) {
      // value(i) gives an invalid QVariant past the end of the list, which reads as an absent
      // value.
      value = fromStorage(stored.value(i), attributes[i].type);
    } else if (const QVariant key = stored.value(i); key.isValid()) {
      value = QVariant::fromValue(ObjectID(coordinator_->storeIdentifier(),
                                           toOnes[i - attributes.size()]->destinationEntity, key.toLongLong()));
    }
    // A kept change stays; what is stored beneath it is what a rollback returns to.
    (keepChanges && object.changed_.testBit(i) ? object.originals_[i] : object.values_[i]) = std::move(value);
  }
  if (!keepChanges) {
    object.changed_.fill(false);
    object.originals_.clear();
    if (object.state_ == ManagedObject::State::Updated) updated_.remove(object.id_);
    object.state_ = ManagedObject::State::Clean;
  }
}

// Reads one row by key, or gives nullopt when it does not exist. Inside a transaction it sees what
// was saved there; after a rollback it sees the committed state, which undoTransaction relies on.
std::optional<QVariantList> ManagedObjectContext::storedRow(const ObjectID& id) {
  const EntityDescription& entity = entityNamed(id.entityName());
  const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                          .arg(columnList(entity), quotedIdentifier(entity.name()), QLatin1String(kPrimaryKeyColumn));
  return withDatabase([&](SqliteDatabase& db) -> std::optional<QVariantList> {
    auto& statement = db.cached(sql);
    statement.bind({QVariant::fromValue(id.primaryKey())});
    if (!statement.step()) return std::nullopt;
    QVariantList values = rowValues(statement, 0);
    // A statement left on a row keeps its read transaction open, and the connection would not
    // see what another connection commits.
    statement.reset();
    return std::optional(std::move(values));
  });
}

ObjectPtr ManagedObjectContext::loadObject(const ObjectID& id) {
  const auto row = storedRow(id);
  return row ? materialize(entityNamed(id.entityName()), id.primaryKey(), *row) : nullptr;
}

// Answers from memory first and reads the store if no live object is registered. A null id, one of
// another store or an unknown entity gives null instead of an exception.
ObjectPtr ManagedObjectContext::objectIfExists(const ObjectID& id) {
  if (id.isNull() || id.storeIdentifier() != coordinator_->storeIdentifier() ||
      !coordinator_->model().entityNamed(id.entityName()))
    return nullptr;
  if (const auto found = registered_.constFind(id); found != registered_.cend()) {
    // An object with a pending deletion must not be loaded again, although its row is still in the
    // store.
    if (ObjectPtr object = found->lock()) return object->deleted_ ? nullptr : object;
  }
  return loadObject(id);
}

ObjectPtr ManagedObjectContext::existingObject(const ObjectID& id) {
  ObjectPtr object = objectIfExists(id);
  if (!object)
    throw ObjectStoreError(ObjectStoreError::Code::UnknownObject,
                           QStringLiteral("No object with the id \"%1\"").arg(id.uriText()));
  return object;
}

bool ManagedObjectContext::hasChanges() const {
  return !inserted_.isEmpty() || !updated_.isEmpty() || !deleted_.isEmpty();
}

// Includes deleted objects, because their rows have to be kept out of the store's answer too. An
// object changed and then deleted is in two of the sets and so appears twice.
QList<ObjectPtr> ManagedObjectContext::pendingObjects(const QString& entityName) const {
  QList<ObjectPtr> pending;
  for (const auto* set : {&inserted_, &updated_, &deleted_})
    for (const auto& object : *set)
      if (object->entity().name() == entityName) pending.append(object);
  return pending;
}

// Tests the predicate against the values in memory, where the stored row may say otherwise. If a
// row holds 3 and the object now holds 8, a filter for more than 5 finds it here and not in the
// store. Deleted objects are skipped.
QList<ObjectPtr> ManagedObjectContext::pendingMatches(const FetchRequest& request) {
  PredicateEvaluator evaluator(*this);
  QList<ObjectPtr> matches;
  for (const auto* set : {&inserted_, &updated_}) {
    for (const auto& object : *set) {
      if (object->entity().name() != request.entityName || object->deleted_) continue;
      if (evaluator.evaluate(request.predicate, *object)) matches.append(object);
    }
  }
  return matches;
}

// Fetches in two parts when the entity has pending changes. The store is asked for the untouched
// rows, without limit or offset, and the pending objects that match are added, sorted in and cut
// in memory. With nothing pending the store does it all.
QList<ObjectPtr> ManagedObjectContext::fetch(const FetchRequest& request) {
  const EntityDescription& entity = entityNamed(request.entityName);
  const QList<ObjectPtr> pending = pendingObjects(request.entityName);
  FetchRequest stored = request;
  QList<qint64> excluded;
  if (!pending.isEmpty()) {
    // The store cannot order or cut what it does not hold; that happens below.
    stored.fetchLimit = 0;
    stored.fetchOffset = 0;
    // Stored rows with a pending change or deletion are left out by key, as the store would judge
    // them by old values. New objects have no row to leave out.
    for (const auto& object : pending)
      if (!object->isInserted()) excluded.append(object->id_.primaryKey());
  }
  const auto statement =
      SqlFetchCompiler(coordinator_->model()).compile(stored, SqlFetchCompiler::Output::Rows, excluded);
  // Each row becomes its object as it is read: tens of thousands of rows held as values
  // beside their objects would double what the fetch costs.
  QList<ObjectPtr> objects;
  withDatabase([&](SqliteDatabase& db) {
    auto query = db.prepare(statement.sql);
    query.bind(statement.bindings);
    while (query.step()) objects.append(materialize(entity, query.integer(0), rowValues(query, 1)));
  });
  if (pending.isEmpty()) return objects;

  const QList<ObjectPtr> matches = pendingMatches(request);
  if (!matches.isEmpty()) {
    // The pending objects go behind the stored ones, so after the stable sort they come last among
    // objects that compare equal. Without matches the stored order needs no sorting.
    objects += matches;
    PredicateEvaluator evaluator(*this);
    std::stable_sort(objects.begin(), objects.end(), [&](const ObjectPtr& a, const ObjectPtr& b) {
      return evaluator.compare(*a, *b, request.sortDescriptors) < 0;
    });
  }
  // The offset is held to the size, so one past the end gives an empty list. With 25 objects,
  // offset 20 and limit 10, five come back; a limit of 0 returns the rest from the offset on.
  const qsizetype offset = std::min<qsizetype>(request.fetchOffset, objects.size());
  const qsizetype length = request.fetchLimit > 0 ? request.fetchLimit : objects.size();
  return objects.mid(offset, length);
}

QList<ObjectID> ManagedObjectContext::fetchObjectIDs(const FetchRequest& request) {
  QList<ObjectID> ids;
  // With changes pending the full fetch has to run, as the ids depend on values the store does not
  // have. Otherwise just the keys are read and no objects are made.
  if (!pendingObjects(request.entityName).isEmpty()) {
    for (const auto& object : fetch(request)) ids.append(object->id_);
    return ids;
  }
  const EntityDescription& entity = entityNamed(request.entityName);
  const auto statement =
      SqlFetchCompiler(coordinator_->model()).compile(request, SqlFetchCompiler::Output::Identifiers);
  withDatabase([&](SqliteDatabase& db) {
    auto query = db.prepare(statement.sql);
    query.bind(statement.bindings);
    while (query.step()) ids.append(ObjectID(coordinator_->storeIdentifier(), entity.name(), query.integer(0)));
  });
  return ids;
}

// Hands the requested values to `visit` row by row without making objects, unless changes are
// pending. The values come in the order of `keys`, in the kind the accessors use.
void ManagedObjectContext::fetchValues(const FetchRequest& request, const QStringList& keys,
                                       const std::function<void(const ObjectID&, const QVariantList&)>& visit) {
  const EntityDescription& entity = entityNamed(request.entityName);
  const QList<int> indexes = storedIndexes(entity, keys);
  // One list serves all rows. `visit` has to copy what it wants to keep beyond its call.
  QVariantList values(indexes.size());
  if (!pendingObjects(request.entityName).isEmpty()) {
    // Only the context knows how its pending changes sort in.
    for (const auto& object : fetch(request)) {
      for (qsizetype i = 0; i < indexes.size(); ++i) values[i] = object->values_[indexes[i]];
      visit(object->id_, values);
    }
    return;
  }
  const auto& attributes = entity.attributes();
  const auto toOnes = entity.toOneRelationships();
  forEachStoredRow(request, [&](const SqliteDatabase::Statement& query) {
    for (qsizetype i = 0; i < indexes.size(); ++i) {
      const int index = indexes[i];
      const QVariant stored = query.value(index + 1);  // after the primary key
      if (index < attributes.size())
        values[i] = fromStorage(stored, attributes[index].type);
      else if (stored.isValid())
        values[i] =
            QVariant::fromValue(ObjectID(coordinator_->storeIdentifier(),
                                         toOnes[index - attributes.size()]->destinationEntity, stored.toLongLong()));
      else
        values[i] = QVariant();
    }
    visit(ObjectID(coordinator_->storeIdentifier(), entity.name(), query.integer(0)), values);
  });
}

// The number form of fetchValues, which avoids a QVariant per value when nothing is pending. Both
// branches must give the same numbers: 0 or 1 for a Boolean, the related key for a relationship
// and -1 when it is absent. The pointer is good for the length of the call, as the buffer is used
// again.
void ManagedObjectContext::fetchIntegers(const FetchRequest& request, const QStringList& keys,
                                         const std::function<void(qint64, const qint64*)>& visit) {
  const EntityDescription& entity = entityNamed(request.entityName);
  const QList<int> indexes = numberIndexes(entity, keys);
  const auto& attributes = entity.attributes();
  std::vector<qint64> values(size_t(indexes.size()));
  if (!pendingObjects(request.entityName).isEmpty()) {
    // The value overload takes care of the pending changes; here its results are just turned into
    // numbers.
    fetchValues(request, keys, [&](const ObjectID& id, const QVariantList& given) {
      for (qsizetype i = 0; i < given.size(); ++i) {
        if (indexes[i] < attributes.size())
          values[size_t(i)] = given[i].toLongLong();  // a Boolean's QVariant gives 0 or 1
        else
          values[size_t(i)] = given[i].isValid() ? given[i].value<ObjectID>().primaryKey() : -1;
      }
      visit(id.primaryKey(), values.data());
    });
    return;
  }
  forEachStoredRow(request, [&](const SqliteDatabase::Statement& query) {
    for (qsizetype i = 0; i < indexes.size(); ++i) {
      const int column = indexes[i] + 1;  // after the primary key
      const qint64 stored = query.integer(column);
      // As the values fetch reads them.
      if (indexes[i] >= attributes.size())
        values[size_t(i)] = query.isNull(column) ? -1 : stored;
      else if (attributes[indexes[i]].type == AttributeType::Boolean)
        values[size_t(i)] = stored != 0 ? 1 : 0;
      else
        values[size_t(i)] = static_cast<int>(stored);
    }
    visit(query.integer(0), values.data());
  });
}

// Each stored row the request selects (every stored property after the primary key), in its
// order; pending changes are not looked at.
void ManagedObjectContext::forEachStoredRow(const FetchRequest& request,
                                            const std::function<void(const SqliteDatabase::Statement&)>& visit) {
  // The Rows form puts the primary key in column 0 and stored property i in column i + 1, which
  // both callers count on.
  const auto statement = SqlFetchCompiler(coordinator_->model()).compile(request, SqlFetchCompiler::Output::Rows);
  withDatabase([&](SqliteDatabase& db) {
    auto query = db.prepare(statement.sql);
    query.bind(statement.bindings);
    while (query.step()) visit(query);
  });
}

QList<ManagedObjectContext::ObjectValues> ManagedObjectContext::fetchValues(const FetchRequest& request,
                                                                            const QStringList& keys) {
  QList<ObjectValues> rows;
  // Appending shares the list's data, and the next row's write into it makes a separate copy, so
  // the collected rows keep their own values.
  fetchValues(request, keys, [&](const ObjectID& id, const QVariantList& values) { rows.append({id, values}); });
  return rows;
}

int ManagedObjectContext::count(const FetchRequest& request) {
  // Called for its exception: an unknown entity must fail here as it does in fetch.
  entityNamed(request.entityName);
  QList<qint64> excluded;
  const QList<ObjectPtr> pending = pendingObjects(request.entityName);
  for (const auto& object : pending)
    if (!object->isInserted()) excluded.append(object->id_.primaryKey());
  // Rows with pending changes are left out of the store's count and judged in memory. If 12 rows
  // match, two of them are changed and one of those still matches, the store gives 10; with one
  // new match the memory part adds 2, which makes 12.
  const auto statement =
      SqlFetchCompiler(coordinator_->model()).compile(request, SqlFetchCompiler::Output::Count, excluded);
  const qint64 stored =
      withDatabase([&](SqliteDatabase& db) { return db.scalar(statement.sql, statement.bindings).toLongLong(); });
  return int(stored + (pending.isEmpty() ? 0 : pendingMatches(request).size()));
}

// Stores rows directly, without objects or pending state, and returns their ids in the order of
// `rows`. Properties not named in `keys` get their defaults. A value of the wrong kind throws from
// inside the transaction with its own error code.
QList<ObjectID> ManagedObjectContext::insertValues(const QString& entityName, const QStringList& keys,
                                                   const QList<QVariantList>& rows) {
  const EntityDescription& entity = entityNamed(entityName);
  const QList<int> indexes = storedIndexes(entity, keys);
  if (rows.isEmpty()) return {};
  // Reused for the rows: each one overwrites the key and the same named properties, so the others
  // keep their defaults.
  QVariantList values = storedDefaults(entity);
  const qint64 firstKey =
      insertRows(entity, rows.size(), [&](SqliteDatabase::Statement& statement, qsizetype row, qint64 key) {
        const QVariantList& given = rows[row];
        if (given.size() != indexes.size())
          throw ObjectStoreError(ObjectStoreError::Code::InvalidOperation,
                                 QStringLiteral("A row of %1 values for %2 keys").arg(given.size()).arg(keys.size()));
        values[0] = QVariant::fromValue(key);
        for (qsizetype i = 0; i < indexes.size(); ++i) {
          const int index = indexes[i];
          values[index + 1] = storedValue(entity, index, ManagedObject::acceptedValue(entity, index, given[i]));
        }
        statement.reset();
        statement.bind(values);
      });
  QList<ObjectID> ids;
  ids.reserve(rows.size());
  // The keys are one unbroken range in row order. With a first key of 41, three rows get 41, 42
  // and 43.
  for (qsizetype row = 0; row < rows.size(); ++row)
    ids.append(ObjectID(coordinator_->storeIdentifier(), entity.name(), firstKey + row));
  return ids;
}

// Takes the rows laid end to end in one vector and returns the first key, from which the caller
// can count the others. Six values for two keys are three rows, and row 1 is at positions 2 and 3.
// Five values for two keys are refused.
qint64 ManagedObjectContext::insertIntegers(const QString& entityName, const QStringList& keys,
                                            const std::vector<qint64>& values) {
  const EntityDescription& entity = entityNamed(entityName);
  const QList<int> indexes = numberIndexes(entity, keys);
  const auto& attributes = entity.attributes();
  if (keys.isEmpty() || values.size() % size_t(keys.size()) != 0)
    throw ObjectStoreError(ObjectStoreError::Code::InvalidOperation,
                           QStringLiteral("%1 values for %2 keys").arg(values.size()).arg(keys.size()));
  const qsizetype rowCount = qsizetype(values.size()) / keys.size();
  // No row is stored and no key taken. The 0 cannot be mistaken for a key, since those start at 1.
  if (rowCount == 0) return 0;
  // Every row is checked first, so a refused value stores nothing.
  for (qsizetype row = 0; row < rowCount; ++row)
    for (qsizetype i = 0; i < indexes.size(); ++i) {
      const qint64 value = values[size_t(row * keys.size() + i)];
      if (indexes[i] >= attributes.size()) continue;
      // A Boolean is 0 or 1; any other number is refused as setValue refuses it.
      const bool flag = attributes[indexes[i]].type == AttributeType::Boolean && (value == 0 || value == 1);
      // Called for its check alone, the result is dropped. An Int16 attribute given 40000 throws
      // here, before keys are allocated or the transaction starts.
      ManagedObject::acceptedValue(entity, indexes[i], flag ? QVariant(value == 1) : QVariant::fromValue(value));
    }
  const QVariantList defaults = storedDefaults(entity);
  return insertRows(entity, rowCount, [&](SqliteDatabase::Statement& statement, qsizetype row, qint64 key) {
    if (row == 0) {
      // What the other columns hold stays bound from row to row.
      statement.reset();
      statement.bind(defaults);
    } else {
      statement.rewind();
    }
    statement.bindInteger(1, key);
    for (qsizetype i = 0; i < indexes.size(); ++i) {
      const qint64 value = values[size_t(row * keys.size() + i)];
      const bool relationship = indexes[i] >= attributes.size();
      // Keys start at 1: a relationship to key 0 or below is none, as a null id is.
      statement.bindInteger(indexes[i] + 2, relationship && value <= 0 ? std::nullopt : std::optional(value));
    }
  });
}

// Stores `rowCount` rows, each bound by `bindRow`, under keys handed out as one range; announces
// them as a save does, or at the commit of the open transaction.
qint64 ManagedObjectContext::insertRows(
    const EntityDescription& entity, qsizetype rowCount,
    const std::function<void(SqliteDatabase::Statement&, qsizetype row, qint64 key)>& bindRow) {
  // The range is taken before the transaction, so the bindRow callbacks know the keys from the
  // first row on.
  const qint64 firstKey = coordinator_->allocatePrimaryKeys(entity.name(), rowCount);
  try {
    writeWithDatabase([&](SqliteDatabase& db) {
      db.transaction([&] {
        auto& statement = insertStatement(db, entity);
        for (qsizetype row = 0; row < rowCount; ++row) {
          bindRow(statement, row, firstKey + row);
          statement.step();
        }
        // Recorded in the same transaction as the rows, so the two are stored together or not at
        // all.
        coordinator_->recordPrimaryKeys(db);
      });
    });
  } catch (const ObjectStoreError& error) {
    // An error of the database is reported as a failed save. Others, such as a wrong kind of
    // value, are the caller's mistake and keep their code.
    if (error.code() != ObjectStoreError::Code::Database) throw;
    throw error.within(ObjectStoreError::Code::Save, QStringLiteral("The changes could not be saved"));
  }

  ObjectChanges changes;
  changes.inserted.reserve(rowCount);
  const ObjectID first(coordinator_->storeIdentifier(), entity.name(), firstKey);
  for (qsizetype row = 0; row < rowCount; ++row) changes.inserted.append(first.withPrimaryKey(firstKey + row));
  if (transaction_) {
    transaction_->saved.append(changes);
  } else {
    announce(changes);
  }
  return firstKey;
}

// Writes the pending inserts, updates and deletes in one transaction. It changes nothing in the
// context itself, so after a failure the changes are still pending and can be saved again or
// rolled back.
void ManagedObjectContext::writeChanges() {
  writeWithDatabase([&](SqliteDatabase& db) {
    db.transaction([&] {
      // Rows go in by entity and key, so each table grows at its end instead of at random
      // places, and each entity's statement is made once.
      QList<ManagedObject*> inserts;
      inserts.reserve(inserted_.size());
      for (const auto& object : std::as_const(inserted_)) inserts.append(object.get());
      std::sort(inserts.begin(), inserts.end(), [](const ManagedObject* a, const ManagedObject* b) {
        if (a->entity_ != b->entity_) return a->entity_->name() < b->entity_->name();
        return a->id_.primaryKey() < b->id_.primaryKey();
      });
      const EntityDescription* statementEntity = nullptr;
      SqliteDatabase::Statement* statement = nullptr;
      QVariantList values;
      for (ManagedObject* object : std::as_const(inserts)) {
        const auto& entity = object->entity();
        if (&entity != statementEntity) {
          statement = &insertStatement(db, entity);
          statementEntity = &entity;
        }
        // SQLite refuses to bind to a statement that was stepped and not reset.
        statement->reset();
        values.clear();
        values.append(QVariant::fromValue(object->id_.primaryKey()));
        for (int i = 0; i < entity.storedPropertyCount(); ++i)
          values.append(storedValue(entity, i, object->values_[i]));
        statement->bind(values);
        statement->step();
      }
      for (const auto& object : std::as_const(updated_)) {
        // The deletion below removes the row, so writing its changes first would be wasted.
        if (object->deleted_) continue;
        QStringList assignments;
        QVariantList values = {QVariant::fromValue(object->id_.primaryKey())};
        for (int i = 0; i < object->changed_.size(); ++i) {
          if (!object->changed_.testBit(i)) continue;
          // The value is appended first, so the list's size is its parameter number. With the key
          // at ?1, two changed properties become "= ?2" and "= ?3".
          values.append(storedValue(object->entity(), i, object->values_[i]));
          assignments.append(QStringLiteral("%1 = ?%2")
                                 .arg(quotedIdentifier(object->entity().storedPropertyName(i)))
                                 .arg(values.size()));
        }
        auto& statement = db.cached(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?1")
                                        .arg(quotedIdentifier(object->entity().name()),
                                             assignments.join(QStringLiteral(", ")), QLatin1String(kPrimaryKeyColumn)));
        statement.bind(values);
        statement.step();
      }
      for (const auto& object : std::as_const(deleted_)) {
        auto& statement =
            db.cached(QStringLiteral("DELETE FROM %1 WHERE %2 = ?1")
                          .arg(quotedIdentifier(object->entity().name()), QLatin1String(kPrimaryKeyColumn)));
        statement.bind({QVariant::fromValue(object->id_.primaryKey())});
        statement.step();
      }
      coordinator_->recordPrimaryKeys(db);
    });
  });
}

// Writes the pending changes, then makes the context agree with the store: inserted and updated
// objects become Clean and deleted ones leave it. The states are touched after writeChanges has
// succeeded, so a failed save loses nothing.
void ManagedObjectContext::save() {
  if (!hasChanges()) return;
  try {
    writeChanges();
  } catch (const ObjectStoreError& error) {
    throw error.within(ObjectStoreError::Code::Save, QStringLiteral("The changes could not be saved"));
  }
  ObjectChanges changes;
  for (const auto& object : std::as_const(inserted_)) {
    changes.inserted.append(object->id_);
    object->changed_.fill(false);
    object->originals_.clear();
    object->state_ = ManagedObject::State::Clean;
  }
  for (const auto& object : std::as_const(updated_)) {
    // An object both changed and deleted is reported as deleted alone, in the loop below.
    if (object->deleted_) continue;
    changes.updated.append(object->id_);
    object->changed_.fill(false);
    object->originals_.clear();
    object->state_ = ManagedObject::State::Clean;
  }
  // A copy, because detach removes entries from deleted_ while the loop runs. It also keeps the
  // objects alive until they are detached.
  const auto deleted = deleted_;
  for (const auto& object : deleted) {
    changes.deleted.append(object->id_);
    detach(*object);
  }
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
  // Nothing is final before the commit, so other contexts must not hear of it yet.
  // performInTransaction announces the collected changes, or undoes them on failure.
  if (transaction_) {
    transaction_->saved.append(changes);
    return;
  }
  announce(changes);
}

// Tells this context's observers first and then the merging contexts, unless announcingOnceAfter
// is collecting. The own id goes along as origin, so that storeDidSave can pass over this context.
void ManagedObjectContext::announce(const ObjectChanges& changes) {
  if (heldChanges_) {
    heldChanges_->append(changes);
    return;
  }
  emit objectsDidChange(changes);
  announceToMergers(changes, id_);
}

void ManagedObjectContext::announceToMergers(const ObjectChanges& changes, quint64 origin) {
  // The merging contexts live on the main thread (the view context): a save made there reaches
  // them at once. A worker's save reaches them through the main thread's queue of our own, whose
  // hand-off ThreadSanitizer sees: a signal that Qt queued would copy the changes on the worker
  // and hand the copy over inside Qt.
  if (isMainThread()) return coordinator_->announceSave(changes, origin);
  // The weak pointer keeps a queued announcement from holding the coordinator alive; if it is gone
  // by then, nothing is announced.
  postToMainThread([coordinator = std::weak_ptr(coordinator_), changes, origin] {
    if (const auto alive = coordinator.lock()) alive->announceSave(changes, origin);
  });
}

// Gathers what the saves inside `body` would announce one by one and announces it as one change at
// the end. A nested call simply runs its body, and the outermost one makes the announcement.
void ManagedObjectContext::announcingOnceAfter(const std::function<void()>& body) {
  if (heldChanges_) return body();
  heldChanges_.emplace();
  const auto release = [this] {
    const ObjectChanges changes = std::move(*heldChanges_);
    // The holder has to be empty before announce is called, or announce would put the changes back
    // into it.
    heldChanges_.reset();
    if (!changes.isEmpty()) announce(changes);
  };
  try {
    body();
  } catch (...) {
    release();  // what was committed before the failure is stored, so it is told
    throw;
  }
  release();
}

// Runs `body` with a leased connection, so that its saves and inserts are committed together or
// rolled back together. Transactions do not nest. On failure the store is rolled back first, then
// the context's objects, and the exception goes on to the caller. The end is told on failure as
// well, also when no connection could be leased.
void ManagedObjectContext::performInTransaction(const std::function<void()>& body) {
  if (transaction_)
    throw ObjectStoreError(ObjectStoreError::Code::InvalidOperation, QStringLiteral("The transaction is already open"));
  // Told on the main thread after the commit's announcement, which it follows in the same queue.
  const auto tellEnded = qScopeGuard([this] {
    if (isMainThread()) return coordinator_->announceTransactionEnded();
    postToMainThread([coordinator = std::weak_ptr(coordinator_)] {
      if (const auto alive = coordinator.lock()) alive->announceTransactionEnded();
    });
  });
  transaction_ = std::make_unique<Transaction>();
  try {
    transaction_->lease = coordinator_->leaseDatabase();
  } catch (const ObjectStoreError& error) {
    // Without the reset, later reads would take the transaction for open and use a lease that was
    // not obtained.
    transaction_.reset();
    throw error.within(ObjectStoreError::Code::Save, QStringLiteral("The changes could not be saved"));
  }
  try {
    body();
    try {
      // Building the indexes again takes seconds after a large load: a cancellation ends it too.
      writeWithDatabase([&](SqliteDatabase& db) {
        // The indexes are built before the commit, so other connections do not see the store
        // without them. If this fails or is cancelled, the rollback brings back the old ones.
        for (const QString& definition : std::as_const(transaction_->droppedIndexes)) db.execute(definition);
        db.execute(QStringLiteral("COMMIT"));
      });
    } catch (const ObjectStoreError& error) {
      throw error.within(ObjectStoreError::Code::Save, QStringLiteral("The changes could not be saved"));
    }
  } catch (...) {
    // Sent straight to SQLite, because writeWithDatabase would throw at once when the token is
    // cancelled. The result is not looked at: after some errors SQLite has already rolled back by
    // itself, and this statement then fails without effect.
    sqlite3_exec(transaction_->lease.database().handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    const ObjectChanges saved = std::move(transaction_->saved);
    transaction_.reset();  // reads go to the committed state again
    undoTransaction(saved);
    throw;
  }
  const ObjectChanges changes = std::move(transaction_->saved);
  transaction_.reset();
  if (changes.isEmpty()) return;
  announce(changes);
}

// Drops the indexes of tables with fewer than `rows` rows, so that a large load does not have to
// keep them up to date row by row. Their definitions wait in the transaction until the commit. A
// second call for a table finds no index left and adds no duplicate.
void ManagedObjectContext::deferIndexes(const QStringList& entityNames, qint64 rows) {
  if (!transaction_)
    throw ObjectStoreError(ObjectStoreError::Code::InvalidOperation,
                           QStringLiteral("Indexes are deferred only inside a transaction"));
  SqliteDatabase& db = transaction_->lease.database();
  try {
    for (const QString& name : entityNames) {
      const QString table = entityNamed(name).name();
      // A table that is already large keeps its indexes. With a `rows` of 1000, one holding 999
      // rows loses them and one holding 1000 does not.
      if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quotedIdentifier(table))).toLongLong() >= rows)
        continue;
      // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have no SQL text and cannot be
      // dropped, so the query leaves them out.
      auto statement = db.prepare(QStringLiteral(
          "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL"));
      statement.bind({table});
      // The list is read to its end before the first drop, because SQLite refuses to drop an index
      // while a query is still being stepped.
      QList<std::pair<QString, QString>> indexes;
      while (statement.step()) indexes.append({statement.value(0).toString(), statement.value(1).toString()});
      for (const auto& [index, definition] : std::as_const(indexes)) {
        db.execute(QStringLiteral("DROP INDEX %1").arg(quotedIdentifier(index)));
        transaction_->droppedIndexes.append(definition);
      }
    }
  } catch (const ObjectStoreError& error) {
    if (error.code() != ObjectStoreError::Code::Database) throw;
    throw error.within(ObjectStoreError::Code::Save, QStringLiteral("The changes could not be saved"));
  }
}

// After a rollback of the store: what the transaction saved is gone, and so is what it left
// pending.
void ManagedObjectContext::undoTransaction(const ObjectChanges& saved) {
  // Goes first, so that pending changes are gone before the saved ones are looked at. Objects the
  // transaction had inserted are then detached, as their rows no longer exist, and those it had
  // updated are read again.
  rollback();
  for (const auto& id : saved.inserted) {
    const auto found = registered_.constFind(id);
    if (found == registered_.cend()) continue;
    if (const ObjectPtr object = found->lock()) detach(*object);
  }
  for (const auto& id : saved.updated) {
    const auto found = registered_.constFind(id);
    if (found == registered_.cend()) continue;
    if (const ObjectPtr object = found->lock()) refresh(object.get(), false);
  }
}

// Drops the pending changes. New objects are detached, while changed and deleted ones are read
// again from the store and usable as before. An object whose row has gone meanwhile is detached
// too.
void ManagedObjectContext::rollback() {
  const auto inserted = inserted_;
  for (const auto& object : inserted) detach(*object);
  // Collected in a list of its own, since reloadValues and detach remove entries from updated_
  // during the loop. An object in both sets is handled twice, with the same result.
  const QList<ObjectPtr> stored = updated_.values() + deleted_.values();
  deleted_.clear();
  for (const auto& object : stored) {
    object->deleted_ = false;
    std::optional<QVariantList> row;
    try {
      row = storedRow(object->id_);
    } catch (const ObjectStoreError&) {
      // The store cannot be read now: the values held before the changes are the last it had.
      // The changes go all the same, so that no later save writes them.
      restoreOriginals(*object);
      continue;
    }
    if (row)
      reloadValues(*object, *row, false);
    else
      detach(*object);
  }
  updated_.clear();
}

// The way back without a read. Each changed property gets the value kept at its first change, or a
// newer stored one that a merge has put there since.
void ManagedObjectContext::restoreOriginals(ManagedObject& object) {
  for (auto original = object.originals_.cbegin(); original != object.originals_.cend(); ++original)
    object.values_[original.key()] = original.value();
  object.originals_.clear();
  object.changed_.fill(false);
  if (object.state_ == ManagedObject::State::Updated) updated_.remove(object.id_);
  object.state_ = ManagedObject::State::Clean;
}

// Reads the object's row again, keeping unsaved changes if mergeChanges is set and dropping them
// if not. A new object is left alone because it has no row to read, and an object whose row is
// gone is detached.
void ManagedObjectContext::refresh(ManagedObject* object, bool mergeChanges) {
  if (!object || object->context_ != this || object->isInserted()) return;
  std::optional<QVariantList> row;
  try {
    row = storedRow(object->id_);
  } catch (const ObjectStoreError&) {
    // With changes to keep, a failed read cannot be replaced by the originals, so the caller gets
    // the error.
    if (mergeChanges) throw;
    // Dropping the changes needs no read: as rollback.
    restoreOriginals(*object);
    return;
  }
  if (row)
    reloadValues(*object, *row, mergeChanges);
  else
    detach(*object);
}

// Brings this context up to date with a save made elsewhere. Just the objects it already holds are
// touched; unsaved changes stay, except on objects that were deleted there. Inserted ids are not
// loaded but passed on for observers to fetch.
void ManagedObjectContext::mergeChanges(const ObjectChanges& changes) {
  for (const auto& id : changes.deleted) {
    if (const auto found = registered_.constFind(id); found != registered_.cend())
      if (const ObjectPtr object = found->lock()) detach(*object);
  }
  for (const auto& id : changes.updated) {
    const auto found = registered_.constFind(id);
    if (found == registered_.cend()) continue;
    const ObjectPtr object = found->lock();
    // An object with a pending deletion here is not read again; its next save deletes the row in
    // either case.
    if (!object || object->deleted_) continue;
    if (const auto row = storedRow(id))
      reloadValues(*object, *row, true);
    else
      detach(*object);
  }
  // Comes last, so that observers who read the objects find the new values.
  emit objectsDidChange(changes);
}

// Runs the requests in one transaction, straight in the store. Pending changes of this context
// play no part in which rows are selected. The returned changes cover all requests together.
ObjectChanges ManagedObjectContext::executeBatchDelete(const QList<FetchRequest>& requests) {
  ObjectChanges changes;
  try {
    changes = writeWithDatabase([&](SqliteDatabase& db) {
      ObjectChanges all;
      db.transaction([&] {
        for (const auto& request : requests)
          all.append(batchDelete(db, coordinator_->model(), coordinator_->storeIdentifier(), request));
      });
      return all;
    });
  } catch (const ObjectStoreError& error) {
    // These two codes mean a faulty request and reach the caller unchanged; other errors are
    // reported as a failed save.
    if (error.code() == ObjectStoreError::Code::UnknownKeyPath ||
        error.code() == ObjectStoreError::Code::InvalidPredicate)
      throw;
    throw error.within(ObjectStoreError::Code::Save, QStringLiteral("The objects could not be deleted"));
  }
  const QSet<ObjectID> deleted(changes.deleted.cbegin(), changes.deleted.cend());
  // One request may clear a row's reference and a later one delete that row. It must then count as
  // deleted alone, or a merging context would try to read it again.
  changes.updated.removeIf([&](const ObjectID& id) { return deleted.contains(id); });
  if (transaction_)
    transaction_->saved.append(changes);
  else
    announceToMergers(changes, 0);
  return changes;
}

}  // namespace pellworth
