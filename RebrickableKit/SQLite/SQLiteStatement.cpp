/*
 * Binds values to a prepared statement, steps it and reads the current row, with the handle and
 * the next parameter position in a state that copies share. A round goes in a fixed order: bind in
 * parameter order, step, read columns while a row is ready, then resetBindings() before the next
 * values. finalize() ends the statement for every copy, so no binding, step or read may follow it.
 */
#include "SQLite/SQLiteStatement.h"

#include <sqlite3.h>

namespace pellworth {

SQLiteStatement::SQLiteStatement(sqlite3_stmt* handle) : state_(std::make_shared<State>()) { state_->stmt = handle; }

// The UTF-8 bytes are a temporary that ends with this call, which is why the overload it calls
// must have SQLite copy them.
void SQLiteStatement::bind(const QString& text) { bind(QByteArrayView(text.toUtf8())); }

void SQLiteStatement::bind(QByteArrayView utf8Text) {
  // A null view still binds empty text, never NULL.
  sqlite3_bind_text(state_->stmt, state_->bindIndex++, utf8Text.data() ? utf8Text.data() : "", int(utf8Text.size()),
                    SQLITE_TRANSIENT);
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying. The size is passed explicitly,
// so the bytes need no terminating zero.
void SQLiteStatement::bindBorrowed(QByteArrayView utf8Text) {
  sqlite3_bind_text(state_->stmt, state_->bindIndex++, utf8Text.data() ? utf8Text.data() : "", int(utf8Text.size()),
                    SQLITE_STATIC);
}

void SQLiteStatement::bind(qint64 value) { sqlite3_bind_int64(state_->stmt, state_->bindIndex++, value); }

void SQLiteStatement::bind(double value) { sqlite3_bind_double(state_->stmt, state_->bindIndex++, value); }

// Either branch advances the position by exactly one, so an absent value does not shift the
// parameters after it.
void SQLiteStatement::bind(const std::optional<QString>& text) {
  if (text)
    bind(*text);
  else
    sqlite3_bind_null(state_->stmt, state_->bindIndex++);
}

void SQLiteStatement::bind(std::optional<qint64> value) {
  if (value)
    bind(*value);
  else
    sqlite3_bind_null(state_->stmt, state_->bindIndex++);
}

void SQLiteStatement::bind(bool value) { sqlite3_bind_int(state_->stmt, state_->bindIndex++, value ? 1 : 0); }

// The end of the rows and an error both give false; stepResult() tells them apart.
bool SQLiteStatement::step() { return sqlite3_step(state_->stmt) == SQLITE_ROW; }

int SQLiteStatement::stepResult() {
  const int result = sqlite3_step(state_->stmt);
  if (result == SQLITE_ROW || result == SQLITE_DONE) return result;
  // The plain step result may be just SQLITE_CONSTRAINT, while the extended code says which
  // constraint, such as SQLITE_CONSTRAINT_UNIQUE. It is read at once because a later call on the
  // connection can replace it.
  return sqlite3_extended_errcode(sqlite3_db_handle(state_->stmt));
}

QString SQLiteStatement::errorMessage() const {
  const char* message = sqlite3_errmsg(sqlite3_db_handle(state_->stmt));
  return message ? QString::fromUtf8(message) : QStringLiteral("Unknown error");
}

void SQLiteStatement::resetBindings() {
  // The reset comes first because SQLite refuses new bindings on a statement that is still
  // running. It keeps the old values, so they are cleared separately, which also drops pointers
  // from bindBorrowed().
  sqlite3_reset(state_->stmt);
  sqlite3_clear_bindings(state_->stmt);
  state_->bindIndex = 1;
}

void SQLiteStatement::finalize() {
  sqlite3_finalize(state_->stmt);
  state_->stmt = nullptr;  // finalizing twice is harmless
}

// SQLite converts NULL to 0 here; optionalInteger() keeps the two apart.
qint64 SQLiteStatement::integer(int at) const { return sqlite3_column_int64(state_->stmt, at); }

std::optional<qint64> SQLiteStatement::optionalInteger(int at) const {
  if (sqlite3_column_type(state_->stmt, at) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(state_->stmt, at);
}

QString SQLiteStatement::string(int at) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(state_->stmt, at));
  if (!text) return QString();
  // The byte count is asked for after the text, since fetching the text may convert the value and
  // change its length. Using it keeps zero bytes inside the text.
  return QString::fromUtf8(text, sqlite3_column_bytes(state_->stmt, at));
}

QByteArray SQLiteStatement::utf8(int at) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(state_->stmt, at));
  if (!text) return QByteArray();
  return QByteArray(text, sqlite3_column_bytes(state_->stmt, at));
}

std::optional<QString> SQLiteStatement::optionalString(int at) const {
  // The type is checked before the text is fetched, because a conversion can make the reported
  // type meaningless.
  if (sqlite3_column_type(state_->stmt, at) == SQLITE_NULL) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(state_->stmt, at));
  // A value that is not NULL can still give no text when SQLite runs out of memory.
  if (!text) return std::nullopt;
  return QString::fromUtf8(text, sqlite3_column_bytes(state_->stmt, at));
}

bool SQLiteStatement::boolean(int at) const { return sqlite3_column_int64(state_->stmt, at) != 0; }

}  // namespace pellworth
