#pragma once

#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/ObjectModel.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/SqliteDatabase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <atomic>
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
//
// A write waits for another connection's write to end, up to SQLite's lock wait, except that a
// write of the main thread never waits for a long transaction (a lease) of another context: it
// fails at once with the store busy (see writeWithDatabase), so the window never freezes behind
// an import.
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

  // As withDatabase, for a `body` that writes. On the main thread, while another context's long
  // transaction is open, it waits a few milliseconds at most and then throws the store busy
  // (ObjectStoreError, Database); elsewhere, and without such a transaction, it waits as any
  // write does.
  template <class Body>
  auto writeWithDatabase(Body&& body) {
    if (!isOwnerThread()) return withDatabase(std::forward<Body>(body));
    if (!ownerDatabase_) {
      const auto lock = lockSharedOnOwnerThread();
      return body(*database_);
    }
    std::lock_guard lock(ownerMutex_);
    return failingFastWhenBusy([&] { return body(*ownerDatabase_); });
  }

  // A connection with a write transaction (BEGIN IMMEDIATE) open on it, for one context's long
  // transaction, which the caller commits or rolls back. A file store opens one of its own, so
  // the other contexts keep reading the last committed state meanwhile (their writes wait for
  // the commit); a store in memory has only the shared one, which the lease keeps locked. While
  // a lease lives, the store counts a long transaction as open. On the main thread the lease
  // waits for another one as writeWithDatabase does. Throws ObjectStoreError.
  class DatabaseLease {
   public:
    SqliteDatabase& database() const { return *database_; }

   private:
    friend class StoreCoordinator;
    struct Uncount {
      void operator()(std::atomic<int>* count) const { --*count; }
    };
    std::unique_ptr<std::atomic<int>, Uncount> counted_;  // set once the transaction is open
    std::unique_ptr<SqliteDatabase> ownConnection_;
    std::unique_lock<std::timed_mutex> sharedLock_;
    SqliteDatabase* database_ = nullptr;
  };
  DatabaseLease leaseDatabase();

  // Tells every merging context what a save changed; `origin` is the saving context.
  void announceSave(const ObjectChanges& changes, quint64 origin) { emit didSave(changes, origin); }

  // The message of a write of the main thread refused during a long transaction.
  static QString busyText();
  // Whether a long transaction (a lease) is open now.
  bool hasLongTransaction() const { return longTransactions_ > 0; }
  // On the opening thread, after a long transaction has ended: tells it once none is open.
  void announceTransactionEnded() {
    if (!hasLongTransaction()) emit longTransactionsEnded();
  }

 signals:
  void didSave(const pellworth::ObjectChanges& changes, quint64 origin);
  // No long transaction is open any more; a write the store refused as busy may be tried again.
  void longTransactionsEnded();

 private:
  bool isOwnerThread() const;
  std::unique_ptr<SqliteDatabase> openConnection() const;
  // The busy handler of the main thread's connections.
  bool ownerKeepsWaiting(int attempts);
  std::unique_lock<std::timed_mutex> lockSharedOnOwnerThread();
  // Runs `write` on a main-thread connection; a lock it gave up on for a long transaction
  // throws the store busy.
  template <class Write>
  auto failingFastWhenBusy(Write&& write) {
    ownerGaveUp_ = false;
    try {
      return write();
    } catch (const ObjectStoreError&) {
      if (ownerGaveUp_) throwBusy();
      throw;
    }
  }
  [[noreturn]] static void throwBusy();

  std::shared_ptr<const ObjectModel> model_;
  QString path_;
  std::unique_ptr<SqliteDatabase> database_;  // shared by the workers
  std::timed_mutex databaseMutex_;
  std::unique_ptr<SqliteDatabase> ownerDatabase_;  // the opening thread's own
  std::mutex ownerMutex_;
  QString storeIdentifier_;
  std::mutex keysMutex_;
  QHash<QString, qint64> highestKeys_;
  std::atomic<int> longTransactions_ = 0;  // leases with their transaction open
  // The main thread's own: when its current lock wait began, and whether it gave up on it.
  QElapsedTimer ownerWait_;
  bool ownerGaveUp_ = false;
};

}  // namespace pellworth
