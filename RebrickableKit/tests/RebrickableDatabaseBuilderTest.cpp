#include "CSV/CSVRowFeeder.h"
#include "CatalogFixtures.h"
#include "CatalogQueryTables.h"
#include "LogCapture.h"
#include "RebrickableDatabaseBuilder.h"
#include "RebrickableDownloader.h"
#include "SQLite/SQLiteConnection.h"
#include "TableContentError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>

using namespace pellworth;
using namespace pellworth::RebrickableDatabaseBuilder;

namespace {

class RebrickableDatabaseBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { restoreTables(); }

  void restoreTables() {
    for (const QString& name : RebrickableDownloader::allFiles()) {
      QFile::remove(table(name));
      QFile::copy(QDir(test::fixtureCatalogDir()).filePath(name + ".csv"), table(name));
    }
  }

  QString table(const QString& name) const { return QDir(tableDir_.path()).filePath(name + ".csv"); }
  QString outputPath() const { return QDir(out_.path()).filePath("rebrickable.sqlite.building"); }

  std::vector<BuildPhase> buildCatalog(const CancellationToken& token = {}) {
    std::vector<BuildPhase> phases;
    build(
        tableDir_.path(), outputPath(), [&](const BuildPhase& phase) { phases.push_back(phase); }, token);
    return phases;
  }

  QStringList rows(const QString& sql) {
    SQLiteConnection db(outputPath(), SQLiteConnection::OpenMode::readOnly);
    return db.query(sql, {}, [](SQLiteStatement& s) {
      QStringList fields;
      for (int i = 0; i < sqlite3_column_count(s.handle()); ++i) fields.append(s.optionalString(i).value_or("NULL"));
      return fields.join('|');
    });
  }

  QTemporaryDir tableDir_;
  QTemporaryDir out_;
};

TEST_F(RebrickableDatabaseBuilderTest, ReportsSixteenPhasesInOrder) {
  const std::vector<BuildPhase> phases = buildCatalog();
  ASSERT_EQ(phases.size(), 16u);
  double done = 0;
  for (size_t i = 0; i < 12; ++i) {
    const TableEntry& entry = RebrickableDatabaseBuilder::tables()[i];
    EXPECT_EQ(phases[i], BuildPhase::importing(entry.tableName, done / kTotalWeight)) << i;
    done += entry.weight;
  }
  EXPECT_EQ(done, kTotalWeight);
  EXPECT_EQ(phases[0], BuildPhase::importing("themes", 0.0));
  EXPECT_EQ(phases[11].tableName, "inventory_minifigs");
  EXPECT_NEAR(phases[11].progress, 1'088'000.0 / 1'128'000.0, 1e-12);
  EXPECT_EQ(phases[12], BuildPhase::importing("", 1.0));
  EXPECT_EQ(phases[13], BuildPhase::creatingIndexes());
  EXPECT_EQ(phases[14], BuildPhase::vacuuming());
  EXPECT_EQ(phases[15].kind, BuildPhase::Kind::complete);
  EXPECT_EQ(phases[15].fileSize, QFileInfo(outputPath()).size());
  EXPECT_GT(phases[15].duration, 0.0);
}

