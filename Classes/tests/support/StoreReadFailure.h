#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QString>
#include <QStringList>

namespace pellworth::test {

inline void executeOrFail(sqlite3* raw, const QString& sql) {
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK) << message;
}

// Every read of `table` fails while inserts still reach it, as with a damaged index: the rows
// move aside to "<table>_rows" behind a view that cannot compute them, and inserts pass through.
inline void failReads(sqlite3* raw, const QString& table) {
  QStringList columns;
  sqlite3_stmt* info = nullptr;
  sqlite3_prepare_v2(raw, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8().constData(), -1, &info,
                     nullptr);
  while (sqlite3_step(info) == SQLITE_ROW)
    columns.append(QStringLiteral("\"%1\"").arg(reinterpret_cast<const char*>(sqlite3_column_text(info, 1))));
  sqlite3_finalize(info);
  QStringList values;
  for (const QString& column : columns) values.append(QStringLiteral("NEW.") + column);
  executeOrFail(raw, QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%1_rows\"").arg(table));
  // abs() of the smallest integer is an error, so no row of the view can be read.
  executeOrFail(
      raw, QStringLiteral("CREATE VIEW \"%1\" AS SELECT * FROM \"%1_rows\" WHERE abs(-9223372036854775807 - 1) > 0")
               .arg(table));
  executeOrFail(raw, QStringLiteral("CREATE TRIGGER pass_inserts INSTEAD OF INSERT ON \"%1\" BEGIN "
                                    "INSERT INTO \"%1_rows\" (%2) VALUES (%3); END")
                         .arg(table, columns.join(u','), values.join(u',')));
}

// Undoes failReads: the table's rows are readable again.
inline void restoreReads(sqlite3* raw, const QString& table) {
  executeOrFail(raw, QStringLiteral("DROP TRIGGER pass_inserts; DROP VIEW \"%1\"; "
                                    "ALTER TABLE \"%1_rows\" RENAME TO \"%1\"")
                         .arg(table));
}

// The same on the store file at `storePath`, through a connection of its own.
inline void failReads(const QString& storePath, const QString& table) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(storePath.toUtf8().constData(), &raw), SQLITE_OK);
  failReads(raw, table);
  sqlite3_close(raw);
}

// The first column of the first row of `sql` as an integer; -1 when there is none.
inline int queryInteger(sqlite3* raw, const QString& sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &statement, nullptr);
  const int value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
  sqlite3_finalize(statement);
  return value;
}

}  // namespace pellworth::test
