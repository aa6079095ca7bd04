/*
 * Lends read-only SQLite connections to one database file, each to a single borrower at a time.
 * open() tries the file with a first connection, acquire() hands out an idle connection or opens
 * another, and the Lease gives it back when destroyed or assigned over. A Lease keeps a plain
 * pointer to its pool, so the pool must outlive its leases.
 */
#include "Services/Rebrickable/CatalogConnectionPool.h"

#include "SQLite/SQLiteConnection.h"
#include "Services/Rebrickable/CatalogInterruption.h"

#include <sqlite3.h>

namespace pellworth {
namespace {

// The file never changes under an open connection, so it is mapped: the
// connections then share the system's page cache instead of filling their own.
const QString kConnectionSettings = QStringLiteral(
    "PRAGMA mmap_size = 1073741824;"
    "PRAGMA temp_store = MEMORY;");

// Counted roughly in SQLite virtual machine instructions: a larger number stops superseded work
// later, a smaller one calls the check more often.
constexpr int kStepsBetweenChecks = 1000;

}  // namespace

CatalogConnectionPool::Lease::Lease(CatalogConnectionPool* pool, std::unique_ptr<SQLiteConnection> connection)
    : pool_(pool), connection_(std::move(connection)) {}

CatalogConnectionPool::Lease& CatalogConnectionPool::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    // Must come before pool_ is overwritten, so that the old connection returns to the pool it
    // came from.
    giveBack();
    pool_ = other.pool_;
    connection_ = std::move(other.connection_);
  }
  return *this;
}

CatalogConnectionPool::Lease::~Lease() { giveBack(); }

// Does nothing for a lease whose connection has been moved out, so a connection is given back only
// once.
void CatalogConnectionPool::Lease::giveBack() {
  if (pool_ && connection_) pool_->release(std::move(connection_));
  connection_.reset();
}

CatalogConnectionPool::CatalogConnectionPool(QString path) : path_(std::move(path)) {}

CatalogConnectionPool::~CatalogConnectionPool() = default;

std::unique_ptr<CatalogConnectionPool> CatalogConnectionPool::open(const QString& path) {
  std::unique_ptr<CatalogConnectionPool> pool(new CatalogConnectionPool(path));
  std::unique_ptr<SQLiteConnection> first = pool->openConnection();
  if (!first) return nullptr;
  // The connection that proved the file is kept, so the first acquire() need not open another.
  pool->idle_.push_back(std::move(first));
  return pool;
}

CatalogConnectionPool::Lease CatalogConnectionPool::acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      // Taken from the end where release() puts them, so the connection used last goes out first.
      std::unique_ptr<SQLiteConnection> connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(this, std::move(connection));
    }
  }
  // Opened after the lock is released, so a slow open doesn't hold up other threads. The number of
  // connections on loan has no limit here; if opening fails, the lease is empty and the caller has
  // to check for that.
  std::unique_ptr<SQLiteConnection> connection = openConnection();
  return connection ? Lease(this, std::move(connection)) : Lease();
}

// The progress handler is installed last, so the schema check and the settings run without it.
// Afterwards its non-zero result makes the running statement fail with SQLITE_INTERRUPT.
std::unique_ptr<SQLiteConnection> CatalogConnectionPool::openConnection() const {
  try {
    auto connection = std::make_unique<SQLiteConnection>(path_, SQLiteConnection::OpenMode::readOnly);
    // Opening is lazy; reading the schema tells a database from any other file.
    connection->queryOne(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), {},
                         [](SQLiteStatement& row) { return row.integer(0); });
    connection->execute(kConnectionSettings);
    // A statement of superseded work stops (CatalogInterruption).
    sqlite3_progress_handler(
        connection->handle(), kStepsBetweenChecks,
        [](void*) -> int { return CatalogInterruption::isRequested() ? 1 : 0; }, nullptr);
    return connection;
  } catch (const SQLiteConnection::SQLiteError&) {
    return nullptr;
  }
}

void CatalogConnectionPool::release(std::unique_ptr<SQLiteConnection> connection) {
  std::lock_guard lock(mutex_);
  // With kMaxIdle connections already waiting, this one isn't stored and closes as the parameter
  // is destroyed, after the lock is released.
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

}  // namespace pellworth