TEST_F(RebrickableDatabaseBuilderTest, StoresEveryAcceptedRowAndSkipsTheRest) {
  buildCatalog();
  struct Case {
    const char* sql;
    QStringList expected;
  };
  const Case cases[] = {
      // Bad id skipped, first of two equal keys kept, unparsable parent absent.
      {"SELECT id, name, parent_id FROM themes ORDER BY id",
       {"1|Technic|NULL", "2|Arctic Technic|1", "3|Star Wars, Episode \"IV\"|NULL", "4|Ultimate Collector Series|3",
        "5|Loop A|6", "6|Loop B|5", "7|Odd Parent|NULL"}},
      {"SELECT id, name, rgb, is_trans FROM colors ORDER BY id",
       {"-1|[Unknown]|0033B2|0", "0|Black|05131D|0", "4|Red|C91A09|0", "36|Trans-Red|C91A09|1"}},
      {"SELECT * FROM part_categories ORDER BY id", {"1|Baseplates", "11|Bricks"}},
      {"SELECT * FROM parts ORDER BY rowid",
       {"3001|Brick 2 x 4|11|Plastic", "3002|Brick 2 x 3, with \"quotes\"|11|Plastic",
        "973c26h01pr0391|Torso Café|60|Plastic"}},
      {"SELECT * FROM part_relationships ORDER BY rowid", {"P|3001pr0001|3001", "B|3001|3002", "M|3002|3001"}},
      {"SELECT * FROM elements ORDER BY rowid",
       {"300121|3001|4|3001", "4190230|973c26h01pr0391|19|NULL", "300126|3001|0|NULL"}},
      {"SELECT * FROM minifigs ORDER BY rowid",
       {"fig-000001|Toy Store Employee|4|https://cdn.rebrickable.com/media/sets/fig-000001.jpg",
        "fig-000002|Captain \"Red\" Beard|5|NULL"}},
      // Set images stay whole; five columns and a decimal year reject their rows.
      {"SELECT * FROM sets ORDER BY rowid",
       {"001-1|Gears|1965|1|43|https://cdn.rebrickable.com/media/sets/001-1.jpg",
        "10001-1|Café Corner|2007|4|2056|NULL"}},
      {"SELECT * FROM inventories ORDER BY id", {"1|1|001-1", "2|1|10001-1", "3|2|10001-1", "4|1|fig-000001"}},
      // Part images lose the part-images base; other URLs stay whole; keyless duplicates stay.
      {"SELECT * FROM inventory_parts ORDER BY rowid",
       {"1|3001|4|2|0|ldraw/4/3001.png", "1|3001|4|2|0|ldraw/4/3001.png", "3|3002|0|3|1|elements/6510695.jpg",
        "3|3001|0|1|1|NULL", "1|3001|4|1|0|https://elsewhere.example/media/parts/3001.png"}},
      {"SELECT * FROM inventory_sets", {"3|001-1|2"}},
      {"SELECT * FROM inventory_minifigs ORDER BY rowid", {"3|fig-000001|1", "3|fig-000002|2"}},
      {"PRAGMA user_version", {"4"}},
      {"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'", {"17"}},
      {"SELECT s.set_num FROM sets_fts f JOIN sets s ON s.rowid = f.rowid WHERE sets_fts MATCH 'cafe'", {"10001-1"}},
      {"SELECT p.part_num FROM parts_fts f JOIN parts p ON p.rowid = f.rowid WHERE parts_fts MATCH 'brick' "
       "ORDER BY p.part_num",
       {"3001", "3002"}},
      {"SELECT m.fig_num FROM minifigs_fts f JOIN minifigs m ON m.rowid = f.rowid WHERE minifigs_fts MATCH 'beard'",
       {"fig-000002"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(c.sql), c.expected) << c.sql;
}

// Large tables go through several read batches and multi-row inserts; neither may lose,
// reorder or duplicate a row, and the first row of a key must still win.
TEST_F(RebrickableDatabaseBuilderTest, LargeTablesKeepEveryAcceptedRowInFileOrder) {
  QByteArray parts = "part_num,name,part_cat_id,part_material\r\n";
  QStringList expectedParts;
  for (int i = 0; i < 5000; ++i) {
    if (i % 500 == 5) {  // ten unreadable rows, as many as a table may skip
      parts += "bad-" + QByteArray::number(i) + ",Bad,x,Plastic\r\n";
    } else if (i % 7 == 3 && expectedParts.size() > 100) {
      // A key stored earlier, often in an earlier batch.
      parts += expectedParts[expectedParts.size() - 97 + i % 5].toUtf8() + ",Later duplicate,1,Plastic\r\n";
    } else {
      parts += "p" + QByteArray::number(i) + ",Part " + QByteArray::number(i) + ",1,Plastic\r\n";
      expectedParts.append("p" + QString::number(i));
    }
  }
  QByteArray lines = "inventory_id,part_num,color_id,quantity,is_spare,img_url\r\n";
  qint64 quantities = 0;
  const int lineCount = 150'001;
  for (int i = 0; i < lineCount; ++i) {
    lines += QByteArray::number(i) + ",\"3001, \"\"long\"\" name padding the line out\"," + QByteArray::number(i % 90) +
             "," + QByteArray::number(i % 13 + 1) + ",False,\r\n";
    quantities += i % 13 + 1;
  }
  ASSERT_TRUE(test::writeFile(table("parts"), parts));
  ASSERT_TRUE(test::writeFile(table("inventory_parts"), lines));
  buildCatalog();

  const QStringList stored = rows("SELECT part_num FROM parts ORDER BY rowid");
  ASSERT_EQ(stored.size(), expectedParts.size());
  for (qsizetype i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], expectedParts[i]) << "row " << i;
  EXPECT_EQ(rows("SELECT COUNT(*) FROM parts WHERE name = 'Later duplicate'"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*), SUM(quantity), MIN(rowid), MAX(rowid) FROM inventory_parts"),
            QStringList{QStringLiteral("%1|%2|1|%1").arg(lineCount).arg(quantities)});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM inventory_parts WHERE rowid != inventory_id + 1"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT part_num FROM inventory_parts WHERE rowid = 777"),
            QStringList{"3001, \"long\" name padding the line out"});
}

