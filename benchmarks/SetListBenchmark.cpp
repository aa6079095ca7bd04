// Measures the set lists' models over a full-size catalog and a store of owned copies: the time to
// show each place (both kinds read their rows off the main thread), to re-sort the largest lists,
// and from a keystroke (after the catalog list's 200 ms debounce) to the updated list, with the
// main thread's longest stretch without turning its event loop meanwhile.
//
//   set_list_benchmark <rebrickable.sqlite> [owned copies, default 2000]
//
// Runs offscreen in a temporary profile.

#include "BenchmarkSupport.h"
#include "Model/BrickSet.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "PlatformStyle.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "StepTiming.h"
#include "UserDefaults.h"
#include "ViewModels/Sets/CatalogSetListModel.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/Sets/SetListViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace pellworth;
using Kind = SidebarItem::Kind;

namespace {

using namespace pellworth::benchmark;

// Copies of catalog sets with their real names, years, themes and piece counts; every fifth a
// favourite, every fiftieth trashed, some with conditions, price guides and checklists.
QUuid fillStore(PersistenceController& store, const RebrickableCatalog& catalog, int copies) {
  // The numbers are sorted because a hash-based container gives no fixed order. With the sort, the
  // same catalog always yields the same copies, so runs can be compared.
  QStringList all = catalog.allSetNumbers().values();
  all.sort();
  QStringList chosen;
  // Steps through the catalog seven numbers at a time and wraps at its end, so 2000 copies reach
  // index 13993 in a large catalog. In a smaller one the wrap can repeat a number, which gives a
  // second copy of that set. The isEmpty() test also keeps the modulo from dividing by zero.
  for (int i = 0; i < copies && !all.isEmpty(); ++i) chosen.append(all[(i * 7) % all.size()]);
  QHash<QString, RebrickableCatalog::CatalogSetResult> rows;
  // One query for all chosen numbers, keyed by number, in place of a query per copy in the loop
  // below. A number without a row gets a default-constructed one there.
  for (const auto& row : catalog.setsByNumbers(chosen)) rows.insert(row.setNum, row);
  ManagedObjectContext& context = store.viewContext();
  QHash<QString, std::shared_ptr<CatalogSet>> sets;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int i = 0; i < chosen.size(); ++i) {
    const QString& number = chosen[i];
    // operator[] adds a null pointer for a new number, and the reference lets the assignment below
    // fill that slot. A repeated number finds the pointer filled and shares the CatalogSet, so the
    // date and price guide below depend on the first copy's index alone.
    std::shared_ptr<CatalogSet>& set = sets[number];
    if (!set) {
      const auto row = rows.value(number);
      set = context.insert<CatalogSet>();
      set->setSetNumber(number);
      set->setName(row.name);
      set->setYear(qint16(row.year));
      set->setPieceCount(row.numParts);
      set->setThemeName(QStringLiteral("Theme %1").arg(row.themeID));
      if (i % 9 == 0) set->setDateLastAvailable(now.addYears(-1));
      if (i % 3 == 0) {
        auto guide = context.insert<CachedPriceGuide>();
        guide->setCatalogSet(set.get());
        guide->setConditionType(QStringLiteral("used"));
        guide->setGuideType(QStringLiteral("sold"));
        // Only multiples of 3 get here, so prices run 10, 13, 16 up to 97 and then start over. For
        // i = 93 the price is 13 and the fetch date 13 days back.
        guide->setAvgPrice(Decimal(10 + i % 90));
        guide->setCurrency(QStringLiteral("USD"));
        guide->setLastFetchDate(now.addDays(-(i % 20)));
      }
    }
    auto copy = context.insert<BrickSet>();
    copy->setId(QUuid::createUuid());
    copy->setCatalogSet(set.get());
    copy->setIsFavorite(i % 5 == 0);
    // Every multiple of 50 is also a multiple of 5, so each trashed copy is a favourite too. Of
    // 2000 copies 400 are favourites, and 40 of those are in the trash.
    copy->setIsTrashed(i % 50 == 0);
    // All dates derive from the one `now`, so copies 400 apart carry exactly the same date. With
    // 2000 copies each date occurs five times, which gives a sort by date real ties.
    copy->setDateAdded(now.addDays(-(i % 400)));
    // Multiples of 4 keep no condition, odd indexes are new and the remaining even ones used: of
    // 2000 copies, 500, 1000 and 500.
    if (i % 4 != 0) copy->setOverallCondition(i % 2 ? QStringLiteral("new") : QStringLiteral("used"));
    if (i % 10 == 0) {
      for (int line = 0; line < 20; ++line) {
        auto part = context.insert<CatalogSetPart>();
        part->setCatalogSet(set.get());
        part->setQuantity(2);
        auto entry = context.insert<PartInventoryEntry>();
        entry->setBrickSet(copy.get());
        entry->setCatalogSetPart(part.get());
        // Each checklist asks for 20 lines of 2 pieces. Copy 10 owns all 40, while copy 20 lacks
        // one piece on its first line, so complete and incomplete checklists alternate.
        entry->setQuantityOwned(line == 0 && i % 20 == 0 ? 1 : 2);
      }
    }
  }
  auto collection = context.insert<SmartCollection>();
  collection->setId(QUuid::createUuid());
  collection->setName(QStringLiteral("Since 2015"));
  collection->setDomain(QStringLiteral("myCollection"));
  collection->setConditions({FilterCondition::year(FilterOperator::greaterThan, 2015)});
  // Saved once, after every insert, so filling the store costs one save and not one per copy.
  context.save();
  return *collection->id();
}

