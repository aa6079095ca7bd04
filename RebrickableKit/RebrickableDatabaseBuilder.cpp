#include "RebrickableDatabaseBuilder.h"

#include "CSV/CSVRowFeeder.h"
#include "CSV/CSVRowParsers.h"
#include "CSV/ConcurrentTableScan.h"
#include "CatalogError.h"
#include "CatalogQueryTables.h"
#include "Log.h"
#include "RebrickableCDN.h"
#include "RebrickableSchema.h"
#include "SQLite/SQLiteConnection.h"
#include "TableContentError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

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

// Rows go to SQLite in multi-row inserts, which halves the cost of a row. "OR IGNORE" keeps
// the first row of a key and drops later ones, as separate inserts whose duplicates fail
// would; every other failure (a full disk, an I/O error) still ends the build.
constexpr int kRowsPerInsert = 64;

QString insertSQL(const QString& table, const QStringList& columns, int rows) {
  const QString row = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
  return QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", "))) +
         QStringList(rows, row).join(QStringLiteral(", "));
}

// The rows the statement stored: a row whose key an earlier row had is left out.
qint64 runInsert(SQLiteConnection& db, SQLiteStatement& insert) {
  if (insert.stepResult() != SQLITE_DONE) throw Error(Error::Kind::executeFailed, insert.errorMessage());
  insert.resetBindings();
  return sqlite3_changes64(db.handle());
}

// A table's file starts with the names of the columns its rows are read by.
void checkHeader(CSVRow row, const QStringList& header, const QString& table, const QString& fileName) {
  bool matches = row.size() >= size_t(header.size());
  for (qsizetype i = 0; matches && i < header.size(); ++i) matches = row[size_t(i)] == header[i].toLatin1();
  if (!matches)
    throw TableContentError(
        QStringLiteral("Could not read %1: its first line is not the header of the %2 table.").arg(fileName, table));
}

void throwIfCancelled(const CancellationToken& token) {
  if (token.isCancelled()) throw CancelledError();
}

const QLoggingCategory& buildLog() { return logCategory("catalogDB"); }

// A row with more fields than the header had a comma left unquoted in a value: read as a record,
// the values after it would stand in the wrong columns.
template <class Record>
std::optional<Record> parseFitting(std::optional<Record> (*parse)(CSVRow), CSVRow row, size_t headerWidth) {
  if (row.size() > headerWidth) return std::nullopt;
  return parse(row);
}

// What a table's file gave, checked once it is read.
struct TableRowTally {
  qint64 records = 0;       // rows that gave a record
  qint64 unreadable = 0;    // rows that gave none, or whose fields run past the header's
  qint64 repeatedKeys = 0;  // records whose key an earlier row had

  QStringList unmatched;  // "500 name a missing theme", for each reference some stored rows miss

  qint64 stored() const { return records - repeatedKeys; }
  qint64 skipped() const { return unreadable + repeatedKeys; }
};

// "26221 rows, 2010 skipped (10 unreadable, 2000 repeating a key); 500 name a missing theme".
QString rowsText(const TableRowTally& rows) {
  QStringList reasons;
  if (rows.unreadable > 0) reasons.append(QStringLiteral("%1 unreadable").arg(rows.unreadable));
  if (rows.repeatedKeys > 0) reasons.append(QStringLiteral("%1 repeating a key").arg(rows.repeatedKeys));
  QString text = QStringLiteral("%1 rows, %2 skipped").arg(rows.stored()).arg(rows.skipped());
  if (!reasons.isEmpty()) text += QStringLiteral(" (") + reasons.join(QStringLiteral(", ")) + u')';
  if (!rows.unmatched.isEmpty()) text += QStringLiteral("; ") + rows.unmatched.join(QStringLiteral("; "));
  return text;
}

// A column that names a row of a table read before it (or of its own). The catalog keeps relations
// by value, so a row naming nothing is kept (a set of a theme the download lacks is still a set
// someone owns), but the log counts such rows.
struct Reference {
  const char* column;
  const char* table;    // the table it names
  const char* key;      // and that table's key
  const char* missing;  // "a missing theme"
};

// "500 name a missing theme", or nothing when every stored row's reference is found.
std::optional<QString> unmatchedText(SQLiteConnection& db, const QString& table, const Reference& reference) {
  // The names are the builder's own, never read from outside.
  const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND %2 NOT IN (SELECT %3 FROM %4)")
                          .arg(table, QLatin1StringView(reference.column), QLatin1StringView(reference.key),
                               QLatin1StringView(reference.table));
  const qint64 count = db.queryOne(sql, {}, [](SQLiteStatement& row) { return row.integer(0); }).value_or(0);
  if (count == 0) return std::nullopt;
  return QStringLiteral("%1 %2 %3")
      .arg(count)
      .arg(count == 1 ? QStringLiteral("names") : QStringLiteral("name"), QLatin1StringView(reference.missing));
}

