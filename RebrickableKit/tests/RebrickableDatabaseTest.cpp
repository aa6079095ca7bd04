/*
 * Checks catalog lookups and searches against a small SQLite database built once from fixture CSV
 * files. Suite setup writes that file, then the fixture object made for a test opens its own
 * connection to it, so the queries share data but not a connection. The tests outside the fixture
 * cover match-text building, a database without full-text tables and absent files.
 */
#include "CatalogFixtures.h"
#include "RebrickableDatabase.h"
#include "RebrickableDatabaseBuilder.h"
#include "RebrickableSchema.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

class RebrickableDatabaseTest : public ::testing::Test {
 protected:
  // GoogleTest runs this before it constructs the first fixture object. db_ depends on that order,
  // because its initializer dereferences folder.
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    RebrickableDatabaseBuilder::build(test::fixtureCatalogDir(), folder->filePath("catalog.sqlite"));
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }

  static QTemporaryDir* folder;
  RebrickableDatabase db_{folder->filePath("catalog.sqlite")};
};

QTemporaryDir* RebrickableDatabaseTest::folder = nullptr;

// QVariant turns numeric and text identities alike into strings, so color -1 compares as "-1". The
// lists keep query order, so comparing them checks sorting too.
template <class Record>
QStringList keys(const QList<Record>& records) {
  QStringList out;
  for (const Record& r : records) out.append(QVariant(r.identity()).toString());
  return out;
}