void reportLoad(const QString& what, const StepTiming& t, qsizetype rows) {
  // The arguments fill the places in order, with the time cut to one decimal: 3.14 ms and 1000
  // rows read "call 3.1 ms, 1000 rows".
  reportStep(what, t, QStringLiteral("call %1 ms, %2 rows").arg(t.synchronousMs, 0, 'f', 1).arg(rows));
}

// The main thread's longest block from `start` until the collection's rows have landed (median
// of runs by block); `prepare`, unmeasured, runs and lands before each run.
Block collectionBlock(int runs, const CollectionSetListModel& collection, const std::function<void()>& start,
                      const std::function<void()>& prepare = {}) {
  // The measured call only starts a read, so this condition is what ends a run. It holds the model
  // by reference and sees the current state each time it is asked.
  const auto landed = [&] { return !collection.isLoading(); };
  QList<Block> blocks;
  for (int i = 0; i < runs; ++i) {
    // An empty std::function tests false, so callers without a `prepare` go straight to the
    // measurement. Waiting here keeps the preparation's own read out of the timed block.
    if (prepare) {
      prepare();
      (void)turnLoopUntil(landed, 30000);
    }
    blocks.append(timeStep(start, landed).block());
  }
  std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.ms < b.ms; });
  // The whole Block is taken, so its other figures come from the same run as its time. Five runs
  // give index 2, the middle one, and a single run gives index 0. `runs` must be at least 1, since
  // an empty list has no element to return.
  return blocks[blocks.size() / 2];
}

// A figure of work done on the main thread alone (median of runs).
void reportMainThread(const QString& what, const Block& block, const QString& detail) {
  std::printf("%-48s %8.2f ms  (%s)\n", qPrintable(what), block.ms, qPrintable(detail));
  tableRow(what, block.ms, block);
}

}  // namespace

