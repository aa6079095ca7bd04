/*
 * Builds checklists for copies of sets from a test catalog and checks the lines, the counts kept
 * in the store, and the filtered, sorted and printable views of them. A load runs in the
 * background and ends on the main thread, so tests wait for it, mostly through loadedModel. A
 * single step has been saved when increment or decrement returns, while markAllComplete and
 * resetAll save later and must be followed by bulkActionEnded before their result is read. Counts
 * belong to the copy and not to the model, so a second model of the same copy shows what was
 * really stored. The failure tests change the store file through their own SQLite connection to
 * make its writes or reads fail.
 */
#include "ChecklistFixture.h"
#include "Concurrency/ServiceThreads.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSetPart.h"
#include "ObjectStore/ObjectChanges.h"
#include "ParameterNames.h"
#include "QtPrinters.h"
#include "LogCapture.h"
#include "TimeBounds.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace pellworth;
using test::findItem;
using test::ids;
using Item = PartLine;
using SortMode = PartsChecklistViewModel::SortMode;
using FilterMode = PartsChecklistViewModel::FilterMode;

namespace {

class PartsChecklistViewModelTest : public testing::Test {
 protected:
  test::ChecklistFixture f_;

  // Counts the entity's rows in the whole store, not just those of one copy.
  int count(const QString& entity) { return f_.view().count(FetchRequest(entity)); }
  // The id must be in the checklist: findItem's result is dereferenced without a check.
  qint32 owned(const PartsChecklistViewModel& model, const QString& id) {
    return model.quantityOwned(*findItem(model, id));
  }
};

TEST_F(PartsChecklistViewModelTest, LinesOfTheSetThenOfEachFigureTimesItsCountWithoutSpares) {
  const auto model = f_.loadedModel(f_.copyOf(QStringLiteral("6000-1")));
  ASSERT_TRUE(model);
  // An id is the part number, a dash and the colour id, so 3001-4 is part 3001 in colour 4. A
  // figure's parts carry the figure's number in front, which keeps them apart from the same part
  // in the set itself. The set's own lines come first.
  EXPECT_EQ(ids(model->items()), (QStringList{"3001-4", "3003-14", "3024-4", "3039-1", "sticker1-0",
                                              "fig-000001:3024-4", "fig-000001:973pr1-1"}));
  const Item& brick = *findItem(*model, "3001-4");
  EXPECT_EQ(brick.quantity, 12) << "the spare line of the same part and colour is dropped, not added";
  EXPECT_EQ(brick.partName, "Brick 2 x 4");
  EXPECT_EQ(brick.category, "Bricks");
  EXPECT_EQ(brick.colorName, "Red");
  EXPECT_FALSE(brick.minifigName);
  const Item& figurePart = *findItem(*model, "fig-000001:3024-4");
  EXPECT_EQ(figurePart.quantity, 2) << "two figures of one plate each";
  EXPECT_EQ(figurePart.minifigName, "Police Officer");
  // The figure's two plates are not added here: 3 and 2 stay two lines, not one of 5.
  EXPECT_EQ(findItem(*model, "3024-4")->quantity, 3);
}

TEST_F(PartsChecklistViewModelTest, DuplicateLinesMergeAndMissingCatalogRowsGiveTheDefaults) {
  const auto tower = f_.loadedModel(f_.copyOf(QStringLiteral("6003-1")));
  ASSERT_TRUE(tower);
  EXPECT_EQ(ids(tower->items()), (QStringList{"3001-4", "3024-36"}));
  EXPECT_EQ(findItem(*tower, "3001-4")->quantity, 5);
  EXPECT_TRUE(findItem(*tower, "3024-36")->isTransparent);

  const auto odd = f_.loadedModel(f_.copyOf(QStringLiteral("7001-1")));
  ASSERT_TRUE(odd);
  // Colour 9999 has no row in the catalog, so name, hex and transparency are the defaults.
  const Item& unknownColor = *findItem(*odd, "3001-9999");
  EXPECT_EQ(unknownColor.colorName, "Unknown");
  EXPECT_EQ(unknownColor.colorHex, "808080");
  EXPECT_FALSE(unknownColor.isTransparent);
  EXPECT_EQ(findItem(*odd, "3003-4")->quantity, std::numeric_limits<qint32>::max())
      << "4,000,000,000 pieces are summed in 64 bits and kept at the largest count";
  EXPECT_EQ(findItem(*odd, "fig-000002:973pr1-0")->quantity, 3);
  EXPECT_EQ(findItem(*odd, "fig-000002:973pr1-0")->minifigName, "Batman");

  const auto rocket = f_.loadedModel(f_.copyOf(QStringLiteral("6005-1")));
  ASSERT_TRUE(rocket);
  // A part without a catalog row is listed under its number, so the line is still there to be
  // counted.
  EXPECT_EQ(findItem(*rocket, "ghost-1")->partName, "ghost");
  EXPECT_EQ(findItem(*rocket, "ghost-1")->category, "Other");
  EXPECT_EQ(findItem(*rocket, "x100-1")->category, "Other") << "a category id without a name";
}

TEST_F(PartsChecklistViewModelTest, NoCatalogOrNoCatalogSetLeavesTheChecklistEmptyAndNotLoading) {
  // The source gives no catalog. The model counts as loading from its construction, before load()
  // is called, so an untouched model is not mistaken for an empty checklist.
  PartsChecklistViewModel noCatalog(f_.copyOf(QStringLiteral("6000-1")), f_.view(), [] { return nullptr; });
  EXPECT_TRUE(noCatalog.isLoading());
  noCatalog.load();
  // No waiting here: without a catalog the load ends inside load().
  EXPECT_FALSE(noCatalog.isLoading());
  EXPECT_TRUE(noCatalog.items().isEmpty());

  const auto noSet = f_.loadedModel(f_.copyOf(std::nullopt));
  ASSERT_TRUE(noSet);
  EXPECT_TRUE(noSet->items().isEmpty());
}

TEST_F(PartsChecklistViewModelTest, ALoadStartedAsAnEarlierOnesLinesArriveEndsOnlyWithItsOwnLines) {
  PartsChecklistViewModel model(f_.copyOf(QStringLiteral("6000-1")), f_.view(), f_.source());
  QSignalSpy loaded(&model, &PartsChecklistViewModel::loaded);
  int linesArrived = 0;
  QObject::connect(&model, &PartsChecklistViewModel::itemsChanged, &model, [&] {
    // The lines come while the load still runs: its end, which arranges them, follows.
    EXPECT_TRUE(model.isLoading());
    // Only the first arrival starts another load. Doing so on each one would never end.
    if (++linesArrived == 1) model.load();
  });
  model.load();
  ASSERT_TRUE(test::waitFor([&] { return !loaded.isEmpty(); }, 5000));
  EXPECT_EQ(linesArrived, 2) << "the earlier load's end was taken for the later one's";
  // Two sets of lines arrived but only one end was announced: the first load was overtaken and
  // says nothing.
  EXPECT_EQ(loaded.size(), 1);
  EXPECT_FALSE(model.isLoading());
  EXPECT_FALSE(model.items().isEmpty());
}

TEST_F(PartsChecklistViewModelTest, AFigurePartKeepsItsOwnCountAcrossReloadsAndInventsNoCatalogRows) {
  const auto copy = f_.copyOf(QStringLiteral("6000-1"));
  {
    // The block ends this model before the next is made, so the counts below can come only from
    // the store.
    const auto model = f_.loadedModel(copy);
    ASSERT_TRUE(model);
    model->increment(*findItem(*model, "3024-4"));
    model->increment(*findItem(*model, "fig-000001:3024-4"));
    model->increment(*findItem(*model, "fig-000001:3024-4"));
    model->increment(*findItem(*model, "fig-000001:973pr1-1"));
  }
  const auto reloaded = f_.loadedModel(copy);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(owned(*reloaded, "3024-4"), 1);
  EXPECT_EQ(owned(*reloaded, "fig-000001:3024-4"), 2);
  EXPECT_EQ(owned(*reloaded, "fig-000001:973pr1-1"), 1);
  // The counts of the figure's lines added no rows here. Its torso has no CatalogSetPart at all,
  // and its plate did not make a second one.
  EXPECT_EQ(count(CatalogSetPart::entityName()), 1) << "only the set's own line of plate 3024 in red";
  EXPECT_EQ(count(CatalogPart::entityName()), 1);
}

TEST_F(PartsChecklistViewModelTest, StepsStopAtTheBoundsAndTheFirstStepHangsTheCountOnTheSetsRegularLine) {
  const auto copy = f_.copyOf(QStringLiteral("6000-1"));
  // The store already knows the part, with a spare and a regular line of it.
  auto part = f_.view().insert<CatalogPart>();
  part->setPartNumber(QStringLiteral("3039"));
  part->setName(QStringLiteral("Slope"));
  auto color = f_.view().insert<CatalogColor>();
  color->setColorID(1);
  // The spare line goes in first, so code that took the first line of this part and colour would
  // hang the count on the wrong one.
  for (bool spare : {true, false}) {
    auto line = f_.view().insert<CatalogSetPart>();
    line->setCatalogSet(copy->catalogSet().get());
    line->setCatalogPart(part.get());
    line->setCatalogColor(color.get());
    line->setQuantity(spare ? 1 : 6);
    line->setIsSpare(spare);
  }
  f_.view().save();
  const auto model = f_.loadedModel(copy);
  ASSERT_TRUE(model);
  // A copy, so it stays valid whatever the steps do to the model's list. It serves for all the
  // steps below, since it names the line and carries no count.
  const Item slope = *findItem(*model, "3039-1");

  model->decrement(slope);
  EXPECT_EQ(model->revision(), 0u) << "nothing to step down";
  model->increment(slope);
  model->increment(slope);
  EXPECT_EQ(owned(*model, "3039-1"), 2);
  EXPECT_EQ(model->revision(), 2u);
  EXPECT_EQ(count(PartInventoryEntry::entityName()), 1) << "the second step reuses the first step's entry";
  const auto entry = f_.entryOf(*model, "3039-1");
  EXPECT_FALSE(entry->catalogSetPart()->isSpare());
  // Still the two lines put in above: the regular one was found and used, and no third was made.
  EXPECT_EQ(count(CatalogSetPart::entityName()), 2);

  // Two are owned already, so four of the ten steps count, up to the 6 required, and six do
  // nothing. The revision goes from 2 to 6 in the same way.
  for (int i = 0; i < 10; ++i) model->increment(slope);
  EXPECT_EQ(owned(*model, "3039-1"), 6);
  EXPECT_EQ(model->revision(), 6u) << "steps beyond the required count change and save nothing";

  for (int i = 0; i < 6; ++i) model->decrement(slope);
  EXPECT_EQ(owned(*model, "3039-1"), 0);
  // The line leaves the model's counts as well as the store; it is not kept with a zero.
  EXPECT_FALSE(model->storedCounts().contains("3039-1"));
  EXPECT_EQ(count(PartInventoryEntry::entityName()), 0) << "a count of zero is no entry";
}

TEST_F(PartsChecklistViewModelTest, AFirstStepOnALineTheStoreLacksCreatesItsPartColourAndInventoryLine) {
  const auto model = f_.loadedModel(f_.copyOf(QStringLiteral("6000-1")));
  ASSERT_TRUE(model);
  model->increment(*findItem(*model, "3001-4"));
  const auto line = f_.entryOf(*model, "3001-4")->catalogSetPart();
  ASSERT_TRUE(line);
  // The required count goes onto the new inventory line. The one piece owned is kept on the entry.
  EXPECT_EQ(line->quantity(), 12);
  EXPECT_FALSE(line->isSpare());
  EXPECT_EQ(line->catalogPart()->partNumber(), "3001");
  EXPECT_EQ(line->catalogPart()->name(), "Brick 2 x 4");
  // The checklist knows the category as "Bricks", but the part made by a step does not get it.
  EXPECT_FALSE(line->catalogPart()->categoryName());
  EXPECT_EQ(line->catalogColor()->colorID(), 4);
  EXPECT_EQ(line->catalogColor()->hexCode(), "C91A09");
}

TEST_F(PartsChecklistViewModelTest, BulkActionsCoverEveryLineWithOneSaveAndOneRevisionEach) {
  const auto model = f_.loadedModel(f_.copyOf(QStringLiteral("6000-1")));
  ASSERT_TRUE(model);
  // A second context that merges the saves of others. Each save reaches it as a change signal, so
  // the signals can be counted as saves.
  auto observer = f_.container->newBackgroundContext();
  observer->setAutomaticallyMergesChanges(true);
  QSignalSpy saves(observer.get(), &ManagedObjectContext::objectsDidChange);
  // Search, status and colour together hide most of the lines, to show that a bulk action goes by
  // the whole checklist and not by what is visible.
  model->setSearchText(QStringLiteral("brick"));
  model->setFilterMode(FilterMode::complete);
  model->setSelectedColors({4});

  model->markAllComplete();
  ASSERT_TRUE(test::bulkActionEnded(*model));
  EXPECT_TRUE(test::waitFor([&] { return saves.count() >= 1; }, 2000));
  // The wait above ends at the first signal. These 50 ms let a second save show itself before the
  // count is checked.
  QTest::qWait(50);
  EXPECT_EQ(saves.count(), 1);
  EXPECT_EQ(model->revision(), 1u);
  EXPECT_EQ(model->completeItemCount(), model->items().size()) << "hidden lines are marked too";
  EXPECT_EQ(model->totalOwned(), model->totalRequired());
  EXPECT_EQ(count(PartInventoryEntry::entityName()), model->items().size());

  model->resetAll();
  ASSERT_TRUE(test::bulkActionEnded(*model));
  EXPECT_TRUE(test::waitFor([&] { return saves.count() >= 2; }, 2000));
  QTest::qWait(50);
  EXPECT_EQ(saves.count(), 2);
  EXPECT_EQ(model->revision(), 2u);
  EXPECT_TRUE(model->storedCounts().isEmpty());
  EXPECT_EQ(count(PartInventoryEntry::entityName()), 0);
  EXPECT_EQ(model->totalOwned(), 0);
}

TEST_F(PartsChecklistViewModelTest, MarkAllSavesAfterItReturnsAndRefusesStepsUntilItsSaveHasEnded) {
  const auto copy = f_.copyOf(QStringLiteral("6000-1"));
  const auto model = f_.loadedModel(copy);
  ASSERT_TRUE(model);
  // Gives one line an entry and the revision a value of 1 before the bulk action starts.
  model->increment(*findItem(*model, "3001-4"));

  model->markAllComplete();
  EXPECT_TRUE(model->isSaving());
  EXPECT_EQ(model->revision(), 1u) << "the revision moves when the save has ended";
  // The store itself is not looked at here: the worker may already have written it.
  model->decrement(*findItem(*model, "3001-4"));
  // This step, the one before it and the reset all fall into the time in which the save is
  // running, and none may have an effect. A reset that got through would leave no line complete.
  model->increment(*findItem(*model, "3024-4"));
  model->resetAll();
  ASSERT_TRUE(test::bulkActionEnded(*model));

  // One for the first step and one for the bulk action.
  EXPECT_EQ(model->revision(), 2u) << "the steps taken while saving were refused";
  EXPECT_EQ(model->completeItemCount(), model->items().size());
  EXPECT_EQ(count(PartInventoryEntry::entityName()), model->items().size()) << "the first step's entry is reused";
  // A new model reads the store, which shows that the full counts were written and not just held
  // in memory.
  const auto reloaded = f_.loadedModel(copy);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->totalOwned(), reloaded->totalRequired());
}

