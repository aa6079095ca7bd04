#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringView>

struct sqlite3;

namespace pellworth {

// What a user reads when SQLite fails. SQLite's own texts ("disk I/O error", "no such table:
// sets", "attempt to write a readonly database") speak of its internals, so each result code
// gets a sentence of ours, written to follow "…: " in the caller's message ("The changes could
// not be saved: the disk is full. Free some space, then try again."). `data` names what the
// file holds, in the user's words ("collection"). The catalog package's own wrapper keeps SQLite's
// message in its errors, as its callers expect.
QString sqliteFailureText(int resultCode, QStringView data);

// For a failure just met: SQLite's code and message go to `log`, once, and never further; the
// sentence for the code comes back. With a connection its extended code and message are the
// ones used; without one (an open that got no handle) `resultCode` is.
QString reportSqliteFailure(sqlite3* db, int resultCode, QStringView data, const QLoggingCategory& log);

}  // namespace pellworth
