/*
 * Builds a small SQLite catalog for tests, with fixed rows whose numbers the tests count on. The
 * constructor does the whole build in one pass: tables, rows, indexes, then the tables made from
 * the rows as the options ask, and the version at the end. After that, open() hands out readers on
 * the finished file and execute() changes it in place. The file lives in the fixture's temporary
 * folder, so the fixture must outlive whatever still reads it; the destructor waits for pool work
 * for that reason.
 */
#include "CatalogFixture.h"

#include "CatalogQueryTables.h"
#include "Concurrency/ServiceThreads.h"
#include "RebrickableSchema.h"
#include "SQLite/SQLiteConnection.h"

namespace pellworth::test {
namespace {

// The statements name no columns, so the order of values has to follow the table scripts of the
// schema. Rows refer to each other by plain numbers, and some references lead nowhere on purpose:
// theme 6 has parent 99, part x100 has category 999, inventory 8 lists a part 'ghost', and parts
// are listed for an inventory 99 that has no row. Adding the missing row would remove the case.
// Picture links name this machine itself, so following one does not reach the network.
const QString kRows = QStringLiteral(R"sql(
INSERT INTO themes VALUES
  (1, 'Town', NULL), (2, 'Police', 1), (3, 'Harbor', 2), (4, 'Castle', NULL), (5, 'castle', NULL),
  (6, 'Orphan', 99), (7, 'Space', NULL), (8, 'Empty Parent', NULL), (9, 'Rockets', 8),
  (10, 'Loop A', 11), (11, 'Loop B', 10);
INSERT INTO colors VALUES
  (0, 'Black', '05131D', 0), (1, 'Blue', '0055BF', 0), (4, 'Red', 'C91A09', 0), (14, 'Yellow', 'F2CD37', 0),
  (15, 'White', 'FFFFFF', 0), (36, 'Trans-Red', 'C91A09', 1), (71, 'Light Bluish Gray', 'A0A5A9', 0);
INSERT INTO part_categories VALUES
  (3, 'Bricks Sloped'), (11, 'Bricks'), (14, 'Plates'), (58, 'Stickers'), (28, 'Animals'), (13, 'Minifig Upper Body');
INSERT INTO parts VALUES
  ('3001', 'Brick 2 x 4', 11, 'Plastic'), ('3003', 'Brick 2 x 2', 11, 'Plastic'),
  ('3020', 'Plate 2 x 4', 14, 'Plastic'), ('3039', 'Slope 45 2 x 2', 3, 'Plastic'),
  ('3024', 'Plate 1 x 1', 14, 'Plastic'), ('973pr1', 'Torso Police', 13, 'Plastic'),
  ('sticker1', 'Sticker Sheet for Set 6000-1', 58, 'Plastic'), ('horse1', 'Horse', 28, 'Plastic'),
  ('x100', 'Mystery Part 1 x 2 x 2/3', 999, 'Plastic'), ('p50', 'Tile 50%_off', 14, 'Plastic'),
  ('9999', 'Brick Unused 1 x 8', 11, 'Plastic');
INSERT INTO elements VALUES
  ('300121', '3001', 4, NULL), ('4211001', '3003', 15, NULL), ('6000001', 'x100', 1, NULL), ('7000001', '973pr1', 1, NULL);
INSERT INTO sets VALUES
  ('6000-1', 'Police Station', 2015, 2, 100, 'http://127.0.0.1:9/img/sets/6000-1.jpg'),
  ('6001-1', 'Harbor Patrol', 2015, 3, 50, NULL),
  ('6002-1', 'King''s Castle', 1990, 4, 400, NULL),
  ('6003-1', 'castle tower', 2010, 5, 80, NULL),
  ('6004-1', 'Orphan Set', 2005, 6, 10, NULL),
  ('6005-1', 'Rocket Base', 2020, 9, 300, NULL),
  ('6006-1', 'Mr. Gold Promo', 2012, 1, 5, NULL),
  ('6007-1', 'A+B Combo', 2012, 1, 12, NULL),
  ('6008-1', 'Loop Set', 2001, 10, 7, NULL),
  ('10179-1', 'Ultimate Falcon', 2007, 1, 5195, NULL),
  ('2015-1', 'Year Named Kit', 1999, 1, 20, NULL),
  ('0000-1', 'Undated', 0, 1, 1, NULL);
INSERT INTO inventories VALUES
  (1, 1, '6000-1'), (2, 2, '6000-1'), (3, 1, '6001-1'), (4, 1, '6002-1'), (5, 1, 'fig-000001'),
  (6, 1, 'fig-000002'), (7, 1, '6003-1'), (8, 1, '6005-1'), (9, 1, 'fig-000099'), (10, 1, '6008-1'),
  (11, 1, '6007-1'), (20, 1, '6004-1');
INSERT INTO inventory_parts VALUES
  (1, '3001', 4, 10, 0, 'ldraw/4/3001.png'), (1, '3020', 0, 4, 0, NULL),
  (2, '3001', 4, 12, 0, 'ldraw/4/3001.png'), (2, '3001', 4, 1, 1, 'ldraw/4/3001.png'),
  (2, '3039', 1, 6, 0, 'http://127.0.0.1:9/img/3039.png'), (2, 'sticker1', 0, 1, 0, NULL),
  (2, '3003', 14, 2, 0, 'elements/300302.jpg'),
  (3, '3020', 0, 16, 0, NULL), (3, '3024', 14, 3, 0, NULL), (3, 'p50', 15, 1, 0, NULL),
  (4, '3001', 0, 5, 0, NULL), (4, '3003', 71, 30, 0, NULL), (4, 'horse1', 0, 2, 0, NULL), (4, '3039', 4, 1, 0, NULL),
  (5, '973pr1', 1, 1, 0, 'ldraw/1/973pr1.png'), (5, '3024', 4, 1, 0, NULL),
  (6, '973pr1', 0, 1, 0, NULL),
  (9, '973pr1', 1, 1, 0, NULL),
  (7, '3001', 4, 3, 0, 'ldraw/4/3001.png'), (7, '3001', 4, 2, 0, 'ldraw/4/3001b.png'), (7, '3024', 36, 4, 0, NULL),
  (8, 'x100', 1, 2, 0, NULL), (8, '3020', 15, 10, 0, NULL), (8, 'ghost', 1, 3, 0, NULL),
  (10, '3024', 14, 1, 0, NULL),
  (11, '3003', 4, 2, 1, NULL),
  (99, '3001', 14, 5, 0, NULL);
INSERT INTO inventory_minifigs VALUES
  (1, 'fig-000001', 1), (2, 'fig-000001', 2), (3, 'fig-000002', 1), (4, 'fig-000099', 1), (8, 'fig-000001', 1);
INSERT INTO inventory_sets VALUES
  (4, '6003-1', 1), (1, '6006-1', 1), (1, '6007-1', 1), (2, '6007-1', 2);
INSERT INTO minifigs VALUES
  ('fig-000001', 'Police Officer', 4, 'http://127.0.0.1:9/img/fig-000001.jpg'),
  ('fig-000002', 'Batman', 5, NULL),
  ('fig-000003', 'Batman 2019', 6, NULL),
  ('fig-001234', 'Hyphen Guy', 3, NULL);
)sql");

}  // namespace

// path_ is made from dir_, which works because dir_ is declared before it in the class and so is
// constructed first.
CatalogFixture::CatalogFixture(Options options) : path_(dir_.filePath(QStringLiteral("rebrickable.sqlite"))) {
  SQLiteConnection db(path_, SQLiteConnection::OpenMode::create);
  // Without a journal and without waiting for the disk the build is quick, at the price of no
  // rollback. That is acceptable here because a half-built file goes away with its temporary
  // folder.
  db.execute(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"));
  db.execute(RebrickableSchema::kTablesScript);
  db.execute(kRows);
  // Added after the fixed rows, so a test's own rows can refer to those.
  if (!options.extraRows.isEmpty()) db.execute(options.extraRows);
  db.execute(RebrickableSchema::kIndexesScript);
  // With this off, a test gets a catalog file without the three full-text tables.
  if (options.fullText) {
    db.execute(RebrickableSchema::kSetsFullTextScript);
    db.execute(RebrickableSchema::kPartsFullTextScript);
    db.execute(RebrickableSchema::kMinifigsFullTextScript);
  }
  if (options.queryTables) CatalogQueryTables::create(db);
  // Comes last, so a build that stops part way does not leave a file carrying the version of a
  // finished one.
  db.execute(RebrickableSchema::versionStatement());
}

// Work that a test left reading the file finishes before the file goes.
CatalogFixture::~CatalogFixture() { drainPools(sharedPools(), 30000); }

// Makes a new reader for each call, apart from RebrickableCatalog::shared(), so a test can hold
// several at once.
std::shared_ptr<RebrickableCatalog> CatalogFixture::open() const { return std::make_shared<RebrickableCatalog>(path_); }

// Is const because it changes the file and no member. It opens a connection of its own for the
// call instead of going through a reader from open().
void CatalogFixture::execute(const QString& sql) const {
  SQLiteConnection db(path_, SQLiteConnection::OpenMode::readWrite);
  db.execute(sql);
}

}  // namespace pellworth::test