TEST_F(PartsChecklistViewModelTest, CompletionCountsEachLineUpToItsQuantityAndIgnoresOrphanCounts) {
  const auto copy = f_.copyOf(QStringLiteral("6003-1"));  // 3001 red ×5, 3024 trans-red ×4
  auto model = f_.loadedModel(copy);
  ASSERT_TRUE(model);
  model->markAllComplete();
  ASSERT_TRUE(test::bulkActionEnded(*model));
  // Another writer stored a surplus on one line and a count for a line that is gone.
  f_.entryOf(*model, "3001-4")->setQuantityOwned(50);
  auto orphan = f_.view().insert<PartInventoryEntry>();
  orphan->setBrickSet(copy.get());
  // The key names a figure that this set does not have, so no line will ever match it.
  orphan->setLineKey(QStringLiteral("fig-000404:3001-4"));
  orphan->setQuantityOwned(7);
  f_.entryOf(*model, "3024-36")->setQuantityOwned(1);
  f_.view().save();
  // The model works from the counts it read when it loaded, so only a new one sees what the other
  // writer stored.
  model = f_.loadedModel(copy);
  ASSERT_TRUE(model);

  EXPECT_EQ(model->totalRequired(), 9);
  EXPECT_EQ(model->totalOwned(), 6) << "5 of 5 (not 50) and 1 of 4; the orphan's 7 do not count";
  // Only 3001 is complete, with 50 for 5. 3024 has 1 of 4.
  EXPECT_EQ(model->completeItemCount(), 1);
  EXPECT_DOUBLE_EQ(model->completionFraction(), 6.0 / 9.0);
  model->increment(*findItem(*model, "3001-4"));
  // The surplus is not cut down to 5 either: the step leaves the stored number as it is.
  EXPECT_EQ(owned(*model, "3001-4"), 50) << "no step up above the required count";
  model->decrement(*findItem(*model, "3001-4"));
  // The step goes down from the stored 50, not from the 5 that the totals use.
  EXPECT_EQ(owned(*model, "3001-4"), 49);
  // One entry for each of the two lines, and the orphan.
  EXPECT_EQ(count(PartInventoryEntry::entityName()), 3) << "the orphan stays stored";
}

