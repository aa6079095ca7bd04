/*
 * Copies sets from a fixture catalog file into the app's object store and checks the rows that
 * result. One call to syncSet normalises the number, writes the set with its theme path, and
 * brings in the parts, colours and lines of the newest inventory. The tests change the catalog
 * file or the clock between runs to see what a rerun updates and what it keeps. Log messages are
 * captured where the outcome is not visible in the stored rows.
 */
#include "CatalogSyncTestSupport.h"
#include "Concurrency/ServiceThreads.h"
#include "LogCapture.h"
#include "PoolFutures.h"

using namespace pellworth;
using test::CatalogSyncTest;

namespace {

// Writes each line as part/colour, quantity and an optional mark, such as "3001/4 x1 spare", so
// that one comparison covers the whole set. The lines are sorted as text because a relation
// promises no order; the space in "x1 spare" puts it before "x12".
QStringList setPartLines(const std::shared_ptr<CatalogSet>& set) {
  QStringList lines;
  for (const auto& line : set->catalogSetParts()) {
    lines.append(QStringLiteral("%1/%2 x%3%4")
                     .arg(line->catalogPart()->partNumber().value_or(QString()))
                     .arg(line->catalogColor()->colorID())
                     .arg(line->quantity())
                     .arg(line->isSpare() ? QStringLiteral(" spare") : QString()));
  }
  lines.sort();
  return lines;
}

TEST_F(CatalogSyncTest, SyncSetCopiesTheNormalisedSetWithItsThemes) {
  // The surrounding white space is removed and "-1" is added to a number without a suffix, so this
  // finds 6000-1.
  const ObjectID id = sync_.syncSet(QStringLiteral("  6000 \n"));
  const auto set = object<CatalogSet>(id);
  EXPECT_EQ(set->setNumber(), QStringLiteral("6000-1"));
  EXPECT_EQ(set->name(), QStringLiteral("Police Station"));
  EXPECT_EQ(set->year(), 2015);
  EXPECT_EQ(set->pieceCount(), 100);
  EXPECT_EQ(set->imageURL(), QStringLiteral("http://127.0.0.1:9/img/sets/6000-1.jpg"));
  EXPECT_EQ(set->lastSyncDate(), clock_);
  EXPECT_EQ(set->themeName(), QStringLiteral("Police"));
  EXPECT_EQ(set->themeGroup(), QStringLiteral("Town > Police"));
  // The page looks the returned id up in the view context.
  EXPECT_TRUE(view().existingObject(id));
}

TEST_F(CatalogSyncTest, ThemePathsRunFromTheRootAndStopAtGapsAndCycles) {
  // Theme 555 is in no themes row, which gives a set whose theme id leads nowhere.
  catalogFile_.execute(QStringLiteral("INSERT INTO sets VALUES ('7777-1', 'Themeless', 2000, 555, 1, NULL)"));
  const struct {
    const char* set;
    std::optional<QString> themeName;
    const char* themeGroup;
  } cases[] = {
      {"6001-1", QStringLiteral("Harbor"), "Town > Police > Harbor"},
      {"6004-1", QStringLiteral("Orphan"), "Orphan"},           // parent missing from the catalog
      {"6008-1", QStringLiteral("Loop A"), "Loop B > Loop A"},  // parents form a cycle
      {"7777-1", std::nullopt, ""},                             // theme missing
  };
  for (const auto& c : cases) {
    const auto set = object<CatalogSet>(sync_.syncSet(QLatin1String(c.set)));
    EXPECT_EQ(set->themeName(), c.themeName) << c.set;
    EXPECT_EQ(set->themeGroup(), QLatin1String(c.themeGroup)) << c.set;
  }
}

TEST_F(CatalogSyncTest, ErrorsNameTheNormalisedNumberOrTheMissingCatalog) {
  try {
    // A suffix that is already there is kept: 10179-2 must not fall back to 10179-1, which exists.
    // FAIL ends the test if no error is thrown.
    sync_.syncSet(QStringLiteral("10179-2"));
    FAIL();
  } catch (const CatalogSyncService::SyncError& error) {
    EXPECT_EQ(error.kind(), CatalogSyncService::SyncError::Kind::setNotFound);
    EXPECT_EQ(error.errorDescription(), QStringLiteral("Set 10179-2 not found"));
  }
  // From here on there is no catalog. Syncing a set then throws, while syncing only its parts logs
  // a message and returns.
  catalog_ = nullptr;
  try {
    sync_.syncSet(QStringLiteral("6000-1"));
    FAIL();
  } catch (const CatalogSyncService::SyncError& error) {
    EXPECT_EQ(error.errorDescription(), QStringLiteral("Rebrickable catalog database not available"));
  }
  EXPECT_EQ(count<CatalogSet>(), 0);
  test::LogCapture log;
  sync_.syncParts(QStringLiteral("6000-1"), ObjectID());
  EXPECT_EQ(log.count(QStringLiteral("sync: Catalog unavailable for parts sync of 6000-1")), 1);
}

// Part 3001 in colour 4 gives two rows, 12 regular and 1 spare. The spare mark is therefore part
// of what identifies a line, next to part and colour.
TEST_F(CatalogSyncTest, PartsOfTheNewestInventoryWithSpareLinesKeptApart) {
  test::LogCapture log;
  const auto set = object<CatalogSet>(sync_.syncSet(QStringLiteral("6000-1")));
  EXPECT_EQ(setPartLines(set),
            (QStringList{"3001/4 x1 spare", "3001/4 x12", "3003/14 x2", "3039/1 x6", "sticker1/0 x1"}));
  EXPECT_EQ(log.count(QStringLiteral("sync: Synced 5 parts for 6000-1")), 1);
  const auto red = all<CatalogColor>(QStringLiteral("colorID == %d"), {4});
  ASSERT_EQ(red.size(), 1);
  EXPECT_EQ(red.first()->name(), QStringLiteral("Red"));
  EXPECT_EQ(red.first()->hexCode(), QStringLiteral("C91A09"));
  EXPECT_FALSE(red.first()->isTransparent());
  EXPECT_EQ(all<CatalogPart>(QStringLiteral("partNumber == %@"), {QStringLiteral("3039")}).first()->name(),
            QStringLiteral("Slope 45 2 x 2"));
}

// Catalog inventories list some part and colour twice (a printed and a plain element, say):
// the set holds both quantities, and a rerun gives the same sum, not a larger one.
TEST_F(CatalogSyncTest, APartAndColourListedTwiceAddUp) {
  // Inventory 2 is the newest one of 6000-1 and already lists twelve of this part and colour, so
  // the expected sum is 12 + 3 = 15. The second run must set the sum again, not add to the stored
  // 15.
  catalogFile_.execute(QStringLiteral("INSERT INTO inventory_parts VALUES (2, '3001', 4, 3, 0, NULL)"));
  test::LogCapture log;
  for (int run = 0; run < 2; ++run) {
    const auto set = object<CatalogSet>(sync_.syncSet(QStringLiteral("6000-1")));
    EXPECT_EQ(setPartLines(set),
              (QStringList{"3001/4 x1 spare", "3001/4 x15", "3003/14 x2", "3039/1 x6", "sticker1/0 x1"}));
  }
  EXPECT_EQ(log.count(QStringLiteral("sync: Synced 6 parts for 6000-1")), 2) << "every line read is counted";
}

TEST_F(CatalogSyncTest, MissingPartsAndColoursGetStandInValues) {
  catalogFile_.execute(QStringLiteral("INSERT INTO inventory_parts VALUES (8, '3001', 9999, 1, 0, NULL)"));
  {
    const auto context = persistence_.newBackgroundContext();
    auto known = context->insert<CatalogColor>();
    known->setColorID(9999);
    known->setName(QStringLiteral("Once Known"));
    known->setHexCode(QStringLiteral("ABCDEF"));
    known->setIsTransparent(true);
    // The row has to be saved before the sync, which can then find it by its colour id instead of
    // creating a second one.
    context->save();
  }
  sync_.syncSet(QStringLiteral("6005-1"));
  // A part that the catalog does not describe takes its own number as its name.
  EXPECT_EQ(all<CatalogPart>(QStringLiteral("partNumber == %@"), {QStringLiteral("ghost")}).first()->name(),
            QStringLiteral("ghost"));
  const auto unknown = all<CatalogColor>(QStringLiteral("colorID == %d"), {9999});
  ASSERT_EQ(unknown.size(), 1);
  EXPECT_EQ(unknown.first()->name(), QStringLiteral("Unknown"));
  EXPECT_EQ(unknown.first()->hexCode(), QStringLiteral("000000"));
  EXPECT_FALSE(unknown.first()->isTransparent());
}

TEST_F(CatalogSyncTest, ARerunUpdatesTheRowsAndCreatesNothing) {
  const ObjectID first = sync_.syncSet(QStringLiteral("6000-1"));
  sync_.syncSet(QStringLiteral("6002-1"));  // shares part 3001 and colour 0 with 6000-1
  const int sets = count<CatalogSet>(), parts = count<CatalogPart>(), colors = count<CatalogColor>(),
            lines = count<CatalogSetPart>();

  // Changes the set, its root theme and one quantity in the catalog. The name, the piece count and
  // the quantity must reach the stored rows; the new theme name must not change the stored path.
  catalogFile_.execute(QStringLiteral(
      "UPDATE sets SET name = 'Police HQ', num_parts = 120 WHERE set_num = '6000-1';"
      "UPDATE themes SET name = 'City' WHERE id = 1;"
      "UPDATE inventory_parts SET quantity = 13 WHERE inventory_id = 2 AND part_num = '3001' AND is_spare = 0;"));
  // Moving the clock a day on makes the sync date of the second run differ from that of the first.
  clock_ = clock_.addDays(1);
  EXPECT_EQ(sync_.syncSet(QStringLiteral("6000-1")), first);
  EXPECT_EQ(count<CatalogSet>(), sets);
  EXPECT_EQ(count<CatalogPart>(), parts);
  EXPECT_EQ(count<CatalogColor>(), colors);
  EXPECT_EQ(count<CatalogSetPart>(), lines);

  const auto set = object<CatalogSet>(first);
  EXPECT_EQ(set->name(), QStringLiteral("Police HQ"));
  EXPECT_EQ(set->pieceCount(), 120);
  EXPECT_EQ(set->lastSyncDate(), clock_);
  EXPECT_EQ(set->themeGroup(), QStringLiteral("Town > Police")) << "a stored theme path is kept";
  EXPECT_TRUE(setPartLines(set).contains(QStringLiteral("3001/4 x13")));
}

// An empty inventory is not an error. The set itself is still stored, and the message reports 0
// parts.
TEST_F(CatalogSyncTest, ASetWithoutInventorySavesNoLines) {
  test::LogCapture log;
  const auto set = object<CatalogSet>(sync_.syncSet(QStringLiteral("10179")));
  EXPECT_TRUE(set->catalogSetParts().isEmpty());
  EXPECT_EQ(log.count(QStringLiteral("sync: Synced 0 parts for 10179-1")), 1);
}

TEST_F(CatalogSyncTest, PartsForAnIdThatIsNoSetWriteNothing) {
  const ObjectID set = sync_.syncSet(QStringLiteral("10179-1"));
  // The id keeps the store and the key of the set but names another entity, so only the entity
  // tells that it is no set.
  const ObjectID notASet(set.storeIdentifier(), QStringLiteral("CatalogPart"), set.primaryKey());
  test::LogCapture log;
  sync_.syncParts(QStringLiteral("6000-1"), notASet);
  EXPECT_EQ(count<CatalogSetPart>(), 0);
  // The message counts the lines read from the catalog, not the rows written, so it says 5 even
  // here.
  EXPECT_EQ(log.count(QStringLiteral("sync: Synced 5 parts for 6000-1")), 1);
}

// Several pages adding sets at once: one row per set number, part number, colour and line.
TEST_F(CatalogSyncTest, OverlappingSyncsNeverDuplicateRows) {
  // Three runs ask for "6000" and three for "6002-1", so runs for the same set and runs that share
  // parts and colours overlap. Two runs could each find a row absent and both create it, unless
  // the service prevents that.
  QList<QFuture<ObjectID>> runs;
  for (int i = 0; i < 6; ++i) {
    const QString number = i % 2 ? QStringLiteral("6000") : QStringLiteral("6002-1");
    runs.append(test::runOnPool(servicePool(), [this, number] { return sync_.syncSet(number); }));
  }
  // Every run must have ended before the rows are counted.
  for (const auto& run : runs) test::await(run);
  EXPECT_EQ(count<CatalogSet>(), 2);
  QStringList partNumbers;
  for (const auto& part : all<CatalogPart>()) partNumbers.append(*part->partNumber());
  partNumbers.sort();
  EXPECT_EQ(partNumbers, (QStringList{"3001", "3003", "3039", "horse1", "sticker1"}));
  QList<int> colorIDs;
  for (const auto& color : all<CatalogColor>()) colorIDs.append(color->colorID());
  std::sort(colorIDs.begin(), colorIDs.end());
  EXPECT_EQ(colorIDs, (QList<int>{0, 1, 4, 14, 71}));
  // Five lines belong to 6000-1 and four to 6002-1. Part 3001 is shared by both sets but stored
  // once.
  EXPECT_EQ(count<CatalogSetPart>(), 5 + 4);
}

}  // namespace
