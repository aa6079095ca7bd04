#include "CatalogQueryTables.h"

#include "ColorGroup.h"
#include "SQLite/SQLiteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace pellworth::CatalogQueryTables {
namespace {

// One row per distinct (part, colour, image) of the inventory lines, split by
// whether the line's inventory exists; named for ordered browsing (the colour
// beside the names lets a browse of some colours read the rows in order).
const QString kPartColors = QStringLiteral(R"sql(
CREATE TABLE catalog_part_colors AS
SELECT g.part_num AS part_num, g.color_id AS color_id, g.img_url AS img_url,
       g.in_inventory AS in_inventory, g.line_count AS line_count,
       p.name AS part_name, c.name AS color_name
FROM (SELECT ip.part_num AS part_num, ip.color_id AS color_id, ip.img_url AS img_url,
             (i.id IS NOT NULL) AS in_inventory, COUNT(*) AS line_count
      FROM inventory_parts ip
      LEFT JOIN inventories i ON i.id = ip.inventory_id
      GROUP BY ip.part_num, ip.color_id, ip.img_url, (i.id IS NOT NULL)) g
LEFT JOIN parts p ON p.part_num = g.part_num
LEFT JOIN colors c ON c.id = g.color_id;
CREATE INDEX catalog_part_colors_by_names ON catalog_part_colors(part_name, color_name, color_id);
CREATE INDEX catalog_part_colors_by_color ON catalog_part_colors(color_id, part_num);
CREATE INDEX catalog_part_colors_by_part ON catalog_part_colors(part_num, color_id);
)sql");

const QString kColorGroupTable = QStringLiteral(
    "CREATE TABLE catalog_color_groups (color_group TEXT NOT NULL, color_id INTEGER NOT NULL, "
    "PRIMARY KEY (color_group, color_id)) WITHOUT ROWID;");

// The sets in which a colour group makes up at least the identify share of the
// non-spare pieces (summed over every inventory version, as the plain statement
// does); the set statistics of each theme; the quantities per part, colour and
// set (of sets only: identify-a-set keeps no other inventory's numbers); each
// part's image: that of its earliest inventory line that has one.
const QString kSetTables = QStringLiteral(R"sql(
CREATE TABLE catalog_color_group_sets (color_group TEXT NOT NULL, set_num TEXT NOT NULL,
    PRIMARY KEY (color_group, set_num)) WITHOUT ROWID;
CREATE TABLE catalog_theme_stats (theme_id INTEGER PRIMARY KEY, set_count INTEGER NOT NULL,
    min_year INTEGER, max_year INTEGER);
INSERT INTO catalog_theme_stats
SELECT theme_id, COUNT(*), MIN(year), MAX(year) FROM sets GROUP BY theme_id;
CREATE TABLE inventory_part_quantities (part_num TEXT NOT NULL, color_id INTEGER NOT NULL,
    set_num TEXT NOT NULL, quantity INTEGER NOT NULL,
    PRIMARY KEY (part_num, color_id, set_num)) WITHOUT ROWID;
INSERT INTO inventory_part_quantities
SELECT ip.part_num, ip.color_id, i.set_num, SUM(ip.quantity)
FROM inventory_parts ip JOIN inventories i ON ip.inventory_id = i.id
WHERE i.set_num IN (SELECT set_num FROM sets)
GROUP BY ip.part_num, ip.color_id, i.set_num;
CREATE TABLE catalog_part_images (part_num TEXT PRIMARY KEY, img_url TEXT NOT NULL) WITHOUT ROWID;
)sql");

const QString kPartImagesFromLines = QStringLiteral(R"sql(
INSERT INTO catalog_part_images
SELECT part_num, img_url FROM (
    SELECT part_num, img_url, MIN(rowid) FROM inventory_parts WHERE img_url IS NOT NULL GROUP BY part_num);
)sql");

// The share is compared exactly as the plain statement compares it.
const QString kSetQuantities = QStringLiteral(R"sql(
CREATE TEMP TABLE set_quantities (set_num TEXT PRIMARY KEY, quantity INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO set_quantities
SELECT i.set_num, SUM(ip.quantity)
FROM inventory_parts ip JOIN inventories i ON ip.inventory_id = i.id
WHERE ip.is_spare = 0
GROUP BY i.set_num;
)sql");
const QString kColorGroupSets = QStringLiteral(R"sql(
INSERT INTO catalog_color_group_sets
SELECT g.color_group, g.set_num
FROM (SELECT cg.color_group AS color_group, i.set_num AS set_num, SUM(ip.quantity) AS quantity
      FROM inventory_parts ip
      JOIN inventories i ON ip.inventory_id = i.id
      JOIN catalog_color_groups cg ON cg.color_id = ip.color_id
      WHERE ip.is_spare = 0
      GROUP BY cg.color_group, i.set_num) g
JOIN temp.set_quantities t ON t.set_num = g.set_num
WHERE g.quantity * 1.0 / NULLIF(t.quantity, 0) >= ?
)sql");

// Earlier layouts' tables, so that the tables can be made again over an older catalog.
const QString kDropTables = QStringLiteral(R"sql(
DROP TABLE IF EXISTS catalog_part_colors;
DROP TABLE IF EXISTS catalog_color_groups;
DROP TABLE IF EXISTS catalog_color_group_sets;
DROP TABLE IF EXISTS inventory_quantities;
DROP TABLE IF EXISTS inventory_color_group_quantities;
DROP TABLE IF EXISTS catalog_theme_stats;
DROP TABLE IF EXISTS inventory_part_quantities;
DROP TABLE IF EXISTS catalog_part_images;
DROP TABLE IF EXISTS catalog_query_tables;
)sql");

void fillColorGroups(SQLiteConnection& db) {
  struct Color {
    qint64 id;
    QString rgb;
    bool isTransparent;
  };
  const QList<Color> colors =
      db.query(QStringLiteral("SELECT id, rgb, is_trans FROM colors"), {}, [](SQLiteStatement& row) {
        return Color{row.integer(0), row.string(1), row.boolean(2)};
      });
  SQLiteStatement insert =
      db.prepare(QStringLiteral("INSERT INTO catalog_color_groups (color_group, color_id) VALUES (?, ?)"));
  detail::FinalizeOnExit finalizer{insert};
  for (const Color& color : colors) {
    for (ColorGroup group : allCases<ColorGroup>()) {
      if (!contains(group, color.rgb, color.isTransparent)) continue;
      insert.bind(rawValue(group));
      insert.bind(color.id);
      insert.step();
      insert.resetBindings();
    }
  }
}

// Written in key order, so the table's b-tree is built by appends.
void fillPartImages(SQLiteConnection& db, const PartImages& partImages) {
  const QHash<QByteArray, QByteArray>& images = partImages.images();
  std::vector<QHash<QByteArray, QByteArray>::const_iterator> rows;
  rows.reserve(images.size());
  for (auto it = images.cbegin(); it != images.cend(); ++it) rows.push_back(it);
  std::sort(rows.begin(), rows.end(), [](auto a, auto b) { return a.key() < b.key(); });
  SQLiteStatement insert =
      db.prepare(QStringLiteral("INSERT INTO catalog_part_images (part_num, img_url) VALUES (?, ?)"));
  detail::FinalizeOnExit finalizer{insert};
  for (const auto& row : rows) {
    insert.bindBorrowed(row.key());
    insert.bindBorrowed(row.value());
    if (insert.stepResult() != SQLITE_DONE)
      throw SQLiteConnection::SQLiteError(SQLiteConnection::SQLiteError::Kind::executeFailed, insert.errorMessage());
    insert.resetBindings();
  }
}

void fillColorGroupSets(SQLiteConnection& db) {
  db.execute(kSetQuantities);
  {
    SQLiteStatement insert = db.prepare(kColorGroupSets);
    detail::FinalizeOnExit finalizer{insert};
    insert.bind(colorGroupShare);
    insert.step();
  }
  db.execute(QStringLiteral("DROP TABLE temp.set_quantities"));
}

// The same sums and share test as the statements above, over the streamed quantities and
// the stored inventories and colour groups.
void fillColorGroupSets(SQLiteConnection& db, const InventoryColorQuantities& lines) {
  const auto pairs = [&](const char* sql) {
    return db.query(QString::fromLatin1(sql), {}, [](SQLiteStatement& row) {
      return std::pair<qint64, QString>{row.integer(0), row.string(1)};
    });
  };
  QHash<qint64, QString> setOfInventory;
  for (const auto& [id, setNum] : pairs("SELECT id, set_num FROM inventories")) setOfInventory.insert(id, setNum);
  QHash<qint64, QStringList> groupsOfColor;
  for (const auto& [colorID, group] : pairs("SELECT color_id, color_group FROM catalog_color_groups"))
    groupsOfColor[colorID].append(group);

  QHash<QString, qint64> setTotals;
  QHash<std::pair<QString, QString>, qint64> groupQuantities;
  for (auto it = lines.quantities().cbegin(); it != lines.quantities().cend(); ++it) {
    const auto set = setOfInventory.constFind(it.key().first);
    if (set == setOfInventory.cend()) continue;
    setTotals[*set] += it.value();
    for (const QString& group : groupsOfColor.value(it.key().second)) groupQuantities[{group, *set}] += it.value();
  }
  std::vector<std::pair<QString, QString>> rows;
  for (auto it = groupQuantities.cbegin(); it != groupQuantities.cend(); ++it) {
    const qint64 total = setTotals.value(it.key().second);
    if (total != 0 && double(it.value()) * 1.0 / double(total) >= colorGroupShare) rows.push_back(it.key());
  }
  std::sort(rows.begin(), rows.end());
  SQLiteStatement insert =
      db.prepare(QStringLiteral("INSERT INTO catalog_color_group_sets (color_group, set_num) VALUES (?, ?)"));
  detail::FinalizeOnExit finalizer{insert};
  for (const auto& [group, setNum] : rows) {
    insert.bind(group);
    insert.bind(setNum);
    if (insert.stepResult() != SQLITE_DONE)
      throw SQLiteConnection::SQLiteError(SQLiteConnection::SQLiteError::Kind::executeFailed, insert.errorMessage());
    insert.resetBindings();
  }
}

}  // namespace

void create(SQLiteConnection& db, const StreamedLines* lines) {
  db.execute(QStringLiteral("BEGIN TRANSACTION"));
  db.execute(kDropTables);
  db.execute(kPartColors);
  db.execute(kColorGroupTable);
  fillColorGroups(db);
  db.execute(kSetTables);
  if (lines) {
    fillPartImages(db, lines->partImages);
    fillColorGroupSets(db, lines->colorQuantities);
  } else {
    db.execute(kPartImagesFromLines);
    fillColorGroupSets(db);
  }
  db.execute(QStringLiteral("CREATE TABLE catalog_query_tables (version INTEGER NOT NULL);"
                            "INSERT INTO catalog_query_tables (version) VALUES (%1);")
                 .arg(version));
  db.execute(QStringLiteral("COMMIT"));
}

}  // namespace pellworth::CatalogQueryTables
