/*
 * Runs the whole path from download to query on a full-size catalog. A loopback server offers the
 * dump folder, the downloader fetches its tables into a temporary folder, the builder turns them
 * into one SQLite file, and the result is checked first with plain SQL and then through the
 * reading class. Each stage needs the output of the one before it.
 */
#include "LoopbackServer.h"
#include "RebrickableDatabase.h"
#include "RebrickableDatabaseBuilder.h"
#include "RebrickableDownloader.h"
#include "RebrickableKitSettingsKeys.h"
#include "SQLite/SQLiteConnection.h"
#include "TestPaths.h"
#include "UserDefaults.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace pellworth;

namespace {

// The real dump (public tables of February 2026 with a synthetic inventory_parts), served
// the way the catalog service serves it: every row must arrive, parse and be stored.
// It builds a full-size catalog, so it runs only when asked for (PELLWORTH_REAL_CATALOG=1).
TEST(RealCatalog, DownloadsAndBuildsWithoutLosingARow) {
  if (qEnvironmentVariableIntValue("PELLWORTH_REAL_CATALOG") != 1)
    GTEST_SKIP() << "full-size catalog test; set PELLWORTH_REAL_CATALOG=1 to run it";
  const QString dump = QStringLiteral(PELLWORTH_SHARED_DIR "/catalog/rebrickable-2026-02");
  // A machine without the dump skips the test instead of failing it.
  if (!QDir(dump).exists()) GTEST_SKIP() << "no shared catalog at " << dump.toStdString();

  test::LoopbackServer loopback;
  ASSERT_TRUE(loopback.server().set_mount_point("/media/downloads", dump.toStdString()));
  // The downloader is pointed at the loopback server through a shared setting, not an argument, so
  // this must come before downloadAll(). It is removed afterwards so that later code does not look
  // for a server that is gone.
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, loopback.baseUrl());
  QTemporaryDir work;
  const QString tables = work.filePath("RebrickableCSV");
  RebrickableDownloader(tables).downloadAll();
  UserDefaults::standard().remove(RebrickableKitSettingsKeys::kCatalogOrigin);

  const QString catalog = work.filePath("rebrickable.sqlite");
  RebrickableDatabaseBuilder::build(tables, catalog);

  // Exact row counts, so a single lost or doubled row fails the table it belongs to.
  const std::pair<const char*, qint64> counts[] = {
      {"themes", 489},
      {"colors", 275},
      {"part_categories", 76},
      {"parts", 60958},
      {"part_relationships", 35577},
      {"elements", 108920},
      {"minifigs", 16586},
      {"sets", 26221},
      {"inventories", 44713},
      {"inventory_parts", 1417737},
      {"inventory_sets", 4936},
      {"inventory_minifigs", 24894},
  };
  SQLiteConnection db(catalog, SQLiteConnection::OpenMode::readOnly);
  for (const auto& [table, expected] : counts) {
    // SQLite cannot bind a table name as a parameter, so the name is put into the text; it comes
    // from the fixed list above.
    EXPECT_EQ(db.queryOne(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {},
                          [](SQLiteStatement& s) { return s.integer(0); }),
              expected)
        << table;
  }
  // The extra columns of colors are ignored, quoted names keep their commas.
  EXPECT_EQ(db.queryOne("SELECT name FROM parts WHERE part_num = '003383'", {},
                        [](SQLiteStatement& s) { return s.string(0); }),
            "Sticker Sheet for Sets 618-1, 628-2");
  // Part images are stored without their common base URL, so no stored value may still start with
  // it.
  EXPECT_EQ(
      db.queryOne("SELECT COUNT(*) FROM inventory_parts WHERE img_url LIKE 'https://cdn.rebrickable.com/media/parts/%'",
                  {}, [](SQLiteStatement& s) { return s.integer(0); }),
      0);

  RebrickableDatabase read(catalog);
  EXPECT_EQ(read.setCount(), 26221);
  EXPECT_EQ(read.set("001-1")->name, "Gears");
  EXPECT_FALSE(read.searchSets("Millennium Falcon", 5).isEmpty());
  // Each theme must yield a path with at least one entry, whatever its parent is.
  for (const Theme& theme : read.allThemes()) EXPECT_FALSE(read.themePath(theme.id).isEmpty());
}

}  // namespace