TEST_F(PartsChecklistViewModelTest, ACopyWithoutCatalogSetLogsAndCreatesNothing) {
  const auto copy = f_.copyOf(QStringLiteral("6003-1"));
  const auto model = f_.loadedModel(copy);
  ASSERT_TRUE(model);
  // Made while the set is still there, so this line has its entry before the link is cut.
  model->increment(*findItem(*model, "3001-4"));
  copy->setObject(QStringLiteral("catalogSet"), nullptr);
  test::LogCapture log;
  model->increment(*findItem(*model, "3001-4"));
  model->increment(*findItem(*model, "3024-36"));
  EXPECT_EQ(owned(*model, "3001-4"), 2) << "a line with its entry still counts";
  EXPECT_EQ(owned(*model, "3024-36"), 0);
  // Only the second step needs the set, because its line has no entry yet.
  EXPECT_EQ(log.count("BrickSet has no catalogSet — cannot create inventory entry"), 1);
  // One step before the cut and one after it. The refused step does not move the revision.
  EXPECT_EQ(model->revision(), 2u);
}

TEST_F(PartsChecklistViewModelTest, FacetsNarrowEachOtherAndPruneOnlyTheOtherSelection) {
  const auto model = f_.loadedModel(f_.copyOf(QStringLiteral("6000-1")));
  ASSERT_TRUE(model);
  auto names = [](const QList<PartColorInfo>& colors) {
    QStringList result;
    for (const auto& c : colors) result.append(c.name);
    return result;
  };
  EXPECT_EQ(names(model->availableColors()), (QStringList{"Black", "Blue", "Red", "Yellow"}));
  EXPECT_EQ(model->availableCategories(),
            (QStringList{"Bricks", "Bricks Sloped", "Minifig Upper Body", "Plates", "Stickers"}));

  model->toggleCategory(QStringLiteral("Plates"));
  EXPECT_EQ(names(model->availableColors()), (QStringList{"Red"})) << "plates only come in red here";
  model->setFilterMode(FilterMode::complete);
  // No line is complete here, so with this status the list itself is empty, yet the colours on
  // offer stay.
  EXPECT_EQ(names(model->availableColors()), (QStringList{"Red"})) << "the status filter offers the same";

  model->clearFilters();
  model->selectOnlyColor(1);  // blue: the slope and the torso
  // The later choice wins: Plates was just picked, so the colour that does not fit gives way and
  // not the category.
  model->toggleCategory(QStringLiteral("Plates"));
  EXPECT_TRUE(model->selectedColors().isEmpty()) << "blue has no plates, so it leaves the colour selection";
  EXPECT_EQ(model->selectedCategories(), QSet<QString>{"Plates"});

  model->toggleColor(0);  // black: the sticker only
  EXPECT_EQ(model->selectedColors(), QSet<int>{0}) << "the changed selection is not pruned";
  // The same rule the other way round: black has no plates, so now the category goes.
  EXPECT_TRUE(model->selectedCategories().isEmpty());
}

