#pragma once

#include "CancellationToken.h"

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

// Replaces any file at outputPath with the new catalog. Reports twelve importing phases,
// importing("", 1.0), creatingIndexes, vacuuming and complete. Throws the SQLite error of a
// failed statement (a rejected duplicate key is skipped, any other failed insert ends the
// build), FileSystemError for a missing or unreadable table, TableContentError for a table
// that gives no row, whose first line is not its header or that has a row longer than
// CSVRowFeeder::kMaxRowBytes, or CancelledError when token is cancelled (looked at before
// each table, after each batch of a table's rows, and by SQLite while a statement runs). A
// failed build leaves its partial file for the caller to delete.
void build(const QString& csvDirectory, const QString& outputPath, const Progress& progress = {},
           const CancellationToken& token = {});

}  // namespace pellworth::RebrickableDatabaseBuilder
