#pragma once

#include "CatalogError.h"

namespace pellworth {

// A table file cannot make its table: it holds no rows for it, its header is another table's,
// or a row runs beyond the bound the reader keeps.
class TableContentError : public CatalogError {
 public:
  using CatalogError::CatalogError;
};

// A table file from which no row could be stored.
class EmptyTableError : public TableContentError {
 public:
  EmptyTableError(QString table, const QString& description)
      : TableContentError(description), table_(std::move(table)) {}
  const QString& table() const { return table_; }

 private:
  QString table_;
};

}  // namespace pellworth