// A table that stores no row, has too many unreadable ones, or far fewer than the catalog it
// replaces is refused, so a damaged download never replaces a catalog that works.
void checkRows(const TableRowTally& rows, std::optional<qint64> liveRows, const QString& table,
               const QString& fileName) {
  qCInfo(buildLog(), "Imported %s: %s", qUtf8Printable(table), qUtf8Printable(rowsText(rows)));
  if (rows.stored() == 0)
    throw EmptyTableError(table,
                          QStringLiteral("Could not read %1: it holds no rows of the %2 table.").arg(fileName, table));
  const qint64 read = rows.records + rows.unreadable;
  if (rows.unreadable > kUnreadableRowsAlwaysAllowed && rows.unreadable * 100 > read * kUnreadableRowsShareAllowed)
    throw TableContentError(QStringLiteral("Could not read %1: %2 of its %3 rows are not rows of the %4 table.")
                                .arg(fileName)
                                .arg(rows.unreadable)
                                .arg(read)
                                .arg(table));
  if (liveRows && rows.stored() * 100 < *liveRows * kLiveRowsShareNeeded)
    throw TableContentError(
        QStringLiteral("Could not read %1: it holds far fewer rows of the %2 table (%3) than the catalog in use (%4).")
            .arg(fileName, table)
            .arg(rows.stored())
            .arg(*liveRows));
}

// Inserts one table's rows from the feeder; rows that give no record are skipped and counted.
// Checks the header first, the cancellation after each batch and the rows at the end.
using TableLoader = std::function<void(SQLiteConnection&, CSVRowFeeder&, const QString& fileName,
                                       std::optional<qint64> liveRows, const CancellationToken&)>;

template <class Record, class Bind>
TableLoader loader(const QString& table, const QStringList& columns, std::optional<Record> (*parse)(CSVRow), Bind bind,
                   const QStringList& header = {}, std::vector<Reference> references = {}) {
  const QStringList expectedHeader = header.isEmpty() ? columns : header;
  return [=](SQLiteConnection& db, CSVRowFeeder& feeder, const QString& fileName, std::optional<qint64> liveRows,
             const CancellationToken& token) {
    SQLiteStatement many = db.prepare(insertSQL(table, columns, kRowsPerInsert));
    detail::FinalizeOnExit finalizeMany{many};
    SQLiteStatement one = db.prepare(insertSQL(table, columns, 1));
    detail::FinalizeOnExit finalizeOne{one};

    // Records hold views into the feeder's current batch, so they are written before it goes.
    std::vector<Record> pending;
    pending.reserve(kRowsPerInsert);
    TableRowTally rows;
    const auto flush = [&] {
      qint64 stored = 0;
      if (pending.size() == size_t(kRowsPerInsert)) {
        for (const Record& record : pending) bind(many, record);
        stored = runInsert(db, many);
      } else {
        for (const Record& record : pending) {
          bind(one, record);
          stored += runInsert(db, one);
        }
      }
      rows.repeatedKeys += qint64(pending.size()) - stored;
      pending.clear();
    };
    bool isHeader = true;
    size_t headerWidth = 0;
    feeder.forEachRow(
        [&](CSVRow row) {
          if (std::exchange(isHeader, false)) {
            headerWidth = row.size();
            return checkHeader(row, expectedHeader, table, fileName);
          }
          std::optional<Record> record = parseFitting(parse, row, headerWidth);
          if (!record) {
            ++rows.unreadable;
            return;
          }
          ++rows.records;
          pending.push_back(std::move(*record));
          if (pending.size() == size_t(kRowsPerInsert)) flush();
        },
        [&] {
          flush();
          throwIfCancelled(token);
        });
    if (isHeader) throw TableContentError(QStringLiteral("Could not read %1: the file is empty.").arg(fileName));
    for (const Reference& reference : references)
      if (auto text = unmatchedText(db, table, reference)) rows.unmatched.append(*text);
    checkRows(rows, liveRows, table, fileName);
  };
}

// Part images are stored relative to the part-images base.
std::optional<Bytes> storedImage(std::optional<Bytes> url, const QByteArray& partsBaseURL) {
  if (url && url->startsWith(partsBaseURL)) return url->sliced(partsBaseURL.size());
  return url;
}

