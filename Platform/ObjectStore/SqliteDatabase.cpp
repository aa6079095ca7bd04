/*
 * Runs SQL on one SQLite connection, from compiling the text through binding and stepping to
 * reading columns as QVariant. The usual path is prepare() or cached(), then bind(), step() until
 * it returns false, and value() on each row; execute() and scalar() take it in a single call. A
 * Statement points back to its database because fail() reads the connection's error state to build
 * the exception, so it must not be bound or stepped once that SqliteDatabase is gone.
 */
#include "ObjectStore/SqliteDatabase.h"

#include "ObjectStore/DecimalCollation.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/TextFolding.h"
#include "SqliteFailure.h"
#include "Log.h"

#include <sqlite3.h>

namespace pellworth {

namespace {

QString reportFailure(sqlite3* db, int resultCode) {
  return reportSqliteFailure(db, resultCode, SqliteDatabase::kStoreData, logCategory("persistence"));
}

[[noreturn]] void fail(sqlite3* db, int resultCode) {
  // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
  // 517 & 0xff is 5, SQLITE_BUSY. Without the mask such variants would be thrown as Cause::other.
  const bool busy = (resultCode & 0xff) == SQLITE_BUSY;
  throw ObjectStoreError(ObjectStoreError::Code::Database, reportFailure(db, resultCode),
                         busy ? ObjectStoreError::Cause::busy : ObjectStoreError::Cause::other);
}

QString text(const unsigned char* utf8, int bytes) {
  return QString::fromUtf8(reinterpret_cast<const char*>(utf8), bytes);
}

void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const QString value = text(sqlite3_value_text(arguments[0]), sqlite3_value_bytes(arguments[0]));
  const QByteArray folded = foldedText(value, sqlite3_value_int(arguments[1])).toUtf8();
  sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// Orders decimals held as text by compareDecimalTexts instead of byte by byte, which would put
// "10" before "9". The lengths are passed on because SQLite does not promise a terminating zero.
int decimalCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return compareDecimalTexts(QUtf8StringView(static_cast<const char*>(a), lengthA),
                             QUtf8StringView(static_cast<const char*>(b), lengthB));
}

}  // namespace

SqliteDatabase::Statement::Statement(SqliteDatabase& database, sqlite3_stmt* statement)
    : database_(&database), statement_(statement) {}

// The source is left with a null statement, on which its destructor's sqlite3_finalize does
// nothing, so the handle is finalized once.
SqliteDatabase::Statement::Statement(Statement&& other) noexcept
    : database_(other.database_), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteDatabase::Statement& SqliteDatabase::Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    database_ = other.database_;
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

SqliteDatabase::Statement::~Statement() { sqlite3_finalize(statement_); }

// The statement must be fresh or reset: SQLite refuses to bind while one is being stepped, and
// that throws.
void SqliteDatabase::Statement::bind(const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) {
    const QVariant& value = values[i];
    const int index = i + 1;
    int rc = SQLITE_OK;
    switch (value.typeId()) {
      case QMetaType::UnknownType:
      case QMetaType::Nullptr: rc = sqlite3_bind_null(statement_, index); break;
      case QMetaType::Bool:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Long: rc = sqlite3_bind_int64(statement_, index, value.toLongLong()); break;
      case QMetaType::Double:
      case QMetaType::Float: rc = sqlite3_bind_double(statement_, index, value.toDouble()); break;
      case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob64(statement_, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        // A null variant of another type becomes NULL, but a null QString passes on and is bound
        // as text.
        if (value.isNull() && value.typeId() != QMetaType::QString) {
          rc = sqlite3_bind_null(statement_, index);
          break;
        }
        const QByteArray utf8 = value.toString().toUtf8();
        rc = sqlite3_bind_text64(statement_, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
      }
    }
    if (rc != SQLITE_OK) fail(database_->handle(), rc);
  }
}

bool SqliteDatabase::Statement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(database_->handle(), rc);
}

// sqlite3_reset leaves the bindings in place, hence the separate clear. Its return code only
// repeats a failure that step() has already thrown.
void SqliteDatabase::Statement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

void SqliteDatabase::Statement::rewind() { sqlite3_reset(statement_); }

void SqliteDatabase::Statement::bindInteger(int index, std::optional<qint64> value) {
  const int rc = value ? sqlite3_bind_int64(statement_, index, *value) : sqlite3_bind_null(statement_, index);
  if (rc != SQLITE_OK) fail(database_->handle(), rc);
}

int SqliteDatabase::Statement::columnCount() const { return sqlite3_column_count(statement_); }

