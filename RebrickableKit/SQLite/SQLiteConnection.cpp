/*
 * Opens an SQLite database, runs SQL on it and turns SQLite's failure codes into exceptions that
 * carry a kind and SQLite's own message. The constructor either stores a usable handle or throws
 * with nothing left open. After that execute() runs scripts and prepare() hands out statements,
 * until close() or the destructor releases the handle.
 */
#include "SQLite/SQLiteConnection.h"

#include <sqlite3.h>

namespace pellworth {

namespace {

const QString kUnknownError = QStringLiteral("Unknown error");

QString prefixFor(SQLiteConnection::SQLiteError::Kind kind) {
  switch (kind) {
    case SQLiteConnection::SQLiteError::Kind::openFailed: return QStringLiteral("Failed to open database: ");
    case SQLiteConnection::SQLiteError::Kind::executeFailed: return QStringLiteral("SQL execution failed: ");
    case SQLiteConnection::SQLiteError::Kind::prepareFailed: return QStringLiteral("Failed to prepare statement: ");
  }
  return {};
}

// Only create may make a new file; readWrite fails when the database does not exist.
int flagsFor(SQLiteConnection::OpenMode mode) {
  switch (mode) {
    case SQLiteConnection::OpenMode::readOnly: return SQLITE_OPEN_READONLY;
    case SQLiteConnection::OpenMode::readWrite: return SQLITE_OPEN_READWRITE;
    case SQLiteConnection::OpenMode::create: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  }
  return SQLITE_OPEN_READONLY;
}

QString messageOf(sqlite3* db) {
  const char* message = db ? sqlite3_errmsg(db) : nullptr;
  return message ? QString::fromUtf8(message) : kUnknownError;
}

}  // namespace

// The base class gets the prefixed text for display, while message_ keeps SQLite's wording alone.
SQLiteConnection::SQLiteError::SQLiteError(Kind kind, const QString& message)
    : CatalogError(prefixFor(kind) + message), kind_(kind), message_(message) {}

SQLiteConnection::SQLiteConnection(const QString& path, OpenMode mode) {
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(path.toUtf8().constData(), &db, flagsFor(mode), nullptr);
  // SQLite returns no handle only when it cannot allocate one, so there is nothing to ask for a
  // message or to close.
  if (!db) throw SQLiteError(SQLiteError::Kind::openFailed, kUnknownError);
  if (result != SQLITE_OK) {
    // A failed open can still yield a handle. Its message must be copied before the close frees
    // it, and the close happens here because a destructor does not run when its constructor
    // throws.
    const QString message = messageOf(db);
    sqlite3_close(db);
    throw SQLiteError(SQLiteError::Kind::openFailed, message);
  }
  db_ = db;
}

SQLiteConnection::~SQLiteConnection() { close(); }

void SQLiteConnection::execute(const QString& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK) return;
  // SQLite allocated this text, so it is copied first and then released with sqlite3_free, which
  // accepts null.
  const QString message = error ? QString::fromUtf8(error) : kUnknownError;
  sqlite3_free(error);
  throw SQLiteError(SQLiteError::Kind::executeFailed, message);
}

SQLiteStatement SQLiteConnection::prepare(const QString& sql) {
  sqlite3_stmt* stmt = nullptr;
  const int result = sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr);
  // Text with only spaces or comments compiles to SQLITE_OK and a null statement, hence the second
  // test.
  if (result != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    throw SQLiteError(SQLiteError::Kind::prepareFailed, messageOf(db_));
  }
  return SQLiteStatement(stmt);
}

void SQLiteConnection::close() {
  if (isClosed_) return;
  // The flag, not db_, records the close. db_ keeps its old value, so the connection must not be
  // used afterwards.
  isClosed_ = true;
  // Statements still open keep the database alive until they are finalized.
  sqlite3_close_v2(db_);
}

// SQLite counts rows of the latest INSERT, UPDATE or DELETE; a SELECT in between leaves the number
// unchanged.
qint64 SQLiteConnection::changes() const { return sqlite3_changes(db_); }

}  // namespace pellworth