TEST(RebrickableDatabaseMatchText, QuotesTokensAndMakesShortOnesPrefixes) {
  // Tokens are split at spaces and punctuation, quoted, and joined with AND. Those of up to three
  // characters get a prefix star: "tie" does, "star" does not, and "Café" counts as four
  // characters despite its five UTF-8 bytes.
  const std::pair<QString, QString> cases[] = {
      {"brick 2x4", R"("brick" AND "2x4"*)"},
      {"  ", ""},
      {"", ""},
      {"\"*(){}:^~", ""},
      {"star-wars  ucs", R"("star" AND "wars" AND "ucs"*)"},
      {"(tie) fighter:", R"("tie"* AND "fighter")"},
      {"Café", R"("Café")"},
      {"a\tb\nc", R"("a"* AND "b"* AND "c"*)"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(RebrickableDatabase::ftsMatchText(text), expected) << text.toStdString();
}

TEST_F(RebrickableDatabaseTest, SetQueries) {
  EXPECT_EQ(db_.set("001-1"),
            (RebrickableSet{"001-1", "Gears", 1965, 1, 43, "https://cdn.rebrickable.com/media/sets/001-1.jpg"}));
  EXPECT_EQ(db_.set("nope-1"), std::nullopt);
  EXPECT_EQ(keys(db_.searchSets("e", 10)), (QStringList{"10001-1", "001-1"}));
  // The limit cuts the sorted result, so 1 keeps the first entry of the list above.
  EXPECT_EQ(keys(db_.searchSets("e", 1)), QStringList{"10001-1"});
  EXPECT_EQ(keys(db_.setsForTheme(4)), QStringList{"10001-1"});
  EXPECT_EQ(keys(db_.setsForYear(1965)), QStringList{"001-1"});
  EXPECT_EQ(db_.setCount(), 2);
  EXPECT_EQ(db_.allSetYears(), (QList<qint64>{2007, 1965}));
}

TEST_F(RebrickableDatabaseTest, PartColourCategoryAndMinifigQueries) {
  EXPECT_EQ(db_.part("3002")->name, "Brick 2 x 3, with \"quotes\"");
  EXPECT_EQ(db_.partCount(), 3);
  EXPECT_EQ(keys(db_.searchParts("bri", 10)), (QStringList{"3001", "3002"}));
  EXPECT_EQ(keys(db_.searchParts("torso CAFE", 10)), QStringList{"973c26h01pr0391"});
  // The match text is "2x4"*, while a name such as "Brick 2 x 3" is indexed as separate tokens,
  // none of which starts with 2x4.
  EXPECT_EQ(db_.searchParts("2x4", 10).size(), 0);
  EXPECT_EQ(db_.searchParts("", 2).size(), 2);  // no token: LIKE over every name

  EXPECT_EQ(keys(db_.allColors()), (QStringList{"0", "4", "36", "-1"}));  // "[" sorts after letters
  EXPECT_EQ(db_.color(36), (Color{36, "Trans-Red", "C91A09", true}));
  EXPECT_EQ(db_.partCategory(11), (PartCategory{11, "Bricks"}));
  EXPECT_EQ(db_.minifig("fig-000002"), (Minifig{"fig-000002", "Captain \"Red\" Beard", 5, std::nullopt}));
  EXPECT_EQ(keys(db_.searchMinifigs("red beard", 5)), QStringList{"fig-000002"});
}

TEST_F(RebrickableDatabaseTest, ThemePathsWalkToTheRootAndStopOnCycles) {
  EXPECT_EQ(db_.allThemes().first().name, "Arctic Technic");
  EXPECT_EQ(db_.theme(7), (Theme{7, "Odd Parent", std::nullopt}));
  EXPECT_EQ(db_.themePath(1), "Technic");
  EXPECT_EQ(db_.themePath(4), "Star Wars, Episode \"IV\" > Ultimate Collector Series");
  EXPECT_EQ(db_.themePath(404), "");
  // Theme 5 is Loop A, its parent is Loop B, and that one's parent is 5 again. The walk ends
  // there, and names are joined from the farthest ancestor down.
  EXPECT_EQ(db_.themePath(5), "Loop B > Loop A");
}

TEST_F(RebrickableDatabaseTest, InventoryQueriesReadTheNewestVersion) {
  // Inventory 3 is version 2 of this set. The rows below carry id 3, so contents of an older
  // version must not be mixed in.
  EXPECT_EQ(db_.latestInventory("10001-1"), (Inventory{3, 2, "10001-1"}));
  EXPECT_EQ(db_.partsForSet("10001-1"),
            (QList<InventoryPart>{{3, "3001", 0, 1, true, std::nullopt}, {3, "3002", 0, 3, true, std::nullopt}}));
  EXPECT_EQ(db_.minifigsForSet("10001-1"), (QList<InventoryMinifig>{{3, "fig-000001", 1}, {3, "fig-000002", 2}}));
  EXPECT_EQ(db_.subSetsForSet("10001-1"), (QList<InventorySet>{{3, "001-1", 2}}));
  EXPECT_TRUE(db_.partsForSet("nope-1").isEmpty());
}

TEST_F(RebrickableDatabaseTest, RelationshipsAndElementsOfAPart) {
  using Type = PartRelationship::RelationType;
  const QList<PartRelationship> found = db_.relationships("3001");
  // The part is found on either side of a relationship. Comparing as sets leaves row order out of
  // the check.
  EXPECT_EQ(QSet<PartRelationship>(found.begin(), found.end()),
            (QSet<PartRelationship>{
                {Type::print, "3001pr0001", "3001"}, {Type::subPart, "3001", "3002"}, {Type::mold, "3002", "3001"}}));
  EXPECT_EQ(keys(db_.elements("3001")), (QStringList{"300121", "300126"}));
  EXPECT_EQ(db_.elements("973c26h01pr0391").first().designID, std::nullopt);
}

TEST(RebrickableDatabaseOpen, SearchFallsBackToLikeWithoutFullTextTables) {
  QTemporaryDir folder;
  const QString path = folder.filePath("plain.sqlite");
  {
    // The inner scope ends the writing connection before the database under test opens the file.
    SQLiteConnection db(path, SQLiteConnection::OpenMode::create);
    db.execute(RebrickableSchema::kTablesScript);
    db.execute(
        "INSERT INTO parts VALUES ('3001', 'Brick 2 x 4', 11, 'Plastic'), ('3002', 'Plate', 14, 'Plastic');"
        "INSERT INTO part_relationships VALUES ('Z', 'x', '3001');");
  }
  RebrickableDatabase db(path);
  EXPECT_EQ(keys(db.searchParts("brick", 10)), QStringList{"3001"});
  // LIKE matches a raw substring, so "2 x" is found inside "Brick 2 x 4" without being split into
  // tokens.
  EXPECT_EQ(keys(db.searchParts("2 x", 10)), QStringList{"3001"});
  EXPECT_EQ(db.relationships("3001").first().relType, PartRelationship::RelationType::alternate);
}

TEST(RebrickableDatabaseOpen, MissingFilesAreReported) {
  QTemporaryDir folder;
  EXPECT_THROW(RebrickableDatabase(folder.filePath("absent.sqlite")), SQLiteConnection::SQLiteError);
  // The bundled path lies outside the temporary folder, so this half runs only where no bundled
  // database exists.
  if (!QFile::exists(RebrickableDatabase::bundledPath())) {
    try {
      RebrickableDatabase::bundled();
      FAIL() << "no error";
    } catch (const RebrickableDatabase::DatabaseError& error) {
      EXPECT_EQ(error.kind(), RebrickableDatabase::DatabaseError::Kind::notFound);
      EXPECT_EQ(error.description(),
                "Bundled rebrickable.sqlite not found. Run `rebrickable-fetch` then `rebrickable-build-db` first.");
    }
  }
}

}  // namespace