// The type of the value in this row decides, not the declared column type. Text and blobs are
// copied, as SQLite's own pointers end with the next step or reset.
QVariant SqliteDatabase::Statement::value(int column) const {
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER: return QVariant::fromValue(qint64(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT: return sqlite3_column_double(statement_, column);
    case SQLITE_TEXT: return text(sqlite3_column_text(statement_, column), sqlite3_column_bytes(statement_, column));
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
      return QByteArray(bytes, sqlite3_column_bytes(statement_, column));
    }
    default: return {};
  }
}

// NULL reads as 0 here; isNull() tells the two apart.
qint64 SqliteDatabase::Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

bool SqliteDatabase::Statement::isNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

SqliteDatabase::SqliteDatabase(const QString& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // A failed open usually still yields a handle, which holds the message, so it is read before the
  // close. The close is done here because the destructor does not run when the constructor throws.
  if (const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr); rc != SQLITE_OK) {
    const QString message = reportFailure(db_, rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw ObjectStoreError(ObjectStoreError::Code::StoreOpen, message);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kLockWaitMs);
  sqlite3_create_function_v2(db_, "pw_fold", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction, nullptr,
                             nullptr, nullptr);
  sqlite3_create_collation_v2(db_, "decimal", SQLITE_UTF8, nullptr, decimalCollation, nullptr);
}

SqliteDatabase::~SqliteDatabase() {
  // Members are destroyed after this body, so without the clear the cached statements would
  // outlive the close. sqlite3_close_v2 puts off the real close until statements still held by
  // callers are finalized.
  cache_.clear();
  sqlite3_close_v2(db_);
}

SqliteDatabase::Statement SqliteDatabase::prepare(const QString& sql) {
  sqlite3_stmt* statement = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  if (const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &statement, nullptr); rc != SQLITE_OK)
    fail(db_, rc);
  return Statement(*this, statement);
}

SqliteDatabase::Statement& SqliteDatabase::cached(const QString& sql) {
  auto found = cache_.find(sql);
  // The shared_ptr keeps the Statement's address fixed while the hash grows. Equal text gives the
  // same object, so a second call resets a loop still stepping through the first.
  if (found == cache_.end()) found = cache_.insert(sql, std::make_shared<Statement>(prepare(sql)));
  (*found)->reset();
  return **found;
}

void SqliteDatabase::execute(const QString& sql, const QVariantList& bindings) {
  // sqlite3_exec runs several statements separated by semicolons. A '?' anywhere, even inside a
  // literal, takes the prepared path below, which runs the first one only.
  if (bindings.isEmpty() && !sql.contains(u'?')) {
    // The connection keeps the failure's code and message, which fail() reads.
    if (const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
      fail(db_, rc);
    return;
  }
  auto statement = prepare(sql);
  statement.bind(bindings);
  while (statement.step()) {
  }
}

QVariant SqliteDatabase::scalar(const QString& sql, const QVariantList& bindings) {
  auto statement = prepare(sql);
  statement.bind(bindings);
  return statement.step() ? statement.value(0) : QVariant();
}

qint64 SqliteDatabase::changes() const { return sqlite3_changes64(db_); }

// A connection has one busy handler, so this drops the timeout set in the constructor. When
// `keepWaiting` returns false, the waiting statement fails with SQLITE_BUSY, thrown as
// Cause::busy.
void SqliteDatabase::setBusyHandler(std::function<bool(int attempts)> keepWaiting) {
  busyHandler_ = std::move(keepWaiting);
  sqlite3_busy_handler(
      db_,
      [](void* self, int attempts) { return int(static_cast<SqliteDatabase*>(self)->busyHandler_(attempts)); },
      this);
}

void SqliteDatabase::transaction(const std::function<void()>& body) {
  // Inside a transaction that is already open (a context's long one), a failure undoes only
  // this body's statements; the outer transaction decides about the rest.
  const bool nested = !sqlite3_get_autocommit(db_);
  // IMMEDIATE takes the write lock up front, so a wait for another writer comes before `body` has
  // done any work. It stands outside the try because a failed start leaves nothing to undo.
  execute(nested ? QStringLiteral("SAVEPOINT pw_body") : QStringLiteral("BEGIN IMMEDIATE"));
  try {
    body();
    execute(nested ? QStringLiteral("RELEASE pw_body") : QStringLiteral("COMMIT"));
  } catch (...) {
    // Called directly, since execute() could throw and replace the exception in flight. ROLLBACK
    // TO leaves the savepoint open, so RELEASE follows; when the name is in use at several depths,
    // SQLite picks the innermost.
    sqlite3_exec(db_, nested ? "ROLLBACK TO pw_body; RELEASE pw_body" : "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace pellworth
