#include "RebrickableDatabaseBuilder.h"

#include "CSV/CSVRowFeeder.h"
#include "CSV/CSVRowParsers.h"
#include "CatalogError.h"
#include "RebrickableCDN.h"
#include "RebrickableSchema.h"
#include "SQLite/SQLiteConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace pellworth::RebrickableDatabaseBuilder {

namespace {

using namespace CSVRowParsers;
using Error = SQLiteConnection::SQLiteError;

// The builder parses rows into views of the table's bytes and binds them in place.
using Bytes = QByteArrayView;

void bindValue(SQLiteStatement& s, qint64 value) { s.bind(value); }
void bindValue(SQLiteStatement& s, bool value) { s.bind(value); }
void bindValue(SQLiteStatement& s, std::optional<qint64> value) { s.bind(value); }
void bindValue(SQLiteStatement& s, Bytes text) { s.bindBorrowed(text); }
void bindValue(SQLiteStatement& s, std::optional<Bytes> text) {
  if (text)
    s.bindBorrowed(*text);
  else
    s.bind(std::optional<qint64>());
}

template <class... Values>
void bindAll(SQLiteStatement& s, const Values&... values) {
  (bindValue(s, values), ...);
}

// Parses one row and binds its values; false when the row gives no record.
using RowBinder = std::function<bool(SQLiteStatement&, CSVRow)>;

template <class Record, class Bind>
RowBinder binder(std::optional<Record> (*parse)(CSVRow), Bind bind) {
  return [parse, bind](SQLiteStatement& insert, CSVRow row) {
    const std::optional<Record> record = parse(row);
    if (!record) return false;
    bind(insert, *record);
    return true;
  };
}

struct TableImport {
  QString insertSQL;
  RowBinder bindRow;
};

// The insert of each table, in the order of tables().
std::array<TableImport, 12> tableImports(const QByteArray& partsBaseURL) {
  return {{
      {"INSERT INTO themes (id, name, parent_id) VALUES (?, ?, ?)",
       binder(&parseThemeAs<Bytes>, [](auto& s, const auto& r) { bindAll(s, r.id, r.name, r.parentID); })},
      {"INSERT INTO colors (id, name, rgb, is_trans) VALUES (?, ?, ?, ?)",
       binder(&parseColorAs<Bytes>, [](auto& s, const auto& r) { bindAll(s, r.id, r.name, r.rgb, r.isTransparent); })},
      {"INSERT INTO part_categories (id, name) VALUES (?, ?)",
       binder(&parsePartCategoryAs<Bytes>, [](auto& s, const auto& r) { bindAll(s, r.id, r.name); })},
      {"INSERT INTO parts (part_num, name, part_cat_id, part_material) VALUES (?, ?, ?, ?)",
       binder(&parsePartAs<Bytes>,
              [](auto& s, const auto& r) { bindAll(s, r.partNum, r.name, r.partCatID, r.partMaterial); })},
      {"INSERT INTO part_relationships (rel_type, child_part_num, parent_part_num) VALUES (?, ?, ?)",
       binder(&parsePartRelationshipAs<Bytes>,
              [](auto& s, const auto& r) {
                const QLatin1StringView code = partRelationCode(r.relType);
                bindAll(s, Bytes(code.data(), code.size()), r.childPartNum, r.parentPartNum);
              })},
      {"INSERT OR IGNORE INTO elements (element_id, part_num, color_id, design_id) VALUES (?, ?, ?, ?)",
       binder(&parseElementAs<Bytes>,
              [](auto& s, const auto& r) { bindAll(s, r.elementID, r.partNum, r.colorID, r.designID); })},
      {"INSERT INTO minifigs (fig_num, name, num_parts, img_url) VALUES (?, ?, ?, ?)",
       binder(&parseMinifigAs<Bytes>,
              [](auto& s, const auto& r) { bindAll(s, r.figNum, r.name, r.numParts, r.imgURL); })},
      {"INSERT INTO sets (set_num, name, year, theme_id, num_parts, img_url) VALUES (?, ?, ?, ?, ?, ?)",
       binder(&parseSetAs<Bytes>,
              [](auto& s, const auto& r) { bindAll(s, r.setNum, r.name, r.year, r.themeID, r.numParts, r.imgURL); })},
      {"INSERT INTO inventories (id, version, set_num) VALUES (?, ?, ?)",
       binder(&parseInventoryAs<Bytes>, [](auto& s, const auto& r) { bindAll(s, r.id, r.version, r.setNum); })},
      {"INSERT INTO inventory_parts (inventory_id, part_num, color_id, quantity, is_spare, img_url) VALUES (?, ?, ?, "
       "?, ?, ?)",
       binder(&parseInventoryPartAs<Bytes>,
              [partsBaseURL](auto& s, const auto& r) {
                // Part images are stored relative to the part-images base.
                std::optional<Bytes> image = r.imgURL;
                if (image && image->startsWith(partsBaseURL)) image = image->sliced(partsBaseURL.size());
                bindAll(s, r.inventoryID, r.partNum, r.colorID, r.quantity, r.isSpare, image);
              })},
      {"INSERT INTO inventory_sets (inventory_id, set_num, quantity) VALUES (?, ?, ?)",
       binder(&parseInventorySetAs<Bytes>, [](auto& s, const auto& r) { bindAll(s, r.inventoryID, r.setNum, r.quantity); })},
      {"INSERT INTO inventory_minifigs (inventory_id, fig_num, quantity) VALUES (?, ?, ?)",
       binder(&parseInventoryMinifigAs<Bytes>,
              [](auto& s, const auto& r) { bindAll(s, r.inventoryID, r.figNum, r.quantity); })},
  }};
}

void throwIfCancelled(const CancellationToken& token) {
  if (token.isCancelled()) throw CancelledError();
}

bool isDuplicateKey(int result) {
  return result == SQLITE_CONSTRAINT_PRIMARYKEY || result == SQLITE_CONSTRAINT_UNIQUE;
}

void removeOldFile(const QString& path) {
  // A stale journal beside a new file could be replayed into it.
  for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
    QFile::remove(path + suffix);
}

// Streams one table file into its table inside one transaction. The file is read and split
// on a helper thread while this thread inserts.
void importTable(SQLiteConnection& db, const QString& path, const TableImport& import) {
  QFile file(path);
  const QString fileName = QFileInfo(path).fileName();
  if (!file.open(QIODevice::ReadOnly))
    throw FileSystemError(QStringLiteral("Could not read %1: %2").arg(fileName, file.errorString()));

  db.execute(QStringLiteral("BEGIN TRANSACTION"));
  SQLiteStatement insert = db.prepare(import.insertSQL);
  detail::FinalizeOnExit finalizer{insert};
  bool isHeader = true;
  CSVRowFeeder feeder(file, fileName);
  feeder.forEachRow([&](CSVRow row) {
    if (std::exchange(isHeader, false)) return;
    if (!import.bindRow(insert, row)) return;
    const int result = insert.stepResult();
    // The first row with a key wins; any other failure (a full disk, an I/O error) must
    // not drop rows silently.
    if (result != SQLITE_DONE && !isDuplicateKey(result))
      throw Error(Error::Kind::executeFailed, insert.errorMessage());
    insert.resetBindings();
  });
  insert.finalize();
  db.execute(QStringLiteral("COMMIT"));
}

}  // namespace

