/*
 * Holds the SQL that lays out the catalog database: base tables, their indexes, three full-text
 * tables and the version stamp. Each script is plain text for a caller to run. The tables script
 * has to run first, since the others refer to its tables, and the full-text scripts copy whatever
 * rows exist at that moment, so they belong after the import.
 */
#include "RebrickableSchema.h"

namespace pellworth::RebrickableSchema {

// An INTEGER PRIMARY KEY is the rowid itself, while tables with a TEXT key keep a separate rowid,
// which the full-text tables rely on. Tables without a primary key accept identical rows. No
// foreign keys are declared, so a row may name a part or set that does not exist.
const QString kTablesScript = QStringLiteral(R"(
    CREATE TABLE themes (id INTEGER PRIMARY KEY, name TEXT NOT NULL, parent_id INTEGER);
    CREATE TABLE colors (id INTEGER PRIMARY KEY, name TEXT NOT NULL, rgb TEXT NOT NULL, is_trans INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE part_categories (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
    CREATE TABLE parts (part_num TEXT PRIMARY KEY, name TEXT NOT NULL, part_cat_id INTEGER NOT NULL, part_material TEXT NOT NULL);
    CREATE TABLE part_relationships (rel_type TEXT NOT NULL, child_part_num TEXT NOT NULL, parent_part_num TEXT NOT NULL);
    CREATE TABLE elements (element_id TEXT PRIMARY KEY, part_num TEXT NOT NULL, color_id INTEGER NOT NULL, design_id TEXT);
    CREATE TABLE minifigs (fig_num TEXT PRIMARY KEY, name TEXT NOT NULL, num_parts INTEGER NOT NULL, img_url TEXT);
    CREATE TABLE sets (set_num TEXT PRIMARY KEY, name TEXT NOT NULL, year INTEGER NOT NULL, theme_id INTEGER NOT NULL, num_parts INTEGER NOT NULL, img_url TEXT);
    CREATE TABLE inventories (id INTEGER PRIMARY KEY, version INTEGER NOT NULL, set_num TEXT NOT NULL);
    CREATE TABLE inventory_parts (inventory_id INTEGER NOT NULL, part_num TEXT NOT NULL, color_id INTEGER NOT NULL, quantity INTEGER NOT NULL, is_spare INTEGER NOT NULL DEFAULT 0, img_url TEXT);
    CREATE TABLE inventory_sets (inventory_id INTEGER NOT NULL, set_num TEXT NOT NULL, quantity INTEGER NOT NULL);
    CREATE TABLE inventory_minifigs (inventory_id INTEGER NOT NULL, fig_num TEXT NOT NULL, quantity INTEGER NOT NULL);
)");

// Building an index over a filled table is cheaper than updating it on each insert. The TEXT
// primary keys need no entry here because SQLite indexes them itself. The year and name pair
// serves lists with the newest year first and names ascending within it, without a sort.
const QString kIndexesScript = QStringLiteral(R"(
    CREATE INDEX idx_sets_theme ON sets(theme_id);
    CREATE INDEX idx_sets_year ON sets(year);
    CREATE INDEX idx_sets_name ON sets(name);
    CREATE INDEX idx_sets_year_name ON sets(year DESC, name ASC);
    CREATE INDEX idx_sets_num_parts ON sets(num_parts);
    CREATE INDEX idx_parts_cat ON parts(part_cat_id);
    CREATE INDEX idx_parts_name ON parts(name);
    CREATE INDEX idx_inventories_set ON inventories(set_num);
    CREATE INDEX idx_inventory_parts_inv ON inventory_parts(inventory_id);
    CREATE INDEX idx_inventory_parts_part ON inventory_parts(part_num);
    CREATE INDEX idx_inventory_sets_inv ON inventory_sets(inventory_id);
    CREATE INDEX idx_inventory_minifigs_inv ON inventory_minifigs(inventory_id);
    CREATE INDEX idx_inventory_minifigs_fig ON inventory_minifigs(fig_num);
    CREATE INDEX idx_elements_part ON elements(part_num);
    CREATE INDEX idx_part_rel_child ON part_relationships(child_part_num);
    CREATE INDEX idx_part_rel_parent ON part_relationships(parent_part_num);
    CREATE INDEX idx_minifigs_name ON minifigs(name);
)");

namespace {

// An external-content FTS5 table over a base table's key column and name, filled from it;
// its rowids are the base table's rowids.
QString fullTextScript(const QString& table, const QString& keyColumn) {
  // External content stores no second copy of the text: FTS5 reads it from the base table by
  // rowid. No triggers are made, so later changes to the base rows do not reach the index. With
  // diacritics removed, a search for "cafe" also finds "Café". The arguments go in unquoted as
  // identifiers, so pass only fixed names.
  return QStringLiteral(R"(
    CREATE VIRTUAL TABLE %1_fts USING fts5(
        %2,
        name,
        content='%1',
        content_rowid='rowid',
        tokenize='unicode61 remove_diacritics 2'
    );
    INSERT INTO %1_fts(rowid, %2, name) SELECT rowid, %2, name FROM %1;
)")
      .arg(table, keyColumn);
}

}  // namespace

// Creates sets_fts with the columns set_num and name.
const QString kSetsFullTextScript = fullTextScript(QStringLiteral("sets"), QStringLiteral("set_num"));
const QString kPartsFullTextScript = fullTextScript(QStringLiteral("parts"), QStringLiteral("part_num"));
const QString kMinifigsFullTextScript = fullTextScript(QStringLiteral("minifigs"), QStringLiteral("fig_num"));

QString versionStatement() { return QStringLiteral("PRAGMA user_version = %1").arg(kVersion); }

}  // namespace pellworth::RebrickableSchema
