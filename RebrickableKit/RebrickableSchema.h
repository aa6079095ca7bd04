#pragma once

#include <QString>

namespace pellworth::RebrickableSchema {

// The catalog database's format, stated once for the builder and every reader.
inline constexpr int kVersion = 4;  // PRAGMA user_version

// The twelve CREATE TABLE statements.
extern const QString kTablesScript;
// The seventeen CREATE INDEX statements, run after all rows are in.
extern const QString kIndexesScript;
// Each creates one external-content FTS5 table and fills it from its base table.
extern const QString kSetsFullTextScript;
extern const QString kPartsFullTextScript;
extern const QString kMinifigsFullTextScript;

// "PRAGMA user_version = 4"
QString versionStatement();

}  // namespace pellworth::RebrickableSchema
