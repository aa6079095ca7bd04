#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace pellworth {

// A small RAII layer over one SQLite connection of the object store. Not thread-safe: the
// store coordinator serialises every use behind its own lock. Failures throw ObjectStoreError
// (StoreOpen when the file cannot be opened, else Database) with a sentence of ours for SQLite's
// result code (SqliteFailure.h); SQLite's own message goes to the "persistence" log.
class SqliteDatabase {
 public:
  class Statement {
   public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    // Binds ?1.. in order: invalid → NULL, integers, bool, double, QString (UTF-8), QByteArray (blob).
    void bind(const QVariantList& values);
    // Steps once; false when done.
    bool step();
    void reset();
    // For rows that differ only in some values: ready to step again, the values bound so far
    // kept, one of them then replaced (nullopt binds NULL).
    void rewind();
    void bindInteger(int index, std::optional<qint64> value);
    int columnCount() const;
    // qint64, double, QString, QByteArray or an invalid QVariant for NULL.
    QVariant value(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

   private:
    friend class SqliteDatabase;
    Statement(SqliteDatabase& database, sqlite3_stmt* statement);
    SqliteDatabase* database_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
  };

  // Opens (creating when missing) the file at `path`, or a private in-memory database when the
  // path is ":memory:". Registers pw_fold and the "decimal" collation.
  explicit SqliteDatabase(const QString& path);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  Statement prepare(const QString& sql);
  // A statement kept prepared for the statements the store runs again and again; handed out
  // reset, with its bindings cleared.
  Statement& cached(const QString& sql);
  void execute(const QString& sql, const QVariantList& bindings = {});
  // The first column of the first row, or an invalid QVariant without rows.
  QVariant scalar(const QString& sql, const QVariantList& bindings = {});
  qint64 changes() const;

  // What a store holds, in the user's words, for the failure texts: the object store keeps the
  // user's collection.
  static constexpr QStringView kStoreData = u"collection";

  // How long a statement waits for a lock that another connection holds, unless a busy handler
  // decides otherwise.
  static constexpr int kLockWaitMs = 5000;
  // Replaces that wait: SQLite asks `keepWaiting` (with the number of times it asked before)
  // whether to try the lock again, and the handler does its own sleeping.
  void setBusyHandler(std::function<bool(int attempts)> keepWaiting);

  // Runs `body` in one BEGIN IMMEDIATE … COMMIT; rolls back and rethrows when it throws or the
  // commit fails. Inside an open transaction, `body` runs under a savepoint instead.
  void transaction(const std::function<void()>& body);

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  QHash<QString, std::shared_ptr<Statement>> cache_;
  std::function<bool(int attempts)> busyHandler_;
};

}  // namespace pellworth
