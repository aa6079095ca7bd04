/*
 * Builds a small SQLite catalog in memory and runs WHERE clauses against it for the tests. The
 * constructor creates the tables and then fills them, and everything after that goes through the
 * single connection in db_, which also owns the temporary tables and takes all data with it when
 * it closes. A test may first add sets or replace the owned and wishlisted numbers, then hands a
 * clause and its parameters to query and compares the sorted strings it returns. SQL errors caught
 * here are reported as test failures instead of being returned to the caller.
 */
#include "CatalogFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace pellworth::test {

namespace {
// The catalog's table statements, as the database builder writes them.
const char* const kSchema = R"(
    CREATE TABLE themes (id INTEGER PRIMARY KEY, name TEXT NOT NULL, parent_id INTEGER);
    CREATE TABLE colors (id INTEGER PRIMARY KEY, name TEXT NOT NULL, rgb TEXT NOT NULL, is_trans INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE part_categories (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
    CREATE TABLE parts (part_num TEXT PRIMARY KEY, name TEXT NOT NULL, part_cat_id INTEGER NOT NULL, part_material TEXT NOT NULL);
    CREATE TABLE minifigs (fig_num TEXT PRIMARY KEY, name TEXT NOT NULL, num_parts INTEGER NOT NULL, img_url TEXT);
    CREATE TABLE sets (set_num TEXT PRIMARY KEY, name TEXT NOT NULL, year INTEGER NOT NULL, theme_id INTEGER NOT NULL, num_parts INTEGER NOT NULL, img_url TEXT);
    CREATE TABLE inventories (id INTEGER PRIMARY KEY, version INTEGER NOT NULL, set_num TEXT NOT NULL);
    CREATE TABLE inventory_parts (inventory_id INTEGER NOT NULL, part_num TEXT NOT NULL, color_id INTEGER NOT NULL, quantity INTEGER NOT NULL, is_spare INTEGER NOT NULL DEFAULT 0, img_url TEXT);
    CREATE TABLE inventory_minifigs (inventory_id INTEGER NOT NULL, fig_num TEXT NOT NULL, quantity INTEGER NOT NULL);
)";

// Several rows are edge cases. Two separate themes are called 'Police', and 'Town Plan' begins
// like 'Town' but is a root of its own. Station (7) lies two levels below Town (1), through Police
// (2). The name '50%_off Sale' holds both LIKE wildcards. Set 106-1 points to theme 99, which has
// no row, and has no inventory. Set 102-1 has inventory 3 (version 1) with one red 3001, and
// inventory 4 (version 2) with two.
const char* const kRows = R"(
    INSERT INTO themes VALUES (1, 'Town', NULL), (2, 'Police', 1), (3, 'Fire', 1), (4, 'Space', NULL),
                              (5, 'Police', 4), (7, 'Station', 2), (8, 'Town Plan', NULL);
    INSERT INTO colors VALUES (0, 'Black', '05131D', 0), (1, 'Blue', '0055BF', 0), (4, 'Red', 'C91A09', 0),
                              (15, 'White', 'FFFFFF', 0), (47, 'Trans-Clear', 'FCFCFC', 1);
    INSERT INTO part_categories VALUES (11, 'Bricks'), (14, 'Plates'), (60, 'Minifig Upper Body');
    INSERT INTO parts VALUES ('3001', 'Brick 2 x 4', 11, 'Plastic'), ('3003', 'Brick 2 x 2', 11, 'Plastic'),
                             ('3020', 'Plate 2 x 4', 14, 'Plastic'), ('973pr1', 'Torso Police', 60, 'Plastic');
    INSERT INTO minifigs VALUES ('fig-001', 'Police Officer', 4, NULL), ('fig-002', 'Firefighter', 4, NULL),
                                ('fig-003', 'Astronaut', 5, NULL);
    INSERT INTO sets VALUES ('100-1', 'Police Station', 1999, 2, 500, NULL),
                            ('101-1', 'Fire Truck', 2001, 3, 120, NULL),
                            ('102-1', 'Town Square', 2015, 1, 1500, NULL),
                            ('103-1', 'Space Police Cruiser', 1990, 5, 300, NULL),
                            ('104-1', '50%_off Sale', 2020, 4, 50, NULL),
                            ('105-1', 'Station Annex', 2010, 7, 800, NULL),
                            ('106-1', 'Orphan', 2005, 99, 0, NULL);
    INSERT INTO inventories VALUES (1, 1, '100-1'), (2, 1, '101-1'), (3, 1, '102-1'), (4, 2, '102-1'),
                                   (5, 1, '103-1'), (6, 1, 'fig-001'), (7, 1, '105-1'), (8, 1, '104-1');
    INSERT INTO inventory_parts (inventory_id, part_num, color_id, quantity, is_spare) VALUES
        (1, '3001', 4, 2, 0), (1, '3001', 1, 1, 0), (1, '973pr1', 0, 1, 0),
        (2, '3001', 4, 1, 0), (2, '3020', 15, 4, 0),
        (3, '3001', 4, 1, 0), (3, '3003', 1, 2, 0),
        (4, '3001', 4, 2, 0),
        (5, '3020', 47, 1, 0),
        (6, '973pr1', 0, 1, 0),
        (7, '3003', 15, 5, 1);
    INSERT INTO inventory_minifigs VALUES (1, 'fig-001', 2), (2, 'fig-002', 1), (3, 'fig-002', 1),
                                          (5, 'fig-001', 1), (5, 'fig-003', 1);
    CREATE TEMP TABLE _owned_sets (set_num TEXT PRIMARY KEY);
    CREATE TEMP TABLE _wishlist_sets (set_num TEXT PRIMARY KEY);
)";
}  // namespace

