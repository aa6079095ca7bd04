#include "CatalogQueryTables.h"

#include "CatalogError.h"
#include "ColorGroup.h"
#include "SQLite/SQLiteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <variant>
#include <vector>

namespace pellworth::CatalogQueryTables {
namespace {

// One row per distinct (part, colour, image) of the inventory lines, split by
// whether the line's inventory exists, in the order of those four; named for ordered
// browsing (the colour beside the names lets a browse of some colours read the rows in
// order). The indexes are made once the rows are in.
const QString kPartColorsTable = QStringLiteral(R"sql(
CREATE TABLE catalog_part_colors (part_num TEXT, color_id INT, img_url TEXT, in_inventory, line_count,
    part_name TEXT, color_name TEXT);
)sql");
const QString kPartColorsFromLines = QStringLiteral(R"sql(
INSERT INTO catalog_part_colors
SELECT g.part_num, g.color_id, g.img_url, g.in_inventory, g.line_count, p.name, c.name
FROM (SELECT ip.part_num AS part_num, ip.color_id AS color_id, ip.img_url AS img_url,
             (i.id IS NOT NULL) AS in_inventory, COUNT(*) AS line_count
      FROM inventory_parts ip
      LEFT JOIN inventories i ON i.id = ip.inventory_id
      GROUP BY ip.part_num, ip.color_id, ip.img_url, (i.id IS NOT NULL)) g
LEFT JOIN parts p ON p.part_num = g.part_num
LEFT JOIN colors c ON c.id = g.color_id;
)sql");
const QString kPartColorsIndexes = QStringLiteral(R"sql(
CREATE INDEX catalog_part_colors_by_names ON catalog_part_colors(part_name, color_name, color_id);
CREATE INDEX catalog_part_colors_by_color ON catalog_part_colors(color_id, part_num);
CREATE INDEX catalog_part_colors_by_part ON catalog_part_colors(part_num, color_id);
)sql");

const QString kColorGroupTable = QStringLiteral(
    "CREATE TABLE catalog_color_groups (color_group TEXT NOT NULL, color_id INTEGER NOT NULL, "
    "PRIMARY KEY (color_group, color_id)) WITHOUT ROWID;");

// For each set, the non-spare pieces of each colour group it holds beside all its
// non-spare pieces (summed over every inventory version, as the plain statement
// does), which identify-a-set ranks by; the set statistics of each theme; the quantities per part, colour and
// set (of sets only: identify-a-set keeps no other inventory's numbers); each
// part's image: that of its earliest inventory line that has one; how many sets hold each part.
const QString kSetTables = QStringLiteral(R"sql(
CREATE TABLE catalog_color_group_sets (color_group TEXT NOT NULL, set_num TEXT NOT NULL,
    quantity INTEGER NOT NULL, set_quantity INTEGER NOT NULL,
    PRIMARY KEY (color_group, set_num)) WITHOUT ROWID;
CREATE TABLE catalog_theme_stats (theme_id INTEGER PRIMARY KEY, set_count INTEGER NOT NULL,
    min_year INTEGER, max_year INTEGER);
INSERT INTO catalog_theme_stats
SELECT theme_id, COUNT(*), %1 FROM sets GROUP BY theme_id;
CREATE TABLE inventory_part_quantities (part_num TEXT NOT NULL, color_id INTEGER NOT NULL,
    set_num TEXT NOT NULL, quantity INTEGER NOT NULL,
    PRIMARY KEY (part_num, color_id, set_num)) WITHOUT ROWID;
CREATE TABLE catalog_part_images (part_num TEXT PRIMARY KEY, img_url TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE catalog_part_sets (part_num TEXT PRIMARY KEY, set_count INTEGER NOT NULL) WITHOUT ROWID;
)sql");

// How many sets hold each part, which part searches rank by. The quantities are keyed by
// part first, so the groups are read in order.
const QString kPartSetsFromQuantities = QStringLiteral(R"sql(
INSERT INTO catalog_part_sets
SELECT part_num, COUNT(DISTINCT set_num) FROM inventory_part_quantities GROUP BY part_num;
)sql");

const QString kSetPartQuantitiesFromLines = QStringLiteral(R"sql(
INSERT INTO inventory_part_quantities
SELECT ip.part_num, ip.color_id, i.set_num, SUM(ip.quantity)
FROM inventory_parts ip JOIN inventories i ON ip.inventory_id = i.id
WHERE i.set_num IN (SELECT set_num FROM sets)
GROUP BY ip.part_num, ip.color_id, i.set_num;
)sql");

const QString kPartImagesFromLines = QStringLiteral(R"sql(
INSERT INTO catalog_part_images
SELECT part_num, img_url FROM (
    SELECT part_num, img_url, MIN(rowid) FROM inventory_parts WHERE img_url IS NOT NULL GROUP BY part_num);
)sql");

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
SELECT g.color_group, g.set_num, g.quantity, t.quantity
FROM (SELECT cg.color_group AS color_group, i.set_num AS set_num, SUM(ip.quantity) AS quantity
      FROM inventory_parts ip
      JOIN inventories i ON ip.inventory_id = i.id
      JOIN catalog_color_groups cg ON cg.color_id = ip.color_id
      WHERE ip.is_spare = 0
      GROUP BY cg.color_group, i.set_num) g
JOIN temp.set_quantities t ON t.set_num = g.set_num
WHERE g.quantity > 0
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
DROP TABLE IF EXISTS catalog_part_sets;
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

void fillColorGroupSets(SQLiteConnection& db) {
  db.execute(kSetQuantities);
  db.execute(kColorGroupSets);
  db.execute(QStringLiteral("DROP TABLE temp.set_quantities"));
}

// Writes a table's rows in inserts of many rows each, which takes about half the cost of a
// row away. Texts are read in place: they must stay valid until the writer is finished.
class RowWriter {
 public:
  using Value = std::variant<std::nullptr_t, qint64, QByteArrayView>;

  RowWriter(SQLiteConnection& db, const QString& table, int columns)
      : db_(db), table_(table), columns_(columns), many_(db.prepare(insertSQL(kRowsPerInsert))) {}
  ~RowWriter() { many_.finalize(); }
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  void add(qint64 number) { pending_.push_back(number); }
  void add(QByteArrayView text) { pending_.push_back(text); }
  // NULL for no text.
  void add(const QByteArray* text) { pending_.push_back(text ? Value(QByteArrayView(*text)) : Value(nullptr)); }
  void endRow() {
    if (pending_.size() == size_t(kRowsPerInsert * columns_)) write(many_);
  }
  // Writes the rows still pending.
  void finish() {
    if (pending_.empty()) return;
    SQLiteStatement rest = db_.prepare(insertSQL(int(pending_.size()) / columns_));
    detail::FinalizeOnExit finalizer{rest};
    write(rest);
  }

 private:
  static constexpr int kRowsPerInsert = 64;

  QString insertSQL(int rows) const {
    const QString row = u'(' + QStringList(columns_, QStringLiteral("?")).join(u',') + u')';
    return QStringLiteral("INSERT INTO %1 VALUES ").arg(table_) + QStringList(rows, row).join(u',');
  }

  void write(SQLiteStatement& insert) {
    for (const Value& value : pending_) {
      if (const auto* number = std::get_if<qint64>(&value))
        insert.bind(*number);
      else if (const auto* text = std::get_if<QByteArrayView>(&value))
        insert.bindBorrowed(*text);
      else
        insert.bind(std::optional<qint64>());
    }
    if (insert.stepResult() != SQLITE_DONE)
      throw SQLiteConnection::SQLiteError(SQLiteConnection::SQLiteError::Kind::executeFailed, insert.errorMessage());
    insert.resetBindings();
    pending_.clear();
  }

  SQLiteConnection& db_;
  QString table_;
  int columns_;
  SQLiteStatement many_;
  std::vector<Value> pending_;
};

// The streamed rows are written in key order, so that the b-trees are built by appends.
// Texts are put in order once, as SQLite orders them (by their bytes); the rows are then
// sorted by those positions.
struct TextOrder {
  explicit TextOrder(const QList<QByteArray>& texts) : sorted(texts.size()), rank(texts.size()) {
    std::iota(sorted.begin(), sorted.end(), 0);
    std::sort(sorted.begin(), sorted.end(), [&](qint32 a, qint32 b) { return texts[a] < texts[b]; });
    for (qint32 i = 0; i < qint32(sorted.size()); ++i) rank[sorted[i]] = i;
  }
  std::vector<qint32> sorted;  // indexes in text order
  std::vector<qint32> rank;    // each index's place in that order
};

template <class Key, class Value, class Less>
std::vector<std::pair<Key, Value>> sortedRows(const QHash<Key, Value>& hash, Less less) {
  std::vector<std::pair<Key, Value>> rows;
  rows.reserve(hash.size());
  for (auto it = hash.cbegin(); it != hash.cend(); ++it) rows.emplace_back(it.key(), it.value());
  std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
  return rows;
}

// The same rows, in the same order, as the statement that groups the stored lines.
void fillPartColors(SQLiteConnection& db, const StreamedInventoryLines& lines, const TextOrder& parts) {
  using Key = StreamedInventoryLines::PartColorKey;
  const TextOrder images(lines.images());
  // A line without an image groups as NULL, which comes first.
  const auto imagePlace = [&](qint32 image) {
    return image == StreamedInventoryLines::kNoImage ? -1 : images.rank[image];
  };
  const auto rows = sortedRows(lines.partColorLines(), [&](const Key& a, const Key& b) {
    return std::tuple(parts.rank[a.part], a.colorID, imagePlace(a.image), a.inInventory) <
           std::tuple(parts.rank[b.part], b.colorID, imagePlace(b.image), b.inInventory);
  });

  QHash<qint32, QByteArray> partNames;
  SQLiteStatement partRows = db.prepare(QStringLiteral("SELECT part_num, name FROM parts"));
  detail::FinalizeOnExit partFinalizer{partRows};
  while (partRows.step())
    if (const qint32 part = lines.partIndex(partRows.utf8(0)); part >= 0) partNames.insert(part, partRows.utf8(1));
  QHash<qint64, QByteArray> colorNames;
  SQLiteStatement colorRows = db.prepare(QStringLiteral("SELECT id, name FROM colors"));
  detail::FinalizeOnExit colorFinalizer{colorRows};
  while (colorRows.step()) colorNames.insert(colorRows.integer(0), colorRows.utf8(1));

  const auto found = [](const auto& hash, const auto& key) {
    const auto it = hash.constFind(key);
    return it == hash.cend() ? nullptr : &*it;
  };
  RowWriter writer(db, QStringLiteral("catalog_part_colors"), 7);
  for (const auto& [key, lineCount] : rows) {
    writer.add(lines.partNums()[key.part]);
    writer.add(key.colorID);
    writer.add(key.image == StreamedInventoryLines::kNoImage ? nullptr : &lines.images()[key.image]);
    writer.add(qint64(key.inInventory));
    writer.add(lineCount);
    writer.add(found(partNames, key.part));
    writer.add(found(colorNames, key.colorID));
    writer.endRow();
  }
  writer.finish();
}

void fillSetPartQuantities(SQLiteConnection& db, const StreamedInventoryLines& lines, const TextOrder& parts,
                           const TextOrder& sets) {
  using Key = StreamedInventoryLines::SetPartKey;
  const auto rows = sortedRows(lines.setPartQuantities(), [&](const Key& a, const Key& b) {
    return std::tuple(parts.rank[a.part], a.colorID, sets.rank[a.set]) <
           std::tuple(parts.rank[b.part], b.colorID, sets.rank[b.set]);
  });
  RowWriter writer(db, QStringLiteral("inventory_part_quantities"), 4);
  for (const auto& [key, quantity] : rows) {
    writer.add(lines.partNums()[key.part]);
    writer.add(key.colorID);
    writer.add(lines.setNums()[key.set]);
    writer.add(quantity);
    writer.endRow();
  }
  writer.finish();
}

void fillPartImages(SQLiteConnection& db, const StreamedInventoryLines& lines, const TextOrder& parts) {
  RowWriter writer(db, QStringLiteral("catalog_part_images"), 2);
  for (const qint32 part : parts.sorted) {
    const qint32 image = lines.firstImageOfPart()[part];
    if (image == StreamedInventoryLines::kNoImage) continue;
    writer.add(lines.partNums()[part]);
    writer.add(lines.images()[image]);
    writer.endRow();
  }
  writer.finish();
}

// The same sums as the statements above, over the streamed quantities and
// the stored colour groups: a table of sums per group and set number.
void fillColorGroupSets(SQLiteConnection& db, const StreamedInventoryLines& lines, const TextOrder& sets) {
  QList<QByteArray> groups;
  QHash<qint64, QList<qint32>> groupsOfColor;
  SQLiteStatement groupRows = db.prepare(
      QStringLiteral("SELECT color_id, color_group FROM catalog_color_groups ORDER BY color_group, color_id"));
  detail::FinalizeOnExit groupFinalizer{groupRows};
  while (groupRows.step()) {
    const QByteArray group = groupRows.utf8(1);
    if (groups.isEmpty() || groups.last() != group) groups.append(group);
    groupsOfColor[groupRows.integer(0)].append(qint32(groups.size() - 1));
  }

  const qsizetype setCount = lines.setNums().size();
  std::vector<qint64> setTotals(setCount);
  std::vector<qint64> groupQuantities(groups.size() * setCount);
  for (auto it = lines.setColorQuantities().cbegin(); it != lines.setColorQuantities().cend(); ++it) {
    const qint64 quantity = it.value();
    setTotals[it.key().set] += quantity;
    for (const qint32 group : groupsOfColor.value(it.key().colorID))
      groupQuantities[group * setCount + it.key().set] += quantity;
  }

  // Groups in order, then sets in order: the rows come out in key order.
  RowWriter writer(db, QStringLiteral("catalog_color_group_sets"), 4);
  for (qint32 group = 0; group < groups.size(); ++group) {
    for (const qint32 set : sets.sorted) {
      const qint64 quantity = groupQuantities[group * setCount + set];
      if (quantity <= 0) continue;
      writer.add(groups[group]);
      writer.add(lines.setNums()[set]);
      writer.add(quantity);
      writer.add(setTotals[set]);
      writer.endRow();
    }
  }
  writer.finish();
}

}  // namespace

void create(SQLiteConnection& db, const StreamedInventoryLines* lines, const CancellationToken& token) {
  const auto throwIfCancelled = [&token] {
    if (token.isCancelled()) throw CancelledError();
  };
  db.execute(QStringLiteral("BEGIN TRANSACTION"));
  db.execute(kDropTables);
  db.execute(kPartColorsTable);
  db.execute(kColorGroupTable);
  fillColorGroups(db);
  db.execute(kSetTables.arg(plausibleYearBounds()));
  if (lines) {
    const TextOrder parts(lines->partNums());
    const TextOrder sets(lines->setNums());
    throwIfCancelled();
    fillPartColors(db, *lines, parts);
    throwIfCancelled();
    fillSetPartQuantities(db, *lines, parts, sets);
    throwIfCancelled();
    fillPartImages(db, *lines, parts);
    throwIfCancelled();
    fillColorGroupSets(db, *lines, sets);
  } else {
    db.execute(kPartColorsFromLines);
    db.execute(kSetPartQuantitiesFromLines);
    db.execute(kPartImagesFromLines);
    fillColorGroupSets(db);
  }
  throwIfCancelled();
  db.execute(kPartSetsFromQuantities);
  db.execute(kPartColorsIndexes);
  db.execute(QStringLiteral("CREATE TABLE catalog_query_tables (version INTEGER NOT NULL);"
                            "INSERT INTO catalog_query_tables (version) VALUES (%1);")
                 .arg(kVersion));
  db.execute(QStringLiteral("COMMIT"));
}

QString plausibleYearBounds() {
  const QString plausible =
      QStringLiteral("CASE WHEN year BETWEEN %1 AND %2 THEN year END").arg(kFirstPlausibleYear).arg(kLastPlausibleYear);
  return QStringLiteral("MIN(%1), MAX(%1)").arg(plausible);
}

}  // namespace pellworth::CatalogQueryTables
