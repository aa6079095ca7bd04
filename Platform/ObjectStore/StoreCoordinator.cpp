#include "ObjectStore/StoreCoordinator.h"

#include "Log.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/SqlFetchCompiler.h"
#include "ObjectStore/StoreSchema.h"
#include "SqliteFailure.h"

#include <QThread>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace pellworth {

namespace {

// Write-ahead logging once the file is known to be a store of this model, so that a file that
// cannot be opened or migrated is left exactly as it was.
void useWriteAheadLog(SqliteDatabase& database) {
  database.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
  database.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

// A damaged file is refused here rather than failing at the first fetch, and a database of another
// program is never adopted (our tables added to it). Both are only read.
void checkStoreFile(SqliteDatabase& database) {
  const QString check = database.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString();
  if (check != QLatin1String("ok")) {
    qCInfo(logCategory("persistence")).noquote() << QStringLiteral("SQLite quick_check: %1").arg(check);
    throw ObjectStoreError(ObjectStoreError::Code::StoreOpen,
                           sqliteFailureText(SQLITE_CORRUPT, SqliteDatabase::kStoreData));
  }
  const qint64 objects = database.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toLongLong();
  const qint64 ours =
      database
          .scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'pw_metadata'"))
          .toLongLong();
  if (objects > 0 && ours == 0)
    throw ObjectStoreError(ObjectStoreError::Code::StoreOpen, QStringLiteral("the file belongs to another program"));
}

}  // namespace

StoreCoordinator::StoreCoordinator(std::shared_ptr<const ObjectModel> model, const QString& path)
    : model_(std::move(model)), path_(path) {
  qRegisterMetaType<ObjectChanges>();
  model_->validate();
  try {
    database_ = std::make_unique<SqliteDatabase>(path);
    // Reading first: a file that is no database, is damaged or is not ours fails here, before
    // anything is written to it.
    checkStoreFile(*database_);
    storeIdentifier_ = prepareStoreSchema(*database_, *model_);
    if (path != QLatin1String(":memory:")) {
      useWriteAheadLog(*database_);
      ownerDatabase_ = openConnection();
      ownerDatabase_->setBusyHandler([this](int attempts) { return ownerKeepsWaiting(attempts); });
    }
    auto recorded = database_->prepare(QStringLiteral("SELECT entity, max FROM pw_primary_keys"));
    while (recorded.step()) highestKeys_.insert(recorded.value(0).toString(), recorded.integer(1));
    for (const auto& entity : model_->entities()) {
      const qint64 highest = database_
                                 ->scalar(QStringLiteral("SELECT MAX(%1) FROM %2")
                                              .arg(QLatin1String(kPrimaryKeyColumn), quotedIdentifier(entity.name())))
                                 .toLongLong();
      highestKeys_[entity.name()] = qMax(highestKeys_.value(entity.name()), highest);
    }
  } catch (const ObjectStoreError& error) {
    if (error.code() == ObjectStoreError::Code::Migration) throw;
    throw ObjectStoreError(ObjectStoreError::Code::StoreOpen,
                           QStringLiteral("The store \"%1\" cannot be opened: %2").arg(path, error.message()));
  }
}

StoreCoordinator::DatabaseLease StoreCoordinator::leaseDatabase() {
  const bool owner = isOwnerThread();
  DatabaseLease lease;
  if (path_ == QLatin1String(":memory:")) {
    lease.sharedLock_ = owner ? lockSharedOnOwnerThread() : std::unique_lock(databaseMutex_);
    lease.database_ = database_.get();
  } else {
    try {
      lease.ownConnection_ = openConnection();
    } catch (const ObjectStoreError& error) {
      throw error.within(ObjectStoreError::Code::Save, QStringLiteral("The store \"%1\" cannot be opened").arg(path_));
    }
    lease.database_ = lease.ownConnection_.get();
  }
  if (owner && lease.ownConnection_) {
    lease.ownConnection_->setBusyHandler([this](int attempts) { return ownerKeepsWaiting(attempts); });
    failingFastWhenBusy([&] { lease.database_->execute(QStringLiteral("BEGIN IMMEDIATE")); });
  } else {
    lease.database_->execute(QStringLiteral("BEGIN IMMEDIATE"));
  }
  ++longTransactions_;
  lease.counted_.reset(&longTransactions_);
  return lease;
}

std::unique_ptr<SqliteDatabase> StoreCoordinator::openConnection() const {
  auto connection = std::make_unique<SqliteDatabase>(path_);
  connection->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
  return connection;
}

bool StoreCoordinator::isOwnerThread() const { return QThread::currentThread() == thread(); }

// Well under one frame: time for a worker's statement to end, not for its transaction.
constexpr std::chrono::milliseconds kOwnerLockWait(4);

bool StoreCoordinator::ownerKeepsWaiting(int attempts) {
  if (attempts == 0) ownerWait_.start();
  const qint64 waited = ownerWait_.elapsed();
  if (longTransactions_ > 0 && waited >= kOwnerLockWait.count()) {
    ownerGaveUp_ = true;
    return false;
  }
  if (waited >= SqliteDatabase::kLockWaitMs) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

std::unique_lock<std::timed_mutex> StoreCoordinator::lockSharedOnOwnerThread() {
  std::unique_lock lock(databaseMutex_, std::defer_lock);
  // Against the system clock: for the steady clock the standard library locks with
  // pthread_mutex_clocklock, which ThreadSanitizer (gcc 12's) does not follow, so it takes the
  // unlock for one of a mutex never locked and misses the ordering the lock makes.
  while (!lock.try_lock_until(std::chrono::system_clock::now() + kOwnerLockWait))
    if (longTransactions_ > 0) throwBusy();
  return lock;
}

QString StoreCoordinator::busyText() { return sqliteFailureText(SQLITE_BUSY, SqliteDatabase::kStoreData); }

void StoreCoordinator::throwBusy() {
  throw ObjectStoreError(ObjectStoreError::Code::Database, busyText(), ObjectStoreError::Cause::busy);
}

qint64 StoreCoordinator::allocatePrimaryKeys(const QString& entityName, qint64 count) {
  std::lock_guard lock(keysMutex_);
  qint64& highest = highestKeys_[entityName];
  const qint64 first = highest + 1;
  highest += count;
  return first;
}

void StoreCoordinator::recordPrimaryKeys(SqliteDatabase& database) {
  QHash<QString, qint64> keys;
  {
    std::lock_guard lock(keysMutex_);
    keys = highestKeys_;
  }
  auto& statement =
      database.cached(QStringLiteral("INSERT INTO pw_primary_keys (entity, max) VALUES (?1, ?2) "
                                     "ON CONFLICT (entity) DO UPDATE SET max = MAX(max, excluded.max)"));
  for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
    statement.reset();
    statement.bind({it.key(), QVariant::fromValue(it.value())});
    statement.step();
  }
}

}  // namespace pellworth
