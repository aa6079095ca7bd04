#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

struct sqlite3_stmt;

namespace pellworth {

// One prepared statement with a running parameter position. Copies share the handle and
// the position. The handle is finalized only by finalize(), never by releasing the object.
// Binding, stepping and resetting report nothing: a rejected row shows only as step()
// returning false.
class SQLiteStatement {
 public:
  explicit SQLiteStatement(sqlite3_stmt* handle);

  sqlite3_stmt* handle() const { return state_->stmt; }

  // Each bind goes to the next parameter position, counted from 1.
  void bind(const QString& text);  // copied by SQLite
  void bind(QByteArrayView utf8Text);
  void bind(const QByteArray& utf8Text) { bind(QByteArrayView(utf8Text)); }
  void bind(qint64 value);
  void bind(int value) { bind(qint64(value)); }
  void bind(double value);
  void bind(const std::optional<QString>& text);  // absent binds NULL
  void bind(std::optional<qint64> value);         // absent binds NULL
  void bind(bool value);                          // 1 or 0
  void bind(const char*) = delete;                // would silently bind a bool
  // Binds text that SQLite reads in place, without a copy: the bytes must stay valid until
  // the statement is reset and its bindings cleared.
  void bindBorrowed(QByteArrayView utf8Text);

  // True exactly when a row is ready.
  bool step();
  // Steps and returns SQLite's extended result code (SQLITE_ROW, SQLITE_DONE or the error),
  // for callers that must tell a rejected duplicate from a real failure.
  int stepResult();
  // SQLite's message for the last failure on this statement's connection.
  QString errorMessage() const;

  // Resets the statement, clears every binding and starts binding at position 1 again.
  void resetBindings();
  void finalize();

  // Column reads, counted from 0.
  qint64 integer(int at) const;
  std::optional<qint64> optionalInteger(int at) const;
  QString string(int at) const;  // NULL reads as empty text
  std::optional<QString> optionalString(int at) const;
  QByteArray utf8(int at) const;  // the text's bytes as stored; NULL reads as empty
  bool boolean(int at) const;     // any value other than 0 is true

 private:
  struct State {
    sqlite3_stmt* stmt = nullptr;
    int bindIndex = 1;
  };
  std::shared_ptr<State> state_;
};

}  // namespace pellworth
