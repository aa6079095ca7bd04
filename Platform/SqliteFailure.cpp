/*
 * Turns SQLite result codes into sentences for the user and logs the technical details separately.
 * reportSqliteFailure() picks the code and message, logs them and passes the code to
 * sqliteFailureText(), which tries two exact extended codes before falling back to the primary
 * code.
 */
#include "SqliteFailure.h"

#include <sqlite3.h>

namespace pellworth {

QString sqliteFailureText(int resultCode, QStringView data) {
  switch (resultCode) {
    // Must be matched before the mask below, which would reduce it to SQLITE_READONLY and so
    // advise checking permissions.
    case SQLITE_READONLY_DBMOVED:
      return QStringLiteral("the %1 file was moved or deleted while in use. Quit and reopen the application.")
          .arg(data);
    // Its low byte is SQLITE_IOERR, so without this case a lack of memory would read as a disk
    // problem.
    case SQLITE_IOERR_NOMEM: return sqliteFailureText(SQLITE_NOMEM, data);
    default: break;
  }
  // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
  // SQLITE_BUSY.
  switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral("the %1 is busy with another change. Try again when it has finished.").arg(data);
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return QStringLiteral("the %1 file cannot be written to. Check the permissions of the file and its folder, "
                            "then try again.")
          .arg(data);
    case SQLITE_FULL: return QStringLiteral("the disk is full. Free some space, then try again.");
    case SQLITE_CORRUPT: return QStringLiteral("the %1 file is damaged.").arg(data);
    case SQLITE_NOTADB: return QStringLiteral("the %1 file is in a format this application cannot read.").arg(data);
    case SQLITE_IOERR:
      return QStringLiteral("the %1 file could not be read or written. Check the disk, then try again.").arg(data);
    case SQLITE_CANTOPEN:
      return QStringLiteral("the %1 file cannot be opened. Check that its folder exists and can be written to.")
          .arg(data);
    case SQLITE_NOMEM: return QStringLiteral("there is not enough memory. Close other applications, then try again.");
    case SQLITE_CONSTRAINT: return QStringLiteral("the change conflicts with what the %1 already holds.").arg(data);
    case SQLITE_TOOBIG: return QStringLiteral("a value is too large for the %1.").arg(data);
    default: return QStringLiteral("the %1 could not be read or changed because of an unexpected error.").arg(data);
  }
}

QString reportSqliteFailure(sqlite3* db, int resultCode, QStringView data, const QLoggingCategory& log) {
  // Read before any other call on this connection, which could replace the stored error;
  // resultCode is ignored when db is given.
  const int code = db ? sqlite3_extended_errcode(db) : resultCode;
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
  // SQLite's message names tables, columns and SQL, never a value or a path.
  qCInfo(log).noquote() << QStringLiteral("SQLite failure (%1: %2)").arg(code).arg(QString::fromUtf8(message));
  return sqliteFailureText(code, data);
}

}  // namespace pellworth
