#pragma once

namespace pellworth {

class SQLiteConnection;

// Derived tables that the application's catalog queries read instead of
// aggregating the inventory lines on every call: the distinct part, colour and
// image triples with their names, each colour group's non-spare quantity per
// inventory, and the quantities of each part and colour per inventory. Built
// once, after the base tables and their indexes; the plain queries never read
// them, so their plans stay as they are.
namespace CatalogQueryTables {

// The layout the readers expect, stored in "catalog_query_tables".
inline constexpr int version = 1;

// Creates and fills the tables; throws the connection's SQLiteError.
void create(SQLiteConnection& db);

}  // namespace CatalogQueryTables
}  // namespace pellworth