TEST_F(PartsChecklistViewModelTest, StatusAndSearchFilterLines) {
  const auto model = f_.loadedModel(f_.copyOf(QStringLiteral("6000-1")));
  ASSERT_TRUE(model);
  model->markAllComplete();
  ASSERT_TRUE(test::bulkActionEnded(*model));
  // One step back from complete makes the slope the only missing line.
  model->decrement(*findItem(*model, "3039-1"));
  struct Case {
    FilterMode mode;
    QString search;
    QStringList expected;
  };
  // The search ignores case and looks at names, colours and categories. No sort is set, so the
  // expected order is the one the model starts with, which is not by part number: 3003 stands
  // before 3001.
  const QList<Case> cases = {
      {FilterMode::incomplete, {}, {"3039-1"}},
      {FilterMode::all, "SLOPE", {"3039-1"}},
      {FilterMode::all, "yellow", {"3003-14"}},
      {FilterMode::all, "minifig upper", {"fig-000001:973pr1-1"}},
      {FilterMode::all, "officer", {}},  // figure names are not searched
      {FilterMode::complete, "brick 2", {"3003-14", "3001-4"}},
      {FilterMode::all, " x ", {"3003-14", "3001-4", "3024-4", "fig-000001:3024-4", "3039-1"}},
  };
  // Mode and text are both set for each case, so none depends on the case before it.
  for (const auto& c : cases) {
    model->setFilterMode(c.mode);
    model->setSearchText(c.search);
    EXPECT_EQ(ids(model->filteredItems()), c.expected) << c.search.toStdString();
  }
}

