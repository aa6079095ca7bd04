/*
 * Wraps one SQLite statement and stores prepare and step errors instead of throwing them at once.
 * The constructor fills either statement_ or failure_; step() may add a failure later, and
 * throwIfFailed() raises whichever is held. Callers bind, step until false, and read columns
 * between steps. The column readers, reset() and any actual binding use statement_ unchecked, so
 * they need a valid statement.
 */
#include "Services/Rebrickable/CatalogStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace pellworth {

CatalogStatement::CatalogStatement(SQLiteConnection* connection, const QString& sql) {
  using Kind = SQLiteConnection::SQLiteError::Kind;
  if (!connection) {
    failure_.emplace(Kind::prepareFailed, QStringLiteral("No catalog connection"));
    return;
  }
  try {
    statement_.emplace(connection->prepare(sql));
  } catch (const SQLiteConnection::SQLiteError& error) {
    statement_.reset();
    failure_ = error;
  }
}

CatalogStatement::~CatalogStatement() {
  if (statement_) statement_->finalize();
}

void CatalogStatement::bind(const QVariantList& values) {
  for (const QVariant& value : values) {
    switch (value.typeId()) {
      case QMetaType::QString: statement_->bind(value.toString()); break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::Short: statement_->bind(value.toLongLong()); break;
      case QMetaType::Double:
      case QMetaType::Float: statement_->bind(value.toDouble()); break;
      default: statement_->bind(std::optional<QString>()); break;
    }
  }
}

bool CatalogStatement::step() {
  if (!statement_) return false;
  const int result = statement_->stepResult();
  if (result == SQLITE_ROW) return true;
  // SQLITE_DONE is the normal end of the rows; any other code is kept as the failure. Rows read
  // before it stay with the caller, so without throwIfFailed() a partial list looks complete.
  if (result != SQLITE_DONE)
    failure_.emplace(SQLiteConnection::SQLiteError::Kind::executeFailed, statement_->errorMessage());
  return false;
}

void CatalogStatement::throwIfFailed() const {
  if (failure_) throw *failure_;
}

// Leaves failure_ as it is, so an error from an earlier run is still raised after a later one
// succeeds.
void CatalogStatement::reset() { statement_->resetBindings(); }

QString CatalogStatement::text(int column) const { return statement_->string(column); }

std::optional<QString> CatalogStatement::optionalText(int column) const { return statement_->optionalString(column); }

namespace {

// The file stores 64-bit integers; a value past the fields' range reads as the nearest end
// of it, never wrapped into some unrelated number.
int clampedToInt(qint64 value) {
  // For example, 3000000000 becomes 2147483647.
  return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int CatalogStatement::integer(int column) const { return clampedToInt(statement_->integer(column)); }

std::optional<int> CatalogStatement::optionalInteger(int column) const {
  const std::optional<qint64> value = statement_->optionalInteger(column);
  if (!value) return std::nullopt;
  return clampedToInt(*value);
}

bool CatalogStatement::boolean(int column) const { return statement_->boolean(column); }

}  // namespace pellworth