const std::array<TableEntry, 12>& tables() {
  static const std::array<TableEntry, 12> entries{{
      {"themes", "themes", 700},
      {"colors", "colors", 200},
      {"part_categories", "part_categories", 100},
      {"parts", "parts", 50'000},
      {"part_relationships", "part_relationships", 30'000},
      {"elements", "elements", 120'000},
      {"minifigs", "minifigs", 15'000},
      {"sets", "sets", 22'000},
      {"inventories", "inventories", 45'000},
      {"inventory_parts", "inventory_parts", 800'000},
      {"inventory_sets", "inventory_sets", 5'000},
      {"inventory_minifigs", "inventory_minifigs", 40'000},
  }};
  return entries;
}

void build(const QString& csvDirectory, const QString& outputPath, const Progress& progress,
           const CancellationToken& token) {
  const auto report = [&](const BuildPhase& phase) {
    if (progress) progress(phase);
  };
  QElapsedTimer clock;
  clock.start();
  removeOldFile(outputPath);

  SQLiteConnection db(outputPath, SQLiteConnection::OpenMode::create);
  db.execute(QStringLiteral("PRAGMA journal_mode=OFF"));
  db.execute(QStringLiteral("PRAGMA synchronous=OFF"));
  // Measured on the full catalog: a large page cache and in-memory temporary storage make
  // appends, index sorting and VACUUM markedly slower and VACUUM hold the whole file in
  // memory; a small cache over 16 KiB pages with temporary files is fastest and stays small.
  db.execute(QStringLiteral("PRAGMA page_size=16384"));
  db.execute(QStringLiteral("PRAGMA cache_size=-2000"));
  db.execute(QStringLiteral("PRAGMA temp_store=FILE"));
  db.execute(RebrickableSchema::tablesScript);

  const auto imports = tableImports(RebrickableCDN::partsBaseURL().toUtf8());
  double done = 0;
  for (size_t i = 0; i < tables().size(); ++i) {
    const TableEntry& table = tables()[i];
    throwIfCancelled(token);
    report(BuildPhase::importing(table.tableName, done / totalWeight));
    importTable(db, QDir(csvDirectory).filePath(table.fileName + QStringLiteral(".csv")), imports[i]);
    done += table.weight;
  }
  report(BuildPhase::importing(QString(), 1.0));
  throwIfCancelled(token);

  report(BuildPhase::creatingIndexes());
  db.execute(RebrickableSchema::indexesScript);
  db.execute(RebrickableSchema::setsFullTextScript);
  db.execute(RebrickableSchema::partsFullTextScript);
  db.execute(RebrickableSchema::minifigsFullTextScript);
  db.execute(RebrickableSchema::versionStatement());

  report(BuildPhase::vacuuming());
  db.execute(QStringLiteral("VACUUM"));

  const double duration = double(clock.nsecsElapsed()) / 1e9;
  report(BuildPhase::complete(QFileInfo(outputPath).size(), duration));
  db.close();
}

}  // namespace pellworth::RebrickableDatabaseBuilder