// The tables must exist before the rows go in. No foreign keys are declared, so the row with the
// unknown theme 99 is accepted.
CatalogFixture::CatalogFixture() {
  sqlite3_open(":memory:", &db_);
  exec(kSchema);
  exec(kRows);
}

// sqlite3_close refuses to close a connection that still has unfinalized statements, so a method
// that prepares one has to finalize it before returning.
CatalogFixture::~CatalogFixture() { sqlite3_close(db_); }

// Runs a string of one or more statements separated by semicolons and stops at the first that
// fails; those before it stay applied.
void CatalogFixture::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << error;
    // SQLite allocates the message, so its own free function has to release it.
    sqlite3_free(error);
  }
}

// Both tables are emptied first, so a call replaces the earlier numbers and does not add to them.
void CatalogFixture::setOwnedAndWishlisted(const QSet<QString>& owned, const QSet<QString>& wishlisted) {
  exec("DELETE FROM _owned_sets; DELETE FROM _wishlist_sets;");
  for (const auto& [table, numbers] : {std::pair{"_owned_sets", &owned}, {"_wishlist_sets", &wishlisted}}) {
    for (const QString& number : *numbers) {
      // Reuses query to bind the number: the text becomes "INSERT INTO _owned_sets SELECT ? WHERE
      // 1", whose condition always holds. An insert yields no result row, so the returned list is
      // empty and can be ignored. A table name cannot be a bound parameter, hence its place in the
      // text.
      query(QStringLiteral("INSERT INTO %1 SELECT ? WHERE ").arg(QLatin1String(table)), QStringLiteral("1"), {number});
    }
  }
}

void CatalogFixture::addSet(const QString& setNumber, int year, int numParts) {
  sqlite3_stmt* statement = nullptr;
  // ASSERT_EQ returns from the function on failure, which is possible only because the function
  // returns void.
  ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO sets VALUES (?, 'Added', ?, 1, ?, NULL)", -1, &statement, nullptr),
            SQLITE_OK);
  const QByteArray number = setNumber.toUtf8();
  // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
  sqlite3_bind_text(statement, 1, number.constData(), int(number.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(statement, 2, year);
  sqlite3_bind_int(statement, 3, numParts);
  // A set number already in the table violates the primary key and fails here. EXPECT, unlike
  // ASSERT, carries on so the statement is still finalized.
  EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
  sqlite3_finalize(statement);
}

QStringList CatalogFixture::query(const QString& select, const QString& whereClause, const QVariantList& params) {
  const QByteArray sql = (select + whereClause).toUtf8();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql.constData();
    return {};
  }
  // SQLite treats an unbound placeholder as NULL, so too few parameters would silently change what
  // matches; the count is compared to expose that.
  EXPECT_EQ(sqlite3_bind_parameter_count(statement), params.size()) << sql.constData();
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& value = params[i];
    // The exact stored type decides, with no conversion: a QVariant made from a plain int is
    // reported as unexpected, so integers have to arrive as qlonglong. SQLite numbers parameters
    // from 1, hence i + 1.
    switch (value.typeId()) {
      case QMetaType::LongLong: sqlite3_bind_int64(statement, i + 1, value.toLongLong()); break;
      case QMetaType::Double: sqlite3_bind_double(statement, i + 1, value.toDouble()); break;
      case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        // The copy is needed here, because text is destroyed at the end of this block, before the
        // statement is stepped.
        sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
      }
      default: ADD_FAILURE() << "unexpected parameter type " << value.typeName();
    }
  }
  QStringList rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // The column pointer is valid only until the next step, so the text is copied into a QString
    // at once. Numbers come back in text form.
    rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
  }
  sqlite3_finalize(statement);
  // Without an ORDER BY the row order is not guaranteed; sorting lets a test compare with a fixed
  // list.
  rows.sort();
  return rows;
}

}  // namespace pellworth::test