// The builder gathers each part's image while the lines stream in; the rows must be those
// of grouping the stored lines: the earliest stored line with an image, after the base is
// taken off, rejected lines not counted, an image left empty still an image.
TEST_F(RebrickableDatabaseBuilderTest, PartImagesAreThoseOfEachPartsEarliestStoredLineWithOne) {
  ASSERT_TRUE(test::writeFile(table("inventory_parts"),
                              "inventory_id,part_num,color_id,quantity,is_spare,img_url\r\n"
                              "1,A,4,1,False,\r\n"
                              "1,A,4,x,False,https://cdn.rebrickable.com/media/parts/rejected.png\r\n"
                              "2,A,0,1,False,https://cdn.rebrickable.com/media/parts/a2.png\r\n"
                              "3,A,0,1,False,https://cdn.rebrickable.com/media/parts/a3.png\r\n"
                              "1,B,4,1,True,https://elsewhere.example/b.png\r\n"
                              "2,B,4,1,False,https://cdn.rebrickable.com/media/parts/b2.png\r\n"
                              "1,C,4,1,False,\r\n"
                              "9,D,4,1,False,https://cdn.rebrickable.com/media/parts/\r\n"));
  buildCatalog();
  const QStringList images = rows("SELECT part_num, img_url FROM catalog_part_images ORDER BY part_num");
  EXPECT_EQ(images, (QStringList{"A|a2.png", "B|https://elsewhere.example/b.png", "D|"}));
  EXPECT_EQ(images, rows("SELECT part_num, img_url FROM (SELECT part_num, img_url, MIN(rowid) FROM inventory_parts "
                         "WHERE img_url IS NOT NULL GROUP BY part_num) ORDER BY part_num"));
}

