/*
 * Runs the schema scripts against in-memory SQLite databases and checks what they leave behind:
 * the objects listed in sqlite_master, the user_version and what full-text queries match. The
 * fixture applies the scripts in order for the structural check, while the full-text test builds
 * its own database so that rows exist before the index script runs.
 */
#include "RebrickableSchema.h"
#include "SQLite/SQLiteConnection.h"

#include <QRegularExpression>
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

// In a fresh database rowid order is creation order. The pattern needs a character after fts, so
// it hides helper tables such as sets_fts_data and keeps sets_fts itself.
QStringList names(SQLiteConnection& db, const QString& type) {
  return db.query(
      "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE '%fts_%' ORDER BY rowid",
      [&](SQLiteStatement& s) { s.bind(type); }, [](SQLiteStatement& s) { return s.string(0); });
}

class RebrickableSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.execute(RebrickableSchema::kTablesScript);
    db_.execute(RebrickableSchema::kIndexesScript);
    db_.execute(RebrickableSchema::kSetsFullTextScript);
    db_.execute(RebrickableSchema::kPartsFullTextScript);
    db_.execute(RebrickableSchema::kMinifigsFullTextScript);
    db_.execute(RebrickableSchema::versionStatement());
  }
  SQLiteConnection db_{QStringLiteral(":memory:"), SQLiteConnection::OpenMode::create};
};

TEST_F(RebrickableSchemaTest, CreatesTheTwelveTablesSeventeenIndexesAndThreeFullTextTables) {
  EXPECT_EQ(names(db_, "table"),
            (QStringList{"themes", "colors", "part_categories", "parts", "part_relationships", "elements", "minifigs",
                         "sets", "inventories", "inventory_parts", "inventory_sets", "inventory_minifigs", "sets_fts",
                         "parts_fts", "minifigs_fts"}));
  // SQLite may add indexes of its own for keys, named sqlite_autoindex_ and so on; only the named
  // ones are counted.
  const QStringList indexes = names(db_, "index").filter(QRegularExpression("^idx_"));
  EXPECT_EQ(indexes.size(), 17);
  EXPECT_EQ(indexes.first(), "idx_sets_theme");
  EXPECT_EQ(indexes.last(), "idx_minifigs_name");
  EXPECT_EQ(db_.queryOne("PRAGMA user_version", {}, [](SQLiteStatement& s) { return s.integer(0); }), 4);
}

TEST(RebrickableSchema, FullTextMatchesGiveBaseTableRowidsWithoutCaseOrAccents) {
  SQLiteConnection db(QStringLiteral(":memory:"), SQLiteConnection::OpenMode::create);
  db.execute(RebrickableSchema::kTablesScript);
  db.execute(
      "INSERT INTO sets VALUES ('10001-1', 'Café Corner', 2007, 1, 2056, NULL);"
      "INSERT INTO sets VALUES ('10002-1', 'Fire Station', 2008, 1, 900, NULL);");
  // The rows are already in sets, so the script itself has to bring them into sets_fts.
  db.execute(RebrickableSchema::kSetsFullTextScript);
  const auto match = [&](const QString& text) {
    return db.query(
        "SELECT s.set_num FROM sets_fts f JOIN sets s ON s.rowid = f.rowid WHERE sets_fts MATCH ?",
        [&](SQLiteStatement& s) { s.bind(text); }, [](SQLiteStatement& s) { return s.string(0); });
  };
  EXPECT_EQ(match("cafe"), QStringList{"10001-1"});
  EXPECT_EQ(match("STATION"), QStringList{"10002-1"});
  // Limits the prefix 10002 to the set_num column, so the suffix of 10002-1 need not be given.
  EXPECT_EQ(match("set_num:\"10002\"*"), QStringList{"10002-1"});
}

}  // namespace
