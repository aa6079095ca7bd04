#pragma once

#include "InstanceId.h"
#include "ObjectStore/FetchRequest.h"
#include "ObjectStore/ManagedObject.h"
#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/SqliteDatabase.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pellworth {

class StoreCoordinator;

// A scratch pad over the store: objects fetched or inserted here, with pending inserts, changes
// and deletes that this context's own fetches and counts already see, until save() commits
// them in one transaction. A context and its objects are used on one thread at a time: the
// view context on the main thread, a background context inside the one operation that made it.
//
// Merging: after another context saves (or batch-deletes), a context that merges automatically
// (the view context) takes the change on its own thread: deleted objects leave it, updated
// objects take the stored values of every property they have not changed themselves (changed
// properties in memory win), and objectsDidChange reports the ids.
class ManagedObjectContext : public QObject {
  Q_OBJECT

 public:
  ~ManagedObjectContext() override;

  // A new context over the same store for one operation on one thread: call it on the thread
  // that will use the context (any thread). It does not merge the saves of other contexts.
  std::shared_ptr<ManagedObjectContext> newBackgroundContext() const;

  QString name() const { return objectName(); }
  void setName(const QString& name) { setObjectName(name); }
  bool automaticallyMergesChanges() const { return mergesAutomatically_; }
  void setAutomaticallyMergesChanges(bool merges);

  // A new object of the entity; its id is permanent at once. Throws ObjectStoreError
  // (UnknownKeyPath) for an unknown entity.
  ObjectPtr insertNewObject(const QString& entityName);
  template <class T>
  std::shared_ptr<T> insert() {
    return std::static_pointer_cast<T>(insertNewObject(T::entityName()));
  }
  // Marks the object deleted and applies the delete rules of its relationships (cascade:
  // related objects are deleted too; nullify: their reference is cleared).
  void deleteObject(const ManagedObject* object);

  // Fetch and count throw ObjectStoreError for an unknown entity or key path and when the
  // store cannot be read.
  QList<ObjectPtr> fetch(const FetchRequest& request);
  template <class T>
  QList<std::shared_ptr<T>> fetch(const FetchRequest& request) {
    QList<std::shared_ptr<T>> typed;
    for (const auto& object : fetch(request)) typed.append(std::static_pointer_cast<T>(object));
    return typed;
  }
  QList<ObjectID> fetchObjectIDs(const FetchRequest& request);
  int count(const FetchRequest& request);
  // The id and the values of `keys` (attributes and to-one relationships) of each object the
  // request selects, in its order, as the fetched objects' value() would give them, but without
  // making objects: for reading many rows once. Throws as fetch does.
  struct ObjectValues {
    ObjectID objectID;
    QVariantList values;
    bool operator==(const ObjectValues&) const = default;
  };
  QList<ObjectValues> fetchValues(const FetchRequest& request, const QStringList& keys);
  // The same one row at a time, keeping none: `visit` runs while the store is locked, so it
  // must not use the store.
  void fetchValues(const FetchRequest& request, const QStringList& keys,
                   const std::function<void(const ObjectID& id, const QVariantList& values)>& visit);

  // The same as numbers, for many rows of them: each selected object's primary key and the
  // values of `keys`, a to-one relationship as the related object's primary key (-1 when none),
  // a Boolean as 0 or 1. `keys` name integer or Boolean attributes and to-one relationships
  // only (else UnknownKeyPath or InvalidOperation); otherwise throws as fetch does.
  void fetchIntegers(const FetchRequest& request, const QStringList& keys,
                     const std::function<void(qint64 primaryKey, const qint64* values)>& visit);

  // Stores new objects of the entity straight from values, without making objects: for many
  // rows that no context holds yet. Each row holds the values of `keys` (attributes and to-one
  // relationships, in the kinds setValue takes); the other properties are stored as a new
  // object's. Returns the new ids in row order. Inside performInTransaction the rows join the
  // transaction and are announced at its commit; otherwise they are committed and announced at
  // once, as a save is. Pending changes stay pending. Throws ObjectStoreError (UnknownKeyPath,
  // InvalidOperation for a value of the wrong kind, Save when the store refuses a row); then
  // none of the rows is stored.
  QList<ObjectID> insertValues(const QString& entityName, const QStringList& keys, const QList<QVariantList>& rows);
  // The same from numbers, for many rows of them: `values` holds the rows one after another,
  // each the values of `keys` in the kinds fetchIntegers gives (a to-one relationship as the
  // related object's primary key, -1 for none). Returns the first new primary key; the rows
  // have that key and those following it, in order. Throws as insertValues does.
  qint64 insertIntegers(const QString& entityName, const QStringList& keys, const std::vector<qint64>& values);

  // The object with the id, loaded from the store when this context does not hold it yet.
  // Throws ObjectStoreError (UnknownObject) when the id names no object: unknown, of another
  // store, deleted in the store or deleted in this context.
  ObjectPtr existingObject(const ObjectID& id);
  // The same, but null instead of throwing.
  ObjectPtr objectIfExists(const ObjectID& id);

  // Whether a long transaction (performInTransaction) of any context is open now: a save of the
  // main thread is refused as busy meanwhile (ObjectStoreError::isBusy).
  bool isStoreBusy() const;