// Folds every line that the import stores (the same parser, the same rows skipped) into
// lines.
std::function<void(CSVRow)> inventoryLineFolder(const QByteArray& partsBaseURL,
                                                CatalogQueryTables::StreamedInventoryLines& lines) {
  return [partsBaseURL, &lines, headerWidth = std::optional<size_t>()](CSVRow row) mutable {
    if (!headerWidth) {
      headerWidth = row.size();
      return;
    }
    if (const auto r = parseFitting(&parseInventoryPartAs<Bytes>, row, *headerWidth))
      lines.addLine(r->inventoryID, r->partNum, r->colorID, r->quantity, r->isSpare,
                    storedImage(r->imgURL, partsBaseURL));
  };
}

// The loader of each table, in the order of tables().
std::array<TableLoader, 12> tableLoaders(const QByteArray& partsBaseURL) {
  return {{
      loader("themes", {"id", "name", "parent_id"}, &parseThemeAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.id, r.name, r.parentID); }, {},
             {{"parent_id", "themes", "id", "a missing parent theme"}}),
      loader("colors", {"id", "name", "rgb", "is_trans"}, &parseColorAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.id, r.name, r.rgb, r.isTransparent); }),
      loader("part_categories", {"id", "name"}, &parsePartCategoryAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.id, r.name); }),
      loader("parts", {"part_num", "name", "part_cat_id", "part_material"}, &parsePartAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.partNum, r.name, r.partCatID, r.partMaterial); }, {},
             {{"part_cat_id", "part_categories", "id", "a missing part category"}}),
      loader("part_relationships", {"rel_type", "child_part_num", "parent_part_num"}, &parsePartRelationshipAs<Bytes>,
             [](auto& s, const auto& r) {
               const QLatin1StringView code = partRelationCode(r.relType);
               bindAll(s, Bytes(code.data(), code.size()), r.childPartNum, r.parentPartNum);
             }),
      loader("elements", {"element_id", "part_num", "color_id", "design_id"}, &parseElementAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.elementID, r.partNum, r.colorID, r.designID); },
             {"element_id", "part_num", "color_id"}),
      loader("minifigs", {"fig_num", "name", "num_parts", "img_url"}, &parseMinifigAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.figNum, r.name, r.numParts, r.imgURL); }),
      loader("sets", {"set_num", "name", "year", "theme_id", "num_parts", "img_url"}, &parseSetAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.setNum, r.name, r.year, r.themeID, r.numParts, r.imgURL); }, {},
             {{"theme_id", "themes", "id", "a missing theme"}}),
      loader("inventories", {"id", "version", "set_num"}, &parseInventoryAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.id, r.version, r.setNum); }),
      loader("inventory_parts", {"inventory_id", "part_num", "color_id", "quantity", "is_spare", "img_url"},
             &parseInventoryPartAs<Bytes>,
             [partsBaseURL](auto& s, const auto& r) {
               bindAll(s, r.inventoryID, r.partNum, r.colorID, r.quantity, r.isSpare,
                       storedImage(r.imgURL, partsBaseURL));
             }),
      loader("inventory_sets", {"inventory_id", "set_num", "quantity"}, &parseInventorySetAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.inventoryID, r.setNum, r.quantity); }),
      loader("inventory_minifigs", {"inventory_id", "fig_num", "quantity"}, &parseInventoryMinifigAs<Bytes>,
             [](auto& s, const auto& r) { bindAll(s, r.inventoryID, r.figNum, r.quantity); }),
  }};
}

// SQLite calls this every thousand steps of any statement, so a cancellation ends even the
// longest one (an index over every inventory row, the VACUUM) within a moment.
constexpr int kStepsBetweenCancellationChecks = 1000;

int interruptWhenCancelled(void* token) { return static_cast<const CancellationToken*>(token)->isCancelled() ? 1 : 0; }

void removeOldFile(const QString& path) {
  // A stale journal beside a new file could be replayed into it.
  for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
    QFile::remove(path + suffix);
}