// Returns 2 without a catalog path and 1 when the catalog does not open. The sections share one
// list and its two row models, so each starts from the place, sort order and search text the one
// before left behind. Moving a section means checking what it relies on.
int main(int argc, char** argv) {
  // Qt chooses its platform plugin while the application object is constructed, so this has to
  // come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Locals are destroyed in reverse order, so this one goes after the models and the store below
  // but while the application still exists.
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite> [owned copies]\n", argv[0]);
    return 2;
  }
  // Text that is not a number makes toInt() return 0, and the store then holds no copies.
  const int copies = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  // The folder is deleted with this object. It is declared before the store and the defaults so
  // that both are gone before their files are.
  QTemporaryDir profile;
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  const QUuid smartID = fillStore(store, *catalog, copies);
  UserDefaults defaults(profile.filePath(QStringLiteral("UserDefaults.json")));
  QStringList newest;
  // An empty search capped at 500 supplies the numbers for the newly added section further down.
  for (const auto& row : catalog->searchSets({}, 500)) newest.append(row.setNum);
  defaults.set(QStringLiteral("catalog.newlyAddedSetNumbers"), newest);

  // Both row models refer to this list, so it is declared before them and outlives them. Search
  // text and catalog loads go through it, and the sections below read their results from the list
  // or from the row models.
  SetListViewModel list([catalog] { return catalog; }, defaults, &store.viewContext());
  CollectionSetListModel collection(list, store.viewContext());
  CatalogSetListModel catalogRows(list);
  std::printf("owned copies: %d\n\n", copies);

  std::printf("-- collection places (read, one row per set, owned set numbers; median of 5) --\n");
  const QList<std::pair<const char*, std::optional<SidebarItem>>> places{
      {"all sets", SidebarItem(Kind::allSets)},
      {"favorites", SidebarItem(Kind::favorites)},
      {"recently added", SidebarItem(Kind::recentlyAdded)},
      {"unknown acquisition", SidebarItem(Kind::unknownAcquisition)},
      {"unknown condition", SidebarItem(Kind::unknownCondition)},
      {"retired", SidebarItem(Kind::retired)},
      {"no pricing", SidebarItem(Kind::noPricing)},
      {"outdated pricing", SidebarItem(Kind::outdatedPricing)},
      {"parts in progress", SidebarItem(Kind::partsInProgress)},
      {"trash", SidebarItem(Kind::trash)},
      {"smart collection over the collection", SidebarItem::smartCollection(smartID, QStringLiteral("Since 2015"))},
  };
  const auto landed = [&] { return !collection.isLoading(); };
  for (const auto& [label, item] : places) {
    // Clearing the place before each run makes every measured run a real change of place. `item =
    // item` makes an ordinary variable of the structured binding, which not every compiler lets a
    // lambda capture directly.
    const Block block = collectionBlock(
        5, collection, [&, item = item] { collection.setSidebarItem(item); },
        [&] { collection.setSidebarItem(std::nullopt); });
    // The last run leaves the place selected, so both counts belong to the place just measured.
    reportMainThread(QStringLiteral("collection: ") + QString::fromUtf8(label), block,
                     QStringLiteral("%1 fetched, %2 rows").arg(collection.fetchedCount()).arg(collection.rowCount()));
  }

  std::printf("\n-- collection re-sort by header (read of the largest list again; median of 5) --\n");
  // The whole collection is loaded before the first click, so that no header's figure includes the
  // change of place.
  collection.setSidebarItem(SidebarItem(Kind::allSets));
  (void)turnLoopUntil(landed, 30000);
  for (const int column : {CollectionSetListModel::NameColumn, CollectionSetListModel::SetNumberColumn,
                           CollectionSetListModel::YearColumn, CollectionSetListModel::PiecesColumn,
                           CollectionSetListModel::AddedColumn, CollectionSetListModel::ConditionColumn}) {
    reportMainThread(QStringLiteral("collection: sort by ") + collection.headerData(column, Qt::Horizontal).toString(),
                     collectionBlock(5, collection, [&] { collection.clickHeader(column); }),
                     QStringLiteral("%1 rows").arg(collection.rowCount()));
  }

  std::printf("\n-- collection keystrokes (search read per key) --\n");
  const QString typed = QStringLiteral("star 2019");
  double worstKey = 0;
  for (int length = 1; length <= typed.size(); ++length) {
    // Measured in a statement of its own because C++ leaves the order of a call's arguments open,
    // and the row count printed below changes with the text. The lengths 1 to 9 give "s", "st" and
    // so on up to "star 2019". Each prefix runs once, since setting the same text again would be
    // no keystroke.
    const Block key = collectionBlock(1, collection, [&] { list.setSearchText(typed.left(length)); });
    worstKey = std::max(worstKey, key.ms);
    reportMainThread(QStringLiteral("collection: typed \"%1\"").arg(typed.left(length)), key,
                     QStringLiteral("%1 rows").arg(collection.rowCount()));
  }
  std::printf("worst collection keystroke: %.2f ms\n", worstKey);
  // Clears the text so that the catalog loads below are not narrowed by "star 2019".
  list.setSearchText({});
  (void)turnLoopUntil(landed, 30000);

  std::printf("\n-- catalog places (loaded off the main thread) --\n");
  collection.setSidebarItem(SidebarItem(Kind::catalogAll));
  // Catalog rows are loaded by the list and not by the collection model, so this section waits on
  // a different flag.
  const auto loaded = [&] { return !list.isLoadingCatalog(); };
  for (int round = 0; round < 2; ++round) {
    const bool show = round == 1;  // the first round warms the catalog's page cache
    list.setCurrentCatalogThemeID(std::nullopt);
    StepTiming t = timeStep([&] { list.loadCatalogSets(); }, loaded);
    if (show) reportLoad("catalog: all sets", t, list.catalogResults().size());
    list.setCurrentCatalogThemeID(158);
    t = timeStep([&] { list.loadCatalogSets(); }, loaded);
    if (show) reportLoad("catalog: theme 158 and its descendants", t, list.catalogResults().size());
    list.setCurrentCatalogThemeID(std::nullopt);
    t = timeStep([&] { list.loadNewlyAddedSets(); }, loaded);
    if (show) reportLoad("catalog: newly added (500 numbers)", t, list.catalogResults().size());
    const FilterDomain* allSets = FilterDomainRegistry::domain(QStringLiteral("allSets"));
    const QList<FilterCondition> rules{FilterCondition::year(FilterOperator::greaterThan, 2015)};
    t = timeStep(
        [&] {
          // The inner lambda refers to `allSets` and `rules` in this round's scope, so they have
          // to live until the load is done. timeStep waits for `loaded` before the round goes on.
          list.loadCatalogResults(
              [&](const RebrickableCatalog& c) { return c.smartCollectionSets(*allSets, rules, {}, {}, 1000); });
        },
        loaded);
    if (show) reportLoad("smart collection over the catalog (year > 2015)", t, list.catalogResults().size());
  }

  std::printf("\n-- catalog re-sort by header (1000 rows, stable, on the main thread; median of 5) --\n");
  // The rounds above end with the smart collection's rows in the list, so all sets are loaded
  // again before sorting.
  list.setCurrentCatalogThemeID(std::nullopt);
  (void)timeStep([&] { list.loadCatalogSets(); }, loaded);
  for (const int column : {CatalogSetListModel::NameColumn, CatalogSetListModel::SetNumberColumn,
                           CatalogSetListModel::YearColumn, CatalogSetListModel::PiecesColumn}) {
    // The sort is finished when clickHeader returns, so there is no landing to wait for as there
    // is with the collection.
    reportMainThread(QStringLiteral("catalog: sort by ") + catalogRows.headerData(column, Qt::Horizontal).toString(),
                     medianBlock(5, [&] { catalogRows.clickHeader(column); }),
                     QStringLiteral("%1 rows").arg(catalogRows.rowCount()));
  }

  std::printf("\n-- catalog keystrokes (from the debounced load to the updated list) --\n");
  double worstTotal = 0, worstBlock = 0;
  for (const QString& text : {QStringLiteral("f"), QStringLiteral("fa"), QStringLiteral("fal"), QStringLiteral("falc"),
                              QStringLiteral("falcon"), QStringLiteral("10179"), QStringLiteral("star wars 2019"),
                              QStringLiteral("castle")}) {
    list.setSearchText(text);
    // The load is called directly and not left to the debounce, so the 200 ms pause is not part of
    // these figures.
    const StepTiming t = timeStep([&] { list.loadCatalogSets(); }, loaded);
    // The two maxima are kept apart and may come from different texts. The casts give std::max two
    // arguments of one type.
    worstTotal = std::max(worstTotal, double(t.totalMs));
    worstBlock = std::max(worstBlock, double(t.longestBlockMs));
    reportLoad(QStringLiteral("catalog: typed \"%1\"").arg(text), t, list.catalogResults().size());
  }
  std::printf("worst catalog keystroke: list after %.2f ms, longest main-thread block %.2f ms\n", worstTotal,
              worstBlock);
  return 0;
}
