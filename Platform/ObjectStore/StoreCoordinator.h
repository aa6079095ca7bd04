#pragma once

#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/ObjectModel.h"
#include "ObjectStore/SqliteDatabase.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <mutex>

namespace pellworth {

// The one open store file behind every context of a container: the SQLite connection (used
// under one lock, never held across anything but the statements themselves), the primary-key
// counters and the announcement of saves to the contexts that merge them.
class StoreCoordinator : public QObject {
  Q_OBJECT

 public:
  // Opens and migrates the store; throws ObjectStoreError (StoreOpen, Migration). The file is
  // never deleted or replaced.
  StoreCoordinator(std::shared_ptr<const ObjectModel> model, const QString& path);

  const ObjectModel& model() const { return *model_; }
  const QString& storeIdentifier() const { return storeIdentifier_; }

  // Primary keys are given out once and never again, also across restarts.
  qint64 allocatePrimaryKey(const QString& entityName) { return allocatePrimaryKeys(entityName, 1); }
  // `count` consecutive keys; the first of them.
  qint64 allocatePrimaryKeys(const QString& entityName, qint64 count);
  // Inside a save's transaction: keeps the highest keys given out in the file.
  void recordPrimaryKeys(SqliteDatabase& database);

  template <class Body>
  auto withDatabase(Body&& body) {
    std::lock_guard lock(databaseMutex_);
    return body(*database_);
  }

  // A connection for one context's long transaction. A file store opens one of its own, so the
  // other contexts keep reading the last committed state meanwhile (their writes wait for the
  // commit); a store in memory has only the shared one, which the lease keeps locked.
  struct DatabaseLease {
    std::unique_ptr<SqliteDatabase> ownConnection;
    std::unique_lock<std::mutex> sharedLock;
    SqliteDatabase* database = nullptr;
  };
  DatabaseLease leaseDatabase();

  // Tells every merging context what a save changed; `origin` is the saving context.
  void announceSave(const ObjectChanges& changes, quintptr origin) { emit didSave(changes, origin); }

 signals:
  void didSave(const pellworth::ObjectChanges& changes, quintptr origin);

 private:
  std::shared_ptr<const ObjectModel> model_;
  QString path_;
  std::unique_ptr<SqliteDatabase> database_;
  std::mutex databaseMutex_;
  QString storeIdentifier_;
  std::mutex keysMutex_;
  QHash<QString, qint64> highestKeys_;
};

}  // namespace pellworth