TEST_F(PartsChecklistViewModelTest, SortsAreStableWithTheirOwnTextOrders) {
  const auto model = f_.loadedModel(f_.copyOf(QStringLiteral("7000-1")));
  ASSERT_TRUE(model);
  // Load order is by part number: 10 tile ×8, 32 Tile ×4, 9 Brick 1 x 2 ×1, 973C01 brick 2 x 2 ×4,
  // 973c01 Plate 1 x 1 ×2.
  model->increment(*findItem(*model, "973C01-1"));
  // The counts are now 1 of 4 for 973C01, 2 of 2 for 973c01 and none for the rest.
  model->increment(*findItem(*model, "973c01-1"));
  model->increment(*findItem(*model, "973c01-1"));
  struct Case {
    SortMode mode;
    QStringList expected;
  };
  // By name, case is ignored, so tile and Tile tie and keep their load order, 10 before 32.
  // Quantities run downwards, 8, 4, 4, 2, 1, with the two fours in load order. Part numbers
  // compare as plain text: "32" comes before "9" and C before c. Completion runs upwards: three
  // lines at 0, then a quarter, then full.
  const QList<Case> cases = {
      {SortMode::name, {"9-1", "973C01-1", "973c01-1", "10-1", "32-1"}},
      {SortMode::quantity, {"10-1", "32-1", "973C01-1", "973c01-1", "9-1"}},
      {SortMode::partNumber, {"10-1", "32-1", "9-1", "973C01-1", "973c01-1"}},
      {SortMode::completion, {"10-1", "32-1", "9-1", "973C01-1", "973c01-1"}},
  };
  for (const auto& c : cases) {
    model->setSortBy(c.mode);
    EXPECT_EQ(ids(model->filteredItems()), c.expected) << rawValue(c.mode).toStdString();
  }
  model->increment(*findItem(*model, "9-1"));
  EXPECT_EQ(ids(model->filteredItems()), (QStringList{"10-1", "32-1", "973C01-1", "9-1", "973c01-1"}))
      << "counting a line up moves it at once";
}

