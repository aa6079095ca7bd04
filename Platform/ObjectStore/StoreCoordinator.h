#pragma once

#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/ObjectModel.h"
#include "ObjectStore/SqliteDatabase.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <mutex>

namespace pellworth {

// The one open store file behind every context of a container: its SQLite connections, the
// primary-key counters and the announcement of saves to the contexts that merge them.
//
// A store file has two connections, each used under a lock of its own that is held across
// nothing but its statements: one for the thread that opened the store (the main thread, where
// the view context lives) and one that every other thread shares. The file is in write-ahead
// logging, where a reader never waits for a writer, so the main thread's reads never wait for a
// worker's statement or transaction. A store in memory has only the one shared connection.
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

  // Runs `body` with the connection of the calling thread, under its lock.
  template <class Body>
  auto withDatabase(Body&& body) {
    if (ownerDatabase_ && isOwnerThread()) {
      std::lock_guard lock(ownerMutex_);
      return body(*ownerDatabase_);
    }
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
  bool isOwnerThread() const;
  std::unique_ptr<SqliteDatabase> openConnection() const;

  std::shared_ptr<const ObjectModel> model_;
  QString path_;
  std::unique_ptr<SqliteDatabase> database_;  // shared by the workers
  std::mutex databaseMutex_;
  std::unique_ptr<SqliteDatabase> ownerDatabase_;  // the opening thread's own
  std::mutex ownerMutex_;
  QString storeIdentifier_;
  std::mutex keysMutex_;
  QHash<QString, qint64> highestKeys_;
};

}  // namespace pellworth