  bool hasChanges() const;
  // Inserted, changed and deleted objects waiting for a save.
  qsizetype pendingChangeCount() const { return inserted_.size() + updated_.size() + deleted_.size(); }
  // Commits every pending change in one transaction. On failure nothing is written, the
  // pending changes stay, and ObjectStoreError (Save) is thrown. On the main thread it fails
  // at once, the store busy, while another context's performInTransaction is open; elsewhere
  // it waits for the store's lock.
  void save();
  // Drops every pending change: inserted objects leave the context, changed and deleted ones
  // return to their stored state (or, when the store cannot be read, to the values they held
  // before the changes).
  void rollback();
  // Runs `body` inside one store transaction in which each save() writes the pending changes
  // without committing them, so a large change can be saved in batches and its objects let go.
  // Other contexts see nothing of it until `body` returns and the transaction commits; the
  // saves are then announced as one change. When `body` or the commit throws, the store keeps
  // nothing of the transaction, the objects it inserted leave this context, those it changed
  // return to their stored state (those it deleted are fetched anew) and the error is
  // rethrown. Not nested. Begun on the main thread, it fails as save() does while another one
  // is open.
  void performInTransaction(const std::function<void()>& body);
  // Runs `body`, holding back what the saves, transactions and row stores it makes announce,
  // then announces all of it as one change (also when `body` throws: what was committed is
  // stored). For work committed in steps that other contexts should take in once. Nested, the
  // outer one announces.
  void announcingOnceAfter(const std::function<void()>& body);
  // Inside performInTransaction, before a load of about `rows` new rows into each entity's
  // table: a table holding fewer rows than that has its indexes dropped now and built again
  // before the commit, which costs less than keeping them up to date row by row. Until then
  // fetches of that entity in this transaction read the whole table. Throws ObjectStoreError
  // (InvalidOperation outside a transaction, Save when the store refuses).
  void deferIndexes(const QStringList& entityNames, qint64 rows);
  // Reloads the object's stored values; with mergeChanges its own changed properties stay.
  // Without, a store that cannot be read leaves the values held before the changes (as rollback).
  void refresh(ManagedObject* object, bool mergeChanges);

  // Deletes every object that each request selects, in the store directly and in one
  // transaction, applying the delete rules in the store too. The objects of this context that
  // stood for them are not touched (as with any other store change, merging brings it in).
  // Other contexts that merge automatically get the change. Throws ObjectStoreError (Save).
  ObjectChanges executeBatchDelete(const QList<FetchRequest>& requests);

  // Brings a change made elsewhere into this context (see the class comment). Call it on the
  // context's thread.
  void mergeChanges(const pellworth::ObjectChanges& changes);

 signals:
  // After this context saved or merged a change.
  void objectsDidChange(const pellworth::ObjectChanges& changes);
  // In a context that merges automatically: the last open long transaction has ended (after
  // its change was announced), so a save refused as busy may be tried again.
  void longTransactionsEnded();

 private:
  friend class PersistentContainer;
  friend class ManagedObject;
  friend class PredicateEvaluator;

  explicit ManagedObjectContext(std::shared_ptr<StoreCoordinator> coordinator);

  struct Transaction;
  template <class Body>
  auto withDatabase(Body&& body);
  // For a body that writes: on the main thread it never waits for another context's long
  // transaction (StoreCoordinator::writeWithDatabase).
  template <class Body>
  auto writeWithDatabase(Body&& body);
  void undoTransaction(const ObjectChanges& saved);
  void forEachStoredRow(const FetchRequest& request,
                        const std::function<void(const SqliteDatabase::Statement&)>& visit);
  qint64 insertRows(const EntityDescription& entity, qsizetype rowCount,
                    const std::function<void(SqliteDatabase::Statement&, qsizetype row, qint64 key)>& bindRow);
  void storeDidSave(const pellworth::ObjectChanges& changes, quint64 origin);
  void announce(const ObjectChanges& changes);
  // Hands `changes` to the merging contexts; `origin` is the saving context, or 0 when it must
  // merge them too.
  void announceToMergers(const ObjectChanges& changes, quint64 origin);
  const EntityDescription& entityNamed(const QString& name) const;
  void markUpdated(ManagedObject* object);
  ObjectPtr materialize(const EntityDescription& entity, qint64 key, const QVariantList& storedValues);
  ObjectPtr loadObject(const ObjectID& id);
  void reloadValues(ManagedObject& object, const QVariantList& storedValues, bool keepChanges);
  // Puts back the values an object held before its unsaved changes and forgets the changes.
  void restoreOriginals(ManagedObject& object);
  std::optional<QVariantList> storedRow(const ObjectID& id);
  QList<ObjectPtr> pendingObjects(const QString& entityName) const;
  QList<ObjectPtr> pendingMatches(const FetchRequest& request);
  void detach(ManagedObject& object);
  void writeChanges();
  void forgetExpired();

  std::shared_ptr<StoreCoordinator> coordinator_;
  // Names this context's saves in their announcements, which may arrive after it is gone.
  const quint64 id_ = newInstanceId();
  bool mergesAutomatically_ = false;
  QMetaObject::Connection mergeConnection_;
  QHash<ObjectID, std::weak_ptr<ManagedObject>> registered_;
  QHash<ObjectID, ObjectPtr> inserted_;
  QHash<ObjectID, ObjectPtr> updated_;
  QHash<ObjectID, ObjectPtr> deleted_;
  qsizetype registeredHighWater_ = 1024;
  std::unique_ptr<Transaction> transaction_;
  std::optional<ObjectChanges> heldChanges_;  // inside announcingOnceAfter
};

}  // namespace pellworth