TEST_F(PartsChecklistViewModelTest, MissingLinesForPrintFollowTheChipsButNotTheSearchOrStatus) {
  const auto model = f_.loadedModel(f_.copyOf(QStringLiteral("6000-1")));
  ASSERT_TRUE(model);
  // The sticker line needs one piece, so this completes it and takes it off the print list.
  model->increment(*findItem(*model, "sticker1-0"));
  // The search matches no line and the status asks for complete ones. Either would empty the list
  // if printing followed it.
  model->setSearchText(QStringLiteral("nothing like this"));
  model->setFilterMode(FilterMode::complete);
  model->setSortBy(SortMode::partNumber);
  // The sort is followed: the figure's plate stands next to the set's own plate, not behind all
  // the set's lines.
  EXPECT_EQ(ids(model->missingItemsForPrint()),
            (QStringList{"3001-4", "3003-14", "3024-4", "fig-000001:3024-4", "3039-1", "fig-000001:973pr1-1"}));
  EXPECT_TRUE(model->hasMissingItemsForPrint());
  model->setSelectedColors({4});
  EXPECT_EQ(ids(model->missingItemsForPrint()), (QStringList{"3001-4", "3024-4", "fig-000001:3024-4"}));
  EXPECT_TRUE(model->hasMissingItemsForPrint());
  model->setSelectedColors({0});
  EXPECT_TRUE(model->missingItemsForPrint().isEmpty());
  EXPECT_FALSE(model->hasMissingItemsForPrint()) << "the only black line is counted complete";
}

