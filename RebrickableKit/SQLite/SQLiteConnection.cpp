#include "SQLite/SQLiteConnection.h"

#include "Log.h"
#include "SqliteFailure.h"

#include <sqlite3.h>

namespace pellworth {

namespace {

// What the catalog's file holds, in the user's words, for the failure texts.
constexpr QStringView kCatalogData = u"catalog";

QString prefixFor(SQLiteConnection::SQLiteError::Kind kind) {
  switch (kind) {
    case SQLiteConnection::SQLiteError::Kind::openFailed: return QStringLiteral("Failed to open database: ");
    case SQLiteConnection::SQLiteError::Kind::executeFailed: return QStringLiteral("SQL execution failed: ");
    case SQLiteConnection::SQLiteError::Kind::prepareFailed: return QStringLiteral("Failed to prepare statement: ");
  }
  return {};
}

int flagsFor(SQLiteConnection::OpenMode mode) {
  switch (mode) {
    case SQLiteConnection::OpenMode::readOnly: return SQLITE_OPEN_READONLY;
    case SQLiteConnection::OpenMode::readWrite: return SQLITE_OPEN_READWRITE;
    case SQLiteConnection::OpenMode::create: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  }
  return SQLITE_OPEN_READONLY;
}

}  // namespace

SQLiteConnection::SQLiteError::SQLiteError(Kind kind, int code, const QString& message)
    : CatalogError(prefixFor(kind) + message), kind_(kind), code_(code), message_(message) {}

SQLiteConnection::SQLiteError::SQLiteError(Kind kind, sqlite3* db, int resultCode)
    : SQLiteError(kind, db ? sqlite3_extended_errcode(db) : resultCode,
                  reportSqliteFailure(db, resultCode, kCatalogData, logCategory("catalog"))) {}

SQLiteConnection::SQLiteError::SQLiteError(Kind kind, const SQLiteStatement& statement)
    : SQLiteError(kind, sqlite3_db_handle(statement.handle()), SQLITE_ERROR) {}

SQLiteConnection::SQLiteError::SQLiteError(Kind kind, const QString& message)
    : SQLiteError(kind, SQLITE_ERROR, message) {}

SQLiteConnection::SQLiteConnection(const QString& path, OpenMode mode) {
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(path.toUtf8().constData(), &db, flagsFor(mode), nullptr);
  if (result != SQLITE_OK || !db) {
    const SQLiteError error(SQLiteError::Kind::openFailed, db, result == SQLITE_OK ? SQLITE_NOMEM : result);
    sqlite3_close(db);
    throw error;
  }
  db_ = db;
}

SQLiteConnection::~SQLiteConnection() { close(); }

void SQLiteConnection::execute(const QString& sql) {
  // The connection keeps the failure's code and message, which the error reads.
  const int result = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) throw SQLiteError(SQLiteError::Kind::executeFailed, db_, result);
}

SQLiteStatement SQLiteConnection::prepare(const QString& sql) {
  sqlite3_stmt* stmt = nullptr;
  const int result = sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr);
  if (result != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    throw SQLiteError(SQLiteError::Kind::prepareFailed, db_, result);
  }
  return SQLiteStatement(stmt);
}

void SQLiteConnection::close() {
  if (isClosed_) return;
  isClosed_ = true;
  // Statements still open keep the database alive until they are finalized.
  sqlite3_close_v2(db_);
}

qint64 SQLiteConnection::changes() const { return sqlite3_changes(db_); }

}  // namespace pellworth