// Each colour group's pieces in each set are reckoned from the streamed lines; they must be
// those of the plain statement over the stored tables: spare lines and lines of no stored
// inventory left out, every version of a set summed, the first of two equal inventory ids
// kept, a set of only spares out.
TEST_F(RebrickableDatabaseBuilderTest, ColorGroupSetsAreThoseOfThePlainStatement) {
  ASSERT_TRUE(test::writeFile(table("inventories"),
                              "id,version,set_num\r\n1,1,S1\r\n1,2,DUP\r\n2,2,S1\r\n3,1,S2\r\n4,1,S3\r\n"));
  ASSERT_TRUE(test::writeFile(table("inventory_parts"),
                              "inventory_id,part_num,color_id,quantity,is_spare,img_url\r\n"
                              "1,3001,4,3,False,\r\n"
                              "1,3001,0,17,False,\r\n"
                              "1,3001,4,50,True,\r\n"
                              "2,3002,36,9,False,\r\n"
                              "2,3002,0,1,False,\r\n"
                              "3,3001,4,3,False,\r\n"
                              "3,3001,0,17,False,\r\n"
                              "4,3001,4,5,True,\r\n"
                              "9,3001,4,100,False,\r\n"));
  buildCatalog();
  const QStringList stored =
      rows("SELECT color_group, set_num, quantity, set_quantity FROM catalog_color_group_sets ORDER BY 1, 2");
  EXPECT_TRUE(
      stored.contains(rows("SELECT color_group FROM catalog_color_groups WHERE color_id = 4").value(0) + "|S2|3|20"));
  EXPECT_EQ(stored, rows(R"sql(
      SELECT g.color_group, g.set_num, g.quantity, t.quantity
      FROM (SELECT cg.color_group AS color_group, i.set_num AS set_num, SUM(ip.quantity) AS quantity
            FROM inventory_parts ip
            JOIN inventories i ON ip.inventory_id = i.id
            JOIN catalog_color_groups cg ON cg.color_id = ip.color_id
            WHERE ip.is_spare = 0
            GROUP BY cg.color_group, i.set_num) g
      JOIN (SELECT i.set_num AS set_num, SUM(ip.quantity) AS quantity
            FROM inventory_parts ip JOIN inventories i ON ip.inventory_id = i.id
            WHERE ip.is_spare = 0 GROUP BY i.set_num) t ON t.set_num = g.set_num
      WHERE g.quantity > 0
      ORDER BY 1, 2)sql"));
}

// The part colours and the quantities per set are folded from the streamed lines; they
// must be the rows of the plain statements over the stored tables, the part colours also
// in the order of their grouping: lines of no stored inventory apart, no image before an
// empty one, an image that loses the base equal to one stored without it, part numbers in
// byte order, a part or colour the catalog lacks named NULL, spare lines counted, versions
// of a set summed, the first of two equal inventory ids kept, inventories of no stored set
// left out of the quantities, a rejected line nowhere; enough rows that the tables are
// written in several multi-row inserts and a shorter last one.
TEST_F(RebrickableDatabaseBuilderTest, PartColorsAndSetQuantitiesAreThoseOfThePlainStatements) {
  QByteArray manyParts;
  for (int i = 0; i < 150; ++i)
    manyParts += "2,P" + QByteArray::number(1000 - i) + ",0," + QByteArray::number(i) + ",False,\r\n";
  ASSERT_TRUE(test::writeFile(table("inventories"),
                              "id,version,set_num\r\n"
                              "1,1,001-1\r\n1,2,10001-1\r\n2,1,10001-1\r\n3,2,10001-1\r\n"
                              "4,1,fig-000001\r\n"));
  ASSERT_TRUE(test::writeFile(table("inventory_parts"),
                              "inventory_id,part_num,color_id,quantity,is_spare,img_url\r\n"
                              "1,3001,4,2,False,https://cdn.rebrickable.com/media/parts/r.png\r\n"
                              "1,3001,4,1,True,r.png\r\n"
                              "9,3001,4,7,False,r.png\r\n"
                              "1,3001,4,3,False,\r\n"
                              "1,3001,4,1,False,https://cdn.rebrickable.com/media/parts/\r\n"
                              "2,3001,4,5,False,\r\n"
                              "3,3001,4,6,True,\r\n"
                              "2,3001a,-1,1,False,\r\n"
                              "3,3001a,999,1,False,\r\n"
                              "4,3001a,0,8,False,\r\n"
                              "2,B,0,1,False,\r\n"
                              "2,a,0,1,False,\r\n"
                              "2,\xC3\xA9,0,1,False,\r\n"
                              "2,3002,0,x,False,\r\n" +
                                  manyParts));
  buildCatalog();
  const QStringList partColors = rows("SELECT * FROM catalog_part_colors ORDER BY rowid");
  EXPECT_TRUE(partColors.contains("3001|4|r.png|0|1|Brick 2 x 4|Red")) << partColors.join('\n').toStdString();
  EXPECT_TRUE(partColors.contains("3001a|999|NULL|1|1|NULL|NULL")) << partColors.join('\n').toStdString();
  EXPECT_EQ(partColors, rows(R"sql(
      SELECT g.part_num, g.color_id, g.img_url, g.in_inventory, g.line_count, p.name, c.name
      FROM (SELECT ip.part_num AS part_num, ip.color_id AS color_id, ip.img_url AS img_url,
                   (i.id IS NOT NULL) AS in_inventory, COUNT(*) AS line_count
            FROM inventory_parts ip LEFT JOIN inventories i ON i.id = ip.inventory_id
            GROUP BY ip.part_num, ip.color_id, ip.img_url, (i.id IS NOT NULL)) g
      LEFT JOIN parts p ON p.part_num = g.part_num
      LEFT JOIN colors c ON c.id = g.color_id
      ORDER BY g.part_num, g.color_id, g.img_url, g.in_inventory)sql"));

  const QStringList quantities = rows("SELECT * FROM inventory_part_quantities");
  EXPECT_TRUE(quantities.contains("3001|4|10001-1|11")) << quantities.join('\n').toStdString();
  EXPECT_EQ(quantities, rows(R"sql(
      SELECT ip.part_num, ip.color_id, i.set_num, SUM(ip.quantity)
      FROM inventory_parts ip JOIN inventories i ON ip.inventory_id = i.id
      WHERE i.set_num IN (SELECT set_num FROM sets)
      GROUP BY ip.part_num, ip.color_id, i.set_num
      ORDER BY 1, 2, 3)sql"));
}

TEST_F(RebrickableDatabaseBuilderTest, ABuildReplacesAnOlderCatalog) {
  buildCatalog();
  ASSERT_TRUE(test::writeFile(table("sets"), "set_num,name,year,theme_id,num_parts,img_url\n9-1,New,2026,1,9,\n"));
  ASSERT_TRUE(test::writeFile(outputPath() + "-journal", "stale"));
  buildCatalog();
  EXPECT_EQ(rows("SELECT set_num FROM sets"), QStringList{"9-1"});
  EXPECT_FALSE(QFile::exists(outputPath() + "-journal"));
}

// A table that gives no row, or is not the table it is named for, would build a catalog that
// lacks it: the build fails naming the file, whichever of the twelve it is.
TEST_F(RebrickableDatabaseBuilderTest, EveryTableMustGiveRowsUnderItsOwnHeader) {
  const QByteArray otherHeader = "a,b,c,d,e,f,g\r\n1,2,3,4,5,6,7\r\n";
  for (const TableEntry& entry : RebrickableDatabaseBuilder::tables()) {
    const QString name = entry.tableName;
    const QString fileName = name + ".csv";
    const QByteArray original = test::readFile(table(name));
    const QByteArray header = original.left(original.indexOf('\n') + 1);
    // Rows the table's parser turns away: every column holds letters where it wants a number or a code.
    const QByteArray unusable = header + QByteArray("x,x,x,x,x,x\r\n").repeated(3);
    const struct {
      QByteArray text;
      QString message;
    } cases[] = {
        {"", "Could not read " + fileName + ": the file is empty."},
        {header, "Could not read " + fileName + ": it holds no rows of the " + name + " table."},
        {unusable, "Could not read " + fileName + ": it holds no rows of the " + name + " table."},
        {otherHeader, "Could not read " + fileName + ": its first line is not the header of the " + name + " table."},
        {QByteArray(2 << 20, '\0'), "Could not read " + fileName + ": a row is longer than 1048576 bytes."},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.message.toStdString());
      ASSERT_TRUE(test::writeFile(table(name), c.text));
      try {
        buildCatalog();
        ADD_FAILURE() << "no error";
      } catch (const TableContentError& error) {
        EXPECT_EQ(error.description(), c.message);
      }
    }
    ASSERT_TRUE(test::writeFile(table(name), original));
  }
  EXPECT_EQ(buildCatalog().size(), 16u);
}

// Every table is compared with the same table of the catalog in use, and refused naming it when
// it is far shorter or when more than a few of its rows give no record; without a catalog in use
// (the first build) nothing is compared.
TEST_F(RebrickableDatabaseBuilderTest, EveryTableFarShorterThanTheCatalogInUseOrMostlyUnreadableIsRefused) {
  buildCatalog();
  const RowCounts live = rowCounts(outputPath());
  EXPECT_EQ(live.size(), 12);
  EXPECT_EQ(live.value("sets"), 2);
  EXPECT_EQ(live.value("inventory_parts"), 5);
  for (const TableEntry& entry : RebrickableDatabaseBuilder::tables()) {
    const QString name = entry.tableName;
    const QString fileName = name + ".csv";
    SCOPED_TRACE(fileName.toStdString());
    const QByteArray original = test::readFile(table(name));
    const auto refusal = [&](const RowCounts& liveRows) {
      try {
        build(tableDir_.path(), outputPath(), {}, {}, liveRows);
      } catch (const TableContentError& error) {
        return error.description();
      }
      return QString();
    };
    const QString shorter = refusal({{name, 1000}});
    EXPECT_TRUE(
        shorter.startsWith("Could not read " + fileName + ": it holds far fewer rows of the " + name + " table ("))
        << shorter.toStdString();
    EXPECT_TRUE(shorter.endsWith(") than the catalog in use (1000).")) << shorter.toStdString();

    ASSERT_TRUE(test::writeFile(table(name), original + QByteArray("x,x,x,x,x,x\r\n").repeated(11)));
    const QString unreadable = refusal(live);
    EXPECT_TRUE(unreadable.startsWith("Could not read " + fileName + ": ")) << unreadable.toStdString();
    EXPECT_TRUE(unreadable.endsWith(" rows are not rows of the " + name + " table.")) << unreadable.toStdString();
    ASSERT_TRUE(test::writeFile(table(name), original));
    EXPECT_EQ(refusal(live), QString());
  }
}

// Where the two rules fall, on the sets table: nine tenths of the rows in use are enough; ten
// unreadable rows, or fewer than one in a hundred, are skipped; a row whose fields run past the
// header's (a comma left unquoted) is one of them, and none of its values is stored.
TEST_F(RebrickableDatabaseBuilderTest, TheRowRulesHoldAtTheirBounds) {
  const QByteArray header = "set_num,name,year,theme_id,num_parts,img_url\r\n";
  const auto sets = [](int count) {
    QByteArray rows;
    for (int i = 0; i < count; ++i)
      rows += QByteArray::number(i) + "-1,Set " + QByteArray::number(i) + ",2001,1,1,\r\n";
    return rows;
  };
  const QByteArray shifted = "s-1,Name,2001,1,1,https://example.com/a,b.jpg\r\n";
  const QByteArray unusable = "u-1,Name,1999.5,1,1,\r\n";
  const struct {
    const char* label;
    QByteArray rows;
    RowCounts live;
    QString refusal;
    const char* logged;
  } cases[] = {
      {"nine tenths", sets(900), {{"sets", 1000}}, {}, "Imported sets: 900 rows, 0 skipped"},
      {"less than nine tenths",
       sets(899),
       {{"sets", 1000}},
       "Could not read sets.csv: it holds far fewer rows of the sets table (899) than the catalog in use (1000).",
       "Imported sets: 899 rows, 0 skipped"},
      {"first build", sets(1), {}, {}, "Imported sets: 1 rows, 0 skipped"},
      {"ten unreadable", sets(100) + unusable.repeated(9) + shifted, {}, {}, "Imported sets: 100 rows, 10 skipped"},
      {"eleven unreadable",
       sets(1000) + unusable.repeated(10) + shifted,
       {},
       "Could not read sets.csv: 11 of its 1011 rows are not rows of the sets table.",
       "Imported sets: 1000 rows, 11 skipped"},
      {"under one in a hundred",
       sets(2000) + unusable.repeated(19) + shifted,
       {},
       {},
       "Imported sets: 2000 rows, 20 skipped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(test::writeFile(table("sets"), header + c.rows));
    test::LogCapture log;
    QString refusal;
    try {
      build(tableDir_.path(), outputPath(), {}, {}, c.live);
      EXPECT_EQ(rows("SELECT COUNT(*) FROM sets WHERE set_num IN ('s-1', 'u-1')"), QStringList{"0"});
    } catch (const TableContentError& error) {
      refusal = error.description();
    }
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(log.count(c.logged), 1) << log.text().toStdString();
  }
}

// A row whose key an earlier row had is not stored: the log counts it as skipped with its reason
// beside the unreadable ones, and the rows count only what is stored.
TEST_F(RebrickableDatabaseBuilderTest, SkippedRowsAreCountedWithTheirReasonInTheLog) {
  const QByteArray header = "set_num,name,year,theme_id,num_parts,img_url\r\n";
  QByteArray sets;
  for (int i = 0; i < 100; ++i) sets += "n" + QByteArray::number(i) + "-1,Set,2001,1,1,\r\n";
  const QByteArray again = "n7-1,Again,2002,1,1,\r\n";
  const struct {
    QByteArray rows;
    const char* logged;
  } cases[] = {
      {sets + again.repeated(20), "Imported sets: 100 rows, 20 skipped (20 repeating a key)"},
      {sets + again.repeated(2) + "u-1,Bad,1999.5,1,1,\r\n",
       "Imported sets: 100 rows, 3 skipped (1 unreadable, 2 repeating a key)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    ASSERT_TRUE(test::writeFile(table("sets"), header + c.rows));
    test::LogCapture log;
    build(tableDir_.path(), outputPath(), {}, {}, {{"sets", 100}});
    EXPECT_EQ(log.count(c.logged), 1) << log.text().toStdString();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM sets WHERE name IN ('Again', 'Bad')"), QStringList{"0"});
  }
  // Repeated keys make up no rows: a table of 100 sets repeated is as short as 100 sets.
  ASSERT_TRUE(test::writeFile(table("sets"), header + sets + QByteArray(sets).replace(",Set,", ",Copy,")));
  try {
    build(tableDir_.path(), outputPath(), {}, {}, {{"sets", 200}});
    ADD_FAILURE() << "no error";
  } catch (const TableContentError& error) {
    EXPECT_EQ(
        error.description(),
        "Could not read sets.csv: it holds far fewer rows of the sets table (100) than the catalog in use (200).");
  }
}

// The catalog keeps relations by value: a row naming a theme, parent or category the download
// lacks is stored, and the log says how many do, so none is taken in without a word.
TEST_F(RebrickableDatabaseBuilderTest, RowsNamingAMissingRowAreKeptAndCountedInTheLog) {
  const struct {
    const char* table;
    QByteArray text;
    const char* logged;
    const char* kept;
  } cases[] = {
      {"sets",
       "set_num,name,year,theme_id,num_parts,img_url\r\n1-1,Known,2001,1,1,\r\n2-1,Lost,2001,999,1,\r\n"
       "3-1,Lost,2002,998,1,\r\n",
       "Imported sets: 3 rows, 0 skipped; 2 name a missing theme", "SELECT COUNT(*) FROM sets WHERE name = 'Lost'"},
      {"themes", "id,name,parent_id\r\n1,Technic,\r\n2,Orphan,77\r\n3,Later Child,4\r\n4,Later Parent,\r\n",
       "Imported themes: 4 rows, 0 skipped; 1 names a missing parent theme",
       "SELECT COUNT(*) FROM themes WHERE name = 'Orphan'"},
      {"parts", "part_num,name,part_cat_id,part_material\r\n3001,Brick 2 x 4,11,Plastic\r\nx1,Lost,404,Plastic\r\n",
       "Imported parts: 2 rows, 0 skipped; 1 names a missing part category",
       "SELECT COUNT(*) FROM parts WHERE name = 'Lost'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    restoreTables();
    ASSERT_TRUE(test::writeFile(table(c.table), c.text));
    test::LogCapture log;
    build(tableDir_.path(), outputPath(), {}, {});
    EXPECT_EQ(log.count(c.logged), 1) << log.text().toStdString();
    EXPECT_NE(rows(c.kept), QStringList{"0"});
  }
}

// Real rows are short: a row up to the bound is read, one byte more is refused, also in a table
// whose other rows are fine and when the long row is quoted text.
TEST_F(RebrickableDatabaseBuilderTest, ARowLongerThanTheBoundIsRefused) {
  const QByteArray header = "set_num,name,year,theme_id,num_parts,img_url\r\n";
  const QByteArray before = "1-1,Small,2001,1,1,\r\n";
  const QByteArray start = "2-1,\"";
  const QByteArray end = "\",2002,1,1,";
  for (const qsizetype extra : {0, 1}) {
    const QByteArray name(CSVRowFeeder::kMaxRowBytes - start.size() - end.size() + extra, 'n');
    ASSERT_TRUE(test::writeFile(table("sets"), header + before + start + name + end + "\r\n3-1,After,2003,1,1,\r\n"));
    if (extra == 0) {
      buildCatalog();
      EXPECT_EQ(rows("SELECT set_num, length(name) FROM sets ORDER BY set_num"),
                (QStringList{"1-1|5", "2-1|" + QString::number(name.size()), "3-1|5"}));
    } else {
      EXPECT_THROW(buildCatalog(), TableContentError);
    }
  }
}

TEST_F(RebrickableDatabaseBuilderTest, AMissingTableEndsTheBuildAfterItsPhase) {
  QFile::remove(table("minifigs"));
  std::vector<BuildPhase> phases;
  try {
    build(tableDir_.path(), outputPath(), [&](const BuildPhase& phase) { phases.push_back(phase); });
    FAIL() << "no error";
  } catch (const FileSystemError& error) {
    EXPECT_TRUE(error.description().contains("minifigs.csv")) << error.what();
  }
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases.back().tableName, "minifigs");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM elements"), QStringList{"3"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM sets"), QStringList{"0"});
}

TEST_F(RebrickableDatabaseBuilderTest, TextThatIsNotUtf8FailsTheBuild) {
  ASSERT_TRUE(test::writeFile(table("colors"), "id,name,rgb,is_trans\r\n1,Bl\xffue,0055BF,False\r\n"));
  try {
    buildCatalog();
    FAIL() << "no error";
  } catch (const FileSystemError& error) {
    EXPECT_EQ(error.description(), "Could not read colors.csv: the file is not UTF-8 text.");
  }
}

TEST_F(RebrickableDatabaseBuilderTest, CancellationIsSeenBeforeEachTableAndBeforeTheIndexes) {
  struct Case {
    QString cancelAt;  // cancel when this table's import is reported
    QString lastReported;
  };
  for (const Case& c : {Case{"inventory_parts", "inventory_parts"}, Case{"", ""}}) {
    const CancellationToken token = CancellationToken::create();
    std::vector<BuildPhase> phases;
    EXPECT_THROW(build(
                     tableDir_.path(), outputPath(),
                     [&](const BuildPhase& phase) {
                       phases.push_back(phase);
                       if (phase.kind == BuildPhase::Kind::importing && phase.tableName == c.cancelAt) token.cancel();
                     },
                     token),
                 CancelledError);
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.back().kind, BuildPhase::Kind::importing);
    EXPECT_EQ(phases.back().tableName, c.lastReported);
  }
  EXPECT_EQ(rows("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'idx_%'"), QStringList{"0"});
}

// A cancellation reaches the table being read: here a table of rows that give no record (so no
// insert ever runs) with bytes that are not text at its end. Read to its end, it would fail
// on those; cancelled inside it, it stops after its first batch of rows.
TEST_F(RebrickableDatabaseBuilderTest, CancellationIsSeenInsideATable) {
  QByteArray sets = "set_num,name,year,theme_id,num_parts,img_url\r\n";
  for (int i = 0; i < 100'000; ++i) sets += QByteArray::number(i) + "-1,Name,x,1,1,\r\n";
  ASSERT_TRUE(test::writeFile(table("sets"), sets + "\xff\r\n"));
  const CancellationToken token = CancellationToken::create();
  EXPECT_THROW(build(
                   tableDir_.path(), outputPath(),
                   [&](const BuildPhase& phase) {
                     if (phase.tableName == "sets") token.cancel();
                   },
                   token),
               CancelledError);
}

// The long stages run as single statements; a cancellation reaches SQLite while they run
// instead of waiting for the stage to end (and the build then going on to the next one).
TEST_F(RebrickableDatabaseBuilderTest, CancellationInterruptsTheIndexAndVacuumStatements) {
  // Enough rows that indexing and copying them takes many steps of one statement.
  QByteArray big = "inventory_id,part_num,color_id,quantity,is_spare,img_url\r\n";
  for (int i = 0; i < 20000; ++i) big += QByteArray::number(i) + ",part-" + QByteArray::number(i) + ",4,1,False,\r\n";
  ASSERT_TRUE(test::writeFile(table("inventory_parts"), big));
  for (const BuildPhase::Kind stage : {BuildPhase::Kind::creatingIndexes, BuildPhase::Kind::vacuuming}) {
    const CancellationToken token = CancellationToken::create();
    std::vector<BuildPhase::Kind> kinds;
    EXPECT_THROW(build(
                     tableDir_.path(), outputPath(),
                     [&](const BuildPhase& phase) {
                       kinds.push_back(phase.kind);
                       if (phase.kind == stage) token.cancel();
                     },
                     token),
                 CancelledError);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), stage);
  }
}