TEST_F(PartsChecklistViewModelTest, EnumerationsAreBuiltOnlyFromTheirExactRawValues) {
  EXPECT_EQ(rawValue(FilterMode::incomplete), "Missing");
  // The raw value has a space in it. The enumerator's own spelling and a lower-case form are both
  // refused below.
  EXPECT_EQ(fromRawValue<SortMode>(u"Part Number"), SortMode::partNumber);
  EXPECT_FALSE(fromRawValue<SortMode>(u"PartNumber"));
  EXPECT_FALSE(fromRawValue<SortMode>(u"name"));
}

// Needs a store in a file, which a second connection can open and change. The folder is declared
// before the fixture, so it is removed only after the store has been closed.
TEST(PartsChecklistSaveFailure, AFailedSaveIsLoggedAndShownAndTheCountsGoBackToTheStore) {
  QTemporaryDir folder;
  test::ChecklistFixture f(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  const auto copy = f.copyOf(QStringLiteral("6000-1"));
  const auto model = f.loadedModel(copy);
  ASSERT_TRUE(model);
  // Saved before the store starts to refuse, so there is a known count of 1 to fall back to.
  model->increment(*findItem(*model, "3001-4"));

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(f.container->storePath().toUtf8().constData(), &raw), SQLITE_OK);
  // Both triggers are needed: a further step on 3001-4 updates its entry, while marking all also
  // inserts entries for the lines that have none. Triggers are part of the database file and still
  // work after this connection is closed.
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE UPDATE ON PartInventoryEntry BEGIN SELECT RAISE(ABORT, "
                         "'refused'); END; CREATE TRIGGER refuseNew BEFORE INSERT ON PartInventoryEntry BEGIN "
                         "SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  test::LogCapture log;
  QSignalSpy failures(model.get(), &PartsChecklistViewModel::saveFailed);
  model->increment(*findItem(*model, "3001-4"));
  model->markAllComplete();
  ASSERT_TRUE(test::bulkActionEnded(*model));

  // One for the step and one for the whole bulk action, not one for each line.
  EXPECT_EQ(failures.count(), 2);
  EXPECT_EQ(log.count("Checklist counts could not be saved"), 2);
  EXPECT_EQ(model->quantityOwned(*findItem(*model, "3001-4")), 1) << "the stored count, not the refused one";
  EXPECT_EQ(model->totalOwned(), 1);
  // Changes left behind would be tried again with the next save.
  EXPECT_FALSE(f.view().hasChanges());
}

// A second copy of a set whose first copy's count made the part, colour and inventory line:
// when the reads of one of those tables fail, a step on the same line must neither make them
// again nor report success.
class PartsChecklistReadFailure : public testing::TestWithParam<QString> {
 protected:
  // Declared before the fixture whose store lies in it, so the folder is still there when the
  // store closes.
  QTemporaryDir folder_;
  test::ChecklistFixture f_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  // Stays open through the whole test: the reads are made to fail and the rows are counted through
  // it.
  sqlite3* raw_ = nullptr;
  std::shared_ptr<BrickSet> second_;

  void SetUp() override {
    const auto first = f_.copyOf(QStringLiteral("6000-1"));
    {
      // This step makes one row in each of the four tables, the 1, 1, 1, 1 that the tests compare
      // with. The model is gone before the second copy is made.
      const auto model = f_.loadedModel(first);
      ASSERT_TRUE(model);
      model->increment(*findItem(*model, "3001-4"));
    }
    // The new copy has no entries, so a step on it has to look up the part, the colour and the
    // inventory line that the first copy's step made.
    second_ = f_.view().insert<BrickSet>();
    second_->setValue(QStringLiteral("id"), QUuid::createUuid());
    second_->setValue(QStringLiteral("dateAdded"), QDateTime::currentDateTimeUtc());
    second_->setObject(QStringLiteral("catalogSet"), first->catalogSet().get());
    f_.view().save();
    ASSERT_EQ(sqlite3_open(f_.container->storePath().toUtf8().constData(), &raw_), SQLITE_OK);
  }
  // Also reached when SetUp stopped before opening the connection; closing a null handle does
  // nothing in SQLite.
  void TearDown() override { sqlite3_close(raw_); }

  // Counted on the test's own connection, the failing table through its moved rows.
  int rows(const QString& table) {
    // failReads moves the failing table's rows to a table with this suffix, so the count is right
    // only after failReads has been called.
    const QString stored = table == GetParam() ? table + QStringLiteral("_rows") : table;
    return test::queryInteger(raw_, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(stored));
  }
  QList<int> storedRows() {
    QList<int> counts;
    for (const QString& table : kTables) counts.append(rows(table));
    return counts;
  }
  // The order in which storedRows lists its counts.
  static inline const QStringList kTables = {CatalogPart::entityName(), CatalogColor::entityName(),
                                             CatalogSetPart::entityName(), PartInventoryEntry::entityName()};
};

TEST_P(PartsChecklistReadFailure, AStepAbortsWithAnAlertAndWritesNothing) {
  // Loaded while the reads still work, so its counts are known and only the lookups made by a step
  // can fail.
  const auto model = f_.loadedModel(second_);
  ASSERT_TRUE(model);
  test::failReads(raw_, GetParam());
  const QList<int> before = storedRows();
  // Makes sure the rows were moved and not lost, or the comparison at the end would prove nothing.
  ASSERT_EQ(before, (QList<int>{1, 1, 1, 1}));
  test::LogCapture log;
  QSignalSpy alerts(model.get(), &PartsChecklistViewModel::readFailed);
  QSignalSpy saves(model.get(), &PartsChecklistViewModel::saveFailed);

  model->increment(*findItem(*model, "3001-4"));
  model->markAllComplete();
  ASSERT_TRUE(test::bulkActionEnded(*model));

  // One alert for the step and one for the bulk action, however many lines it covers.
  EXPECT_EQ(alerts.count(), 2);
  EXPECT_EQ(log.count("Checklist rows could not be read"), 2);
  // The action stops at the failed read and never gets as far as saving.
  EXPECT_EQ(saves.count(), 0);
  EXPECT_EQ(model->revision(), 0u) << "no step was taken";
  EXPECT_TRUE(model->storedCounts().isEmpty());
  EXPECT_FALSE(f_.view().hasChanges()) << "nothing waits for a later save either";
  EXPECT_EQ(storedRows(), before);
}

TEST_P(PartsChecklistReadFailure, CountsThatCouldNotBeLoadedRefuseEveryStep) {
  // Before the load this time, so the model never learns which counts are stored. The lines come
  // from the catalog and are there all the same.
  test::failReads(raw_, GetParam());
  test::LogCapture log;
  const auto model = f_.loadedModel(second_);
  ASSERT_TRUE(model);
  EXPECT_EQ(log.count("Checklist rows could not be read"), 1);
  // Attached after the load, so the three alerts below come from the three actions alone.
  QSignalSpy alerts(model.get(), &PartsChecklistViewModel::readFailed);
  model->increment(*findItem(*model, "3024-4"));
  model->markAllComplete();
  model->resetAll();
  // Nothing is waited for: markAllComplete and resetAll are refused within the call and start no
  // save.
  EXPECT_EQ(alerts.count(), 3);
  EXPECT_EQ(model->revision(), 0u);
  EXPECT_FALSE(f_.view().hasChanges());
  EXPECT_EQ(storedRows(), (QList<int>{1, 1, 1, 1}));
}

// Both tests run once for each table that a step looks its line up in. The table of the entries
// themselves is not among them.
INSTANTIATE_TEST_SUITE_P(StoredRows, PartsChecklistReadFailure,
                         testing::Values(QStringLiteral("CatalogPart"), QStringLiteral("CatalogColor"),
                                         QStringLiteral("CatalogSetPart")),
                         test::TextCase());

TEST_F(PartsChecklistViewModelTest, ALoadThatEndsAfterItsModelIsGoneTouchesNothing) {
  auto model = std::make_unique<PartsChecklistViewModel>(f_.copyOf(QStringLiteral("6000-1")), f_.view(), f_.source());
  // The model is destroyed straight after the load has started, so the result comes back to a
  // model that no longer exists.
  model->load();
  model.reset();
  // Waits for the worker, so that its result has been sent on before the event loop runs.
  waitForPool(backgroundPool());
  QTest::qWait(20);  // the result's hop to the main thread runs and must find nobody
  // Getting here without a crash is the whole check.
  SUCCEED();
}

}  // namespace