// Streams one table file into its table inside one transaction. The file is read and split
// on a helper thread while this thread inserts.
void importTable(SQLiteConnection& db, const QString& path, const TableLoader& load, std::optional<qint64> liveRows,
                 const CancellationToken& token) {
  QFile file(path);
  const QString fileName = QFileInfo(path).fileName();
  if (!file.open(QIODevice::ReadOnly))
    throw FileSystemError(QStringLiteral("Could not read %1: %2").arg(fileName, file.errorString()));
  db.execute(QStringLiteral("BEGIN TRANSACTION"));
  CSVRowFeeder feeder(file, fileName);
  load(db, feeder, fileName, liveRows, token);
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

RowCounts rowCounts(const QString& catalogPath) {
  if (!QFileInfo::exists(catalogPath)) return {};
  RowCounts counts;
  try {
    SQLiteConnection db(catalogPath, SQLiteConnection::OpenMode::readOnly);
    for (const TableEntry& table : tables()) {
      // The names are the builder's own, never read from outside.
      const auto count = db.queryOne(QStringLiteral("SELECT COUNT(*) FROM ") + table.tableName, {},
                                     [](SQLiteStatement& row) { return row.integer(0); });
      if (count) counts.insert(table.tableName, *count);
    }
  } catch (const SQLiteConnection::SQLiteError& error) {
    qCWarning(buildLog(), "The rows of the catalog in use could not be counted: %s", qUtf8Printable(error.message()));
    return {};
  }
  return counts;
}

void build(const QString& csvDirectory, const QString& outputPath, const Progress& progress,
           const CancellationToken& token, const RowCounts& liveRows) try {
  const auto report = [&](const BuildPhase& phase) {
    if (progress) progress(phase);
  };
  QElapsedTimer clock;
  clock.start();
  removeOldFile(outputPath);

  SQLiteConnection db(outputPath, SQLiteConnection::OpenMode::create);
  sqlite3_progress_handler(db.handle(), kStepsBetweenCancellationChecks, interruptWhenCancelled,
                           const_cast<CancellationToken*>(&token));
  db.execute(QStringLiteral("PRAGMA journal_mode=OFF"));
  db.execute(QStringLiteral("PRAGMA synchronous=OFF"));
  // Measured on the full catalog: a large page cache and in-memory temporary storage make
  // appends, index sorting and VACUUM markedly slower and VACUUM hold the whole file in
  // memory; a small cache over 16 KiB pages with temporary files is fastest and stays small.
  db.execute(QStringLiteral("PRAGMA page_size=16384"));
  db.execute(QStringLiteral("PRAGMA cache_size=-2000"));
  db.execute(QStringLiteral("PRAGMA temp_store=FILE"));
  db.execute(RebrickableSchema::kTablesScript);

  const QByteArray partsBaseURL = RebrickableCDN::partsBaseURL().toUtf8();
  const auto loaders = tableLoaders(partsBaseURL);
  // What the query tables hold is folded from the inventory lines on a thread of its own,
  // which reads the table beside its import and the indexes that follow.
  CatalogQueryTables::StreamedInventoryLines streamed;
  std::optional<ConcurrentTableScan> folding;
  double done = 0;
  for (size_t i = 0; i < tables().size(); ++i) {
    const TableEntry& table = tables()[i];
    throwIfCancelled(token);
    report(BuildPhase::importing(table.tableName, done / kTotalWeight));
    const QString path = QDir(csvDirectory).filePath(table.fileName + QStringLiteral(".csv"));
    if (table.tableName == QLatin1String("inventory_parts")) {
      streamed.readInventories(db);
      folding.emplace(path, inventoryLineFolder(partsBaseURL, streamed), token);
    }
    const auto live = liveRows.constFind(table.tableName);
    importTable(db, path, loaders[i], live != liveRows.constEnd() && *live > 0 ? std::optional(*live) : std::nullopt,
                token);
    done += table.weight;
  }
  report(BuildPhase::importing(QString(), 1.0));
  throwIfCancelled(token);

  report(BuildPhase::creatingIndexes());
  db.execute(RebrickableSchema::kIndexesScript);
  db.execute(RebrickableSchema::kSetsFullTextScript);
  db.execute(RebrickableSchema::kPartsFullTextScript);
  db.execute(RebrickableSchema::kMinifigsFullTextScript);
  Q_ASSERT(folding);
  folding->wait();
  CatalogQueryTables::create(db, &streamed, token);
  db.execute(RebrickableSchema::versionStatement());

  throwIfCancelled(token);
  report(BuildPhase::vacuuming());
  db.execute(QStringLiteral("VACUUM"));

  const double duration = double(clock.nsecsElapsed()) / 1e9;
  report(BuildPhase::complete(QFileInfo(outputPath).size(), duration));
  db.close();
} catch (const SQLiteConnection::SQLiteError&) {
  // A statement interrupted by the cancellation fails like any other; tell the two apart.
  throwIfCancelled(token);
  throw;
}

}  // namespace pellworth::RebrickableDatabaseBuilder
