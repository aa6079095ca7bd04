#pragma once

#include "CancellationToken.h"
#include "StreamedInventoryLines.h"

namespace pellworth {

// Derived tables that the application's catalog queries read instead of
// aggregating the inventory lines on every call: the distinct part, colour and
// image triples with their names, each colour group's pieces in each set, the
// quantities of each part and colour per set, each part's image and how many sets hold each
// part. Built once, after the base tables and their indexes; the plain queries never read them, so their plans stay as
// they are.
namespace CatalogQueryTables {

// The layout the readers expect, stored in "catalog_query_tables".
inline constexpr int kVersion = 4;

// Years outside these bounds are typing mistakes in the catalog: year ranges and each theme's
// first and last year leave them out.
inline constexpr int kFirstPlausibleYear = 1900;
inline constexpr int kLastPlausibleYear = 2100;
// "MIN(…), MAX(…)" of the plausible years of sets' rows (NULL where none is plausible).
QString plausibleYearBounds();

// Creates and fills the tables; throws the connection's SQLiteError, or CancelledError when the
// token is cancelled between two of its steps (the streamed lines are sorted in memory, where
// SQLite cannot interrupt). Without streamed lines, what they hold is gathered from the stored
// inventory lines.
void create(SQLiteConnection& db, const StreamedInventoryLines* lines = nullptr, const CancellationToken& token = {});

}  // namespace CatalogQueryTables
}  // namespace pellworth
