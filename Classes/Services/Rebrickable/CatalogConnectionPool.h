#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

namespace pellworth {

class SQLiteConnection;

// Read-only connections to one catalog file. Each query borrows a connection
// for as long as it needs one, so a long statement on a worker thread never
// makes another thread wait: a busy pool opens one more connection. Idle
// connections are kept for reuse.
class CatalogConnectionPool {
 public:
  // A borrowed connection; returned to the pool when it goes out of scope.
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&& other) noexcept;
    ~Lease();

    SQLiteConnection* handle() const { return connection_.get(); }
    explicit operator bool() const { return connection_ != nullptr; }

   private:
    friend class CatalogConnectionPool;
    Lease(CatalogConnectionPool* pool, std::unique_ptr<SQLiteConnection> connection);
    void giveBack();

    CatalogConnectionPool* pool_ = nullptr;
    std::unique_ptr<SQLiteConnection> connection_;
  };

  // Opens the first connection and checks that the file is a readable database;
  // null when it is not.
  static std::unique_ptr<CatalogConnectionPool> open(const QString& path);
  ~CatalogConnectionPool();

  // An idle connection, or a new one; an empty lease when none can be opened.
  Lease acquire();

  static constexpr std::size_t kMaxIdle = 8;

 private:
  explicit CatalogConnectionPool(QString path);
  std::unique_ptr<SQLiteConnection> openConnection() const;
  void release(std::unique_ptr<SQLiteConnection> connection);

  const QString path_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SQLiteConnection>> idle_;
};

}  // namespace pellworth