// The query tables sort the streamed lines in memory, where SQLite cannot interrupt them: a
// cancellation is seen between their steps, and nothing of them is kept.
TEST_F(RebrickableDatabaseBuilderTest, CancellationIsSeenBetweenTheStepsOfTheQueryTables) {
  buildCatalog();
  SQLiteConnection db(outputPath(), SQLiteConnection::OpenMode::readWrite);
  db.execute(QStringLiteral("DROP TABLE catalog_query_tables"));
  CatalogQueryTables::StreamedInventoryLines lines;
  lines.readInventories(db);
  lines.addLine(1, "3001", 4, 2, false, QByteArrayView("https://example.test/3001.png"));
  const CancellationToken token = CancellationToken::create();
  token.cancel();
  EXPECT_THROW(CatalogQueryTables::create(db, &lines, token), CancelledError);
  db.close();
  EXPECT_EQ(rows("SELECT COUNT(*) FROM sqlite_master WHERE name = 'catalog_query_tables'"), QStringList{"0"});
}

// A write failure while inserting (here: the file may not grow) must end the build with
// SQLite's own message rather than drop the rows.
TEST_F(RebrickableDatabaseBuilderTest, AFailedInsertEndsTheBuildWithSQLitesMessage) {
  QByteArray big = "inventory_id,part_num,color_id,quantity,is_spare,img_url\r\n";
  for (int i = 0; i < 60000; ++i)
    big += QByteArray::number(i) + ",part-" + QByteArray::number(i) + ",4,1,False,https://example.test/" +
           QByteArray::number(i) + ".png\r\n";
  ASSERT_TRUE(test::writeFile(table("inventory_parts"), big));

  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = previous;
  limited.rlim_cur = 1024 * 1024;
  setrlimit(RLIMIT_FSIZE, &limited);
  std::optional<SQLiteConnection::SQLiteError> failure;
  try {
    build(tableDir_.path(), outputPath());
  } catch (const SQLiteConnection::SQLiteError& error) {
    failure = error;
  }
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind(), SQLiteConnection::SQLiteError::Kind::executeFailed);
  EXPECT_TRUE(failure->message().contains("full") || failure->message().contains("I/O")) << failure->what();
}

}  // namespace
