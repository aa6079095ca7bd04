#pragma once

#include "CatalogError.h"

namespace pellworth {

// A table file cannot make its table: it holds no rows for it, its header is another table's,
// or a row runs beyond the bound the reader keeps.
class TableContentError : public CatalogError {
 public:
  using CatalogError::CatalogError;
};

}  // namespace pellworth
