#pragma once

#include "CatalogError.h"
#include "SQLite/SQLiteStatement.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

struct sqlite3;

namespace pellworth {

// An open SQLite database. Not copyable; share it through a shared_ptr. The handle is
// closed exactly once: by close() or when the object is destroyed. No busy handler is
// installed, so a locked database fails the call at once. One thread at a time.
class SQLiteConnection {
 public:
  enum class OpenMode { readOnly, readWrite, create };

  class SQLiteError : public CatalogError {
   public:
    enum class Kind { openFailed, executeFailed, prepareFailed };
    SQLiteError(Kind kind, const QString& message);
    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }

   private:
    Kind kind_;
    QString message_;
  };

  using Binder = std::function<void(SQLiteStatement&)>;

  // Throws SQLiteError (openFailed); a failed open leaves nothing open.
  SQLiteConnection(const QString& path, OpenMode mode);
  ~SQLiteConnection();
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;

  sqlite3* handle() const { return db_; }

  // Runs every statement of the text; throws executeFailed at the first failure (the
  // statements before it stay applied).
  void execute(const QString& sql);
  // Compiles the first statement of the text; throws prepareFailed, also for a text that
  // holds no statement.
  SQLiteStatement prepare(const QString& sql);

  // The first row mapped, or nothing when there is none. The statement is finalized on
  // every path, also when bind or map throws.
  template <class Map>
  auto queryOne(const QString& sql, const Binder& bind, Map map)
      -> std::optional<std::invoke_result_t<Map&, SQLiteStatement&>>;
  // Every row mapped, in order.
  template <class Map>
  auto query(const QString& sql, const Binder& bind, Map map) -> QList<std::invoke_result_t<Map&, SQLiteStatement&>>;

  void close();  // closing twice is harmless
  bool isClosed() const { return isClosed_; }
  qint64 changes() const;  // rows changed by the last statement

 private:
  sqlite3* db_ = nullptr;
  bool isClosed_ = false;
};

namespace detail {
// Finalizes a statement when the scope ends, whatever way it ends.
struct FinalizeOnExit {
  SQLiteStatement& statement;
  ~FinalizeOnExit() { statement.finalize(); }
};
}  // namespace detail

template <class Map>
auto SQLiteConnection::queryOne(const QString& sql, const Binder& bind, Map map)
    -> std::optional<std::invoke_result_t<Map&, SQLiteStatement&>> {
  SQLiteStatement statement = prepare(sql);
  detail::FinalizeOnExit finalizer{statement};
  if (bind) bind(statement);
  if (!statement.step()) return std::nullopt;
  return map(statement);
}

template <class Map>
auto SQLiteConnection::query(const QString& sql, const Binder& bind, Map map)
    -> QList<std::invoke_result_t<Map&, SQLiteStatement&>> {
  SQLiteStatement statement = prepare(sql);
  detail::FinalizeOnExit finalizer{statement};
  if (bind) bind(statement);
  QList<std::invoke_result_t<Map&, SQLiteStatement&>> rows;
  while (statement.step()) rows.append(map(statement));
  return rows;
}

}  // namespace pellworth
