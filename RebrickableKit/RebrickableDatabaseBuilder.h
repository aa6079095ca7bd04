#pragma once

#include "CancellationToken.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>

// Builds a complete catalog database file from the twelve decompressed tables in one
// folder: tables, rows, indexes, full-text tables, schema version, then VACUUM. One long
// blocking call for a worker thread; progress is reported on the calling thread.
namespace pellworth::RebrickableDatabaseBuilder {

struct BuildPhase {
  enum class Kind { importing, creatingIndexes, vacuuming, complete };

  Kind kind = Kind::importing;
  QString tableName;      // importing: the table about to be read; empty once all are in
  double progress = 0.0;  // importing: share of the import work already done, 0…1
  qint64 fileSize = 0;    // complete: bytes
  double duration = 0.0;  // complete: seconds

  static BuildPhase importing(const QString& tableName, double progress) {
    return {Kind::importing, tableName, progress, 0, 0.0};
  }
  static BuildPhase creatingIndexes() { return {Kind::creatingIndexes, {}, 0.0, 0, 0.0}; }
  static BuildPhase vacuuming() { return {Kind::vacuuming, {}, 0.0, 0, 0.0}; }
  static BuildPhase complete(qint64 fileSize, double duration) { return {Kind::complete, {}, 0.0, fileSize, duration}; }
  friend bool operator==(const BuildPhase&, const BuildPhase&) = default;
};

struct TableEntry {
  QString tableName;
  QString fileName;  // read as fileName + ".csv"
  double weight;     // share of the import progress
};

// The twelve tables in import order; their weights add up to kTotalWeight.
const std::array<TableEntry, 12>& tables();
inline constexpr double kTotalWeight = 1'128'000;

using Progress = std::function<void(const BuildPhase&)>;

// Rows of each table by table name.
using RowCounts = QHash<QString, qint64>;

// A catalog only grows between releases (the sets of one year are about a twentieth of all
// sets), so a table with less than nine tenths of the rows the replaced catalog holds is cut
// short or damaged, not a new release.
inline constexpr qint64 kLiveRowsShareNeeded = 90;  // percent
// The published tables hold no row their parsers turn away; a few odd rows are skipped, but
// more than one in a hundred (and more than ten) means the file is not laid out as they read it.
inline constexpr qint64 kUnreadableRowsShareAllowed = 1;  // percent
inline constexpr qint64 kUnreadableRowsAlwaysAllowed = 10;

// The rows of each table in the catalog file at path: none when there is no such file, or
// when it cannot be read (a damaged catalog must not keep a new one from replacing it).
RowCounts rowCounts(const QString& catalogPath);

// Replaces any file at outputPath with the new catalog. Reports twelve importing phases,
// importing("", 1.0), creatingIndexes, vacuuming and complete; logs each table's rows and the
// rows it skipped with the reasons: unreadable, or a key an earlier row had (the first row of a
// key stays). Throws the SQLite error of a failed statement, FileSystemError
// for a missing or unreadable table, EmptyTableError for a table that stores no row,
// TableContentError for a table whose first line is not its header,
// that has a row longer than CSVRowFeeder::kMaxRowBytes, more unreadable rows than allowed
// above (rows that give no record, or that have more fields than the header), or fewer rows
// than needed above of those liveRows gives for it; or CancelledError when token is cancelled
// (looked at before each table, after each batch of a table's rows, and by SQLite while a
// statement runs). A failed build leaves its partial file for the caller to delete.
void build(const QString& csvDirectory, const QString& outputPath, const Progress& progress = {},
           const CancellationToken& token = {}, const RowCounts& liveRows = {});

}  // namespace pellworth::RebrickableDatabaseBuilder
