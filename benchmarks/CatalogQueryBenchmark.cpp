// Times every catalog query on a full-size catalog: the plain statements (the
// derived tables switched off) against the statements this layer runs, and the
// main-thread queries while a long statement keeps a worker thread busy.
//
//   catalog_query_benchmark --catalog rebrickable.sqlite [--runs 7]
//
// A catalog without the derived query tables is copied (to a temporary folder,
// or to --prepared PATH to keep it) and given them first.

#include "BenchmarkSupport.h"
#include "CatalogQueryTables.h"
#include "SQLite/SQLiteConnection.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SmartCollections/FilterDomains.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

using namespace pellworth;

namespace {

// One row of the benchmark. Both functions take the catalog as const and return nothing, so a case
// throws its query's result away and only the time counts. The list is built anew on each call of
// cases(), so a case keeps no state from one pass to the next.
struct Case {
  QString name;
  // Decides more than the printed column: a "main" case also has its measured block passed to the
  // table row, and it is the only kind run again beside the busy worker. "heavy" and "other"
  // differ only in the label.
  QString goal;  // "main", "heavy" or "other"
  std::function<void(const RebrickableCatalog&)> run;
  // The plain algorithm where it differs from running the same statements
  // with the derived tables switched off.
  std::function<void(const RebrickableCatalog&)> reference;
};

// The theme paths as first written: one statement per theme and ancestor.
void themePathsOneLookupEach(const RebrickableCatalog& catalog) {
  // Filled with the same kind of result the query gives, then dropped, so that building the
  // strings is part of the measured cost.
  QList<std::pair<QString, QString>> paths;
  for (const auto& flat : catalog.flatThemes()) {
    auto theme = catalog.theme(flat.id);
    if (!theme) continue;
    // Starts with the theme's own name and puts each ancestor in front, so the root ends up first:
    // a theme C under B under A goes from [C] to [B, C] to [A, B, C] and is joined as "A > B > C".
    // The climb ends at a theme without a parent, or at a parent id the catalog does not find.
    QStringList names{theme->name};
    while (theme->parentID && (theme = catalog.theme(*theme->parentID))) names.prepend(theme->name);
    paths.append({flat.name, names.join(QStringLiteral(" > "))});
  }
}

FilterCondition rule(FilterFieldID field, FilterOperator op, const FilterValue& value) {
  return FilterCondition::make(field, op, value);
}

// Builds the full list in the order it is printed. Criteria and condition lists are captured by
// value, so the cases stay valid after this function's locals are gone.
QList<Case> cases() {
  // The domains are static, so the lambdas below refer to them directly and [=] does not copy
  // them. As plain locals they would be captured by value like the criteria.
  static const AllSetsDomain sets;
  static const AllMinifiguresDomain minifigs;
  static const AllPartsDomain parts;

  // Shared by the identifySets case and its count, so the two times are for the same question: red
  // parts, at least 3 of a part matching "brick", and a year from 2000 to 2020.
  RebrickableCatalog::IdentifyCriteria threeCriteria;
  threeCriteria.colorGroups = {ColorGroup::red};
  RebrickableCatalog::IdentifyPartFilter bricks(
      {RebrickableCatalog::IdentifyPartFilter::KindCase::searchTerm, QStringLiteral("brick")}, QString(), {});
  bricks.minQuantity = 3;
  threeCriteria.partFilters = {bricks};
  threeCriteria.minYear = 2000;
  threeCriteria.maxYear = 2020;

  // Names one exact part instead of a search term, and asks for two colour groups at once.
  RebrickableCatalog::IdentifyCriteria colourAndPart;
  colourAndPart.colorGroups = {ColorGroup::blue, ColorGroup::white};
  colourAndPart.partFilters = {RebrickableCatalog::IdentifyPartFilter(
      {RebrickableCatalog::IdentifyPartFilter::KindCase::specific, QStringLiteral("3001")}, QString(), {})};

  IdentifyPieceCriteria piece;
  piece.colorGroups = {ColorGroup::red};
  piece.shape = ShapeFamily::brick;
  piece.requireStudsOnTop = true;
  // A copy of the red studded brick criteria with only the axes added, so the "2x4" case differs
  // from "identifyPieces" by the dimension test alone.
  IdentifyPieceCriteria pieceDims = piece;
  pieceDims.dimensionAxes = {2, 4};
  // Starts from fresh criteria, not from piece, so the red colour and brick shape do not carry
  // over. The false is set explicitly: this case asks for pieces that are not transparent.
  IdentifyPieceCriteria pieceTransparent;
  pieceTransparent.requireTransparent = false;
  pieceTransparent.nameSearchTerm = QStringLiteral("slope");

  const QList<FilterCondition> none;
  const QList<FilterCondition> redBricks{
      rule(FilterFieldID::name, FilterOperator::contains, FilterValue::string("brick")),
      rule(FilterFieldID::color, FilterOperator::equals, FilterValue::string("Red"))};
  const QList<FilterCondition> year2015{rule(FilterFieldID::year, FilterOperator::equals, FilterValue::integer(2015))};

  // Each entry gives name, goal, run and reference in that order. An empty last field means that
  // the plain time comes from run itself with the fast paths off; themePathsWithSets is the one
  // case with an algorithm of its own.
  return {
      // Queries that views run on the main thread.
      {"setByNumber", "main", [](auto& c) { c.setByNumber("75192-1"); }, {}},
      {"theme", "main", [](auto& c) { c.theme(158); }, {}},
      {"flatThemes", "main", [](auto& c) { c.flatThemes(); }, {}},
      {"themePathsWithSets", "main", [](auto& c) { c.themePathsWithSets(); }, themePathsOneLookupEach},
      {"yearRange", "main", [](auto& c) { c.yearRange(); }, {}},
      {"partCategories", "main", [](auto& c) { c.partCategories(); }, {}},
      {"allColors", "main", [](auto& c) { c.allColors(); }, {}},
      {"subSets", "main", [](auto& c) { c.subSets("10179-1"); }, {}},
      {"parentSets", "main", [](auto& c) { c.parentSets("75192-1"); }, {}},
      {"setMinifigDetails", "main", [](auto& c) { c.setMinifigDetails("10179-1"); }, {}},
      {"minifig", "main", [](auto& c) { c.minifig("fig-000001"); }, {}},
      {"part", "main", [](auto& c) { c.part("3001"); }, {}},
      {"color", "main", [](auto& c) { c.color(4); }, {}},
      {"partCategoryName", "main", [](auto& c) { c.partCategoryName(11); }, {}},
      {"setsByNumbers 100",
       "main",
       [](auto& c) {
         // Gives "10000-1", "10013-1" and so on up to "11287-1" (10000 + 99 * 13). The list is
         // made inside the case, so its small cost is in both the plain and the fast time.
         QStringList numbers;
         for (int i = 0; i < 100; ++i) numbers << QStringLiteral("%1-1").arg(10000 + i * 13);
         c.setsByNumbers(numbers);
       },
       {}},
      // The heavy ones.
      {"browseParts empty 1000", "heavy", [](auto& c) { c.browseParts({}, std::nullopt, {}, 1000); }, {}},
      {"smartCollectionParts all 2000", "heavy", [=](auto& c) { c.smartCollectionParts(parts, none, 2000); }, {}},
      {"smartCollectionCount all parts", "heavy", [=](auto& c) { c.smartCollectionCount(parts, none, {}, {}); }, {}},
      {"identifySets 3 criteria", "heavy", [=](auto& c) { c.identifySets(threeCriteria, 200); }, {}},
      {"identifySets count 3 criteria", "heavy", [=](auto& c) { c.identifySetCount(threeCriteria); }, {}},
      {"identifyPieces", "heavy", [=](auto& c) { c.identifyPieces(piece, 200); }, {}},
      {"identifyPieces count", "heavy", [=](auto& c) { c.identifyPieceCount(piece); }, {}},
      {"identifyPieces 2x4", "heavy", [=](auto& c) { c.identifyPieces(pieceDims, 200); }, {}},
      // Everything else.
      {"searchSets empty 1000", "other", [](auto& c) { c.searchSets({}, 1000); }, {}},
      {"searchSets 'star wars 2015'", "other", [](auto& c) { c.searchSets("star wars 2015", 1000); }, {}},
      {"searchSets 'castle'", "other", [](auto& c) { c.searchSets("castle", 1000); }, {}},
      {"setsInTheme 158 empty", "other", [](auto& c) { c.setsInTheme(158, {}, 1000); }, {}},
      {"setsInTheme 158 'falcon'", "other", [](auto& c) { c.setsInTheme(158, "falcon", 1000); }, {}},
      {"themeTree", "other", [](auto& c) { c.themeTree(); }, {}},
      {"allSetNumbers", "other", [](auto& c) { c.allSetNumbers(); }, {}},
      {"browseParts 'brick' 1000", "other", [](auto& c) { c.browseParts("brick", std::nullopt, {}, 1000); }, {}},
      {"browseParts '3001' 1000", "other", [](auto& c) { c.browseParts("3001", std::nullopt, {}, 1000); }, {}},
      {"browseParts red 1000", "other", [](auto& c) { c.browseParts({}, std::nullopt, {4}, 1000); }, {}},
      {"browseParts 'tile' cat 19 100", "other", [](auto& c) { c.browseParts("tile", 19, {}, 100); }, {}},
      {"browseParts element", "other", [](auto& c) { c.browseParts("300121", std::nullopt, {}, 1); }, {}},
      {"inventoryParts 10179-1", "other", [](auto& c) { c.inventoryParts("10179-1"); }, {}},
      {"colorsForPart 3023", "other", [](auto& c) { c.colorsForPart("3023"); }, {}},
      {"searchMinifigs empty 500", "other", [](auto& c) { c.searchMinifigs({}, 500); }, {}},
      {"searchMinifigs 'batman'", "other", [](auto& c) { c.searchMinifigs("batman", 500); }, {}},
      {"minifigsInTheme 158", "other", [](auto& c) { c.minifigsInTheme(158, 1000); }, {}},
      {"setsContainingMinifig", "other", [](auto& c) { c.setsContainingMinifig("fig-000001"); }, {}},
      {"minifigYearRange", "other", [](auto& c) { c.minifigYearRange("fig-000001"); }, {}},
      {"countSetsContainingPart 3023", "other", [](auto& c) { c.countSetsContainingPart("3023", std::nullopt); }, {}},
      {"setsContainingPart 3023 all", "other", [](auto& c) { c.setsContainingPart("3023", std::nullopt, 0); }, {}},
      {"countMinifigsContainingPart 3626c",
       "other",
       [](auto& c) { c.countMinifigsContainingPart("3626c", std::nullopt); },
       {}},
      {"minifigsContainingPart 3626c all",
       "other",
       [](auto& c) { c.minifigsContainingPart("3626c", std::nullopt, 0); },
       {}},
      {"minifigNumbersContainingPart 973pr1", "other", [](auto& c) { c.minifigNumbersContainingPart("973c01"); }, {}},
      {"smartCollectionSets none 1000", "other", [=](auto& c) { c.smartCollectionSets(sets, none, {}, {}, 1000); }, {}},
      {"smartCollectionCount sets 2015", "other", [=](auto& c) { c.smartCollectionCount(sets, year2015, {}, {}); }, {}},
      {"smartCollectionMinifigs none 2000",
       "other",
       [=](auto& c) { c.smartCollectionMinifigs(minifigs, none, 2000); },
       {}},
      {"smartCollectionParts red bricks",
       "other",
       [=](auto& c) { c.smartCollectionParts(parts, redBricks, 2000); },
       {}},
      {"smartCollectionCount red bricks",
       "other",
       [=](auto& c) { c.smartCollectionCount(parts, redBricks, {}, {}); },
       {}},
      {"identifySets colours + 3001", "other", [=](auto& c) { c.identifySets(colourAndPart, 200); }, {}},
      {"setNumbersContainingPart name",
       "other",
       [](auto& c) { c.setNumbersContainingPart(FilterFieldID::containsPartName, "windscreen", {}); },
       {}},
      {"identifyPieces not transparent slope", "other", [=](auto& c) { c.identifyPieces(pieceTransparent, 200); }, {}},
  };
}

// Returns the path of a catalog that has the derived tables. If the given one already has them it
// is used in place and preparedPath is left untouched; otherwise the tables go into a copy at
// preparedPath and the source is only read.
QString prepareCatalog(const QString& path, const QString& preparedPath) {
  {
    // The inner scope closes this probe before the file is copied.
    const RebrickableCatalog probe(path);
    if (probe.hasQueryTables()) return path;
  }
  const QString copy = preparedPath;
  // QFile::copy does not overwrite, so a copy left by an earlier run with the same --prepared path
  // has to go first.
  QFile::remove(copy);
  QFile::copy(path, copy);
  // The copy takes over the source's permissions. A read-only catalog would give a read-only copy,
  // which could not be opened for writing below.
  QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  SQLiteConnection db(copy, SQLiteConnection::OpenMode::readWrite);
  // Trades durability for speed: with no journal and no syncing, a crash midway can leave the copy
  // unusable, which costs only a new copy. The negative cache size is in KiB, so about 64 MB.
  db.execute(
      QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-64000; "
                     "PRAGMA temp_store=MEMORY;"));
  QElapsedTimer timer;
  timer.start();
  CatalogQueryTables::create(db);
  std::printf("derived tables added in %.1f s\n", double(timer.elapsed()) / 1000.0);
  return copy;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Declared after app, so it is destroyed first, while the application object still exists.
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("catalog"), QStringLiteral("Catalog database file."), QStringLiteral("path")});
  parser.addOption({QStringLiteral("prepared"),
                    QStringLiteral("Where to keep the copy given the derived tables (default: a temporary folder)."),
                    QStringLiteral("path")});
  parser.addOption(
      {QStringLiteral("runs"), QStringLiteral("Runs per query (median)."), QStringLiteral("n"), QStringLiteral("7")});
  parser.process(app);
  // showHelp ends the process with exit code 1, so the code below can rely on a catalog path.
  if (!parser.isSet(QStringLiteral("catalog"))) parser.showHelp(1);
  // toInt gives 0 for text that is not a number, so "--runs abc", "--runs 0" and "--runs -3" all
  // mean one run.
  const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

  // Removes its folder when destroyed. It is declared before the catalog so that it outlives it,
  // since the open database may lie inside.
  QTemporaryDir scratch;
  const QString prepared = parser.isSet(QStringLiteral("prepared"))
                               ? parser.value(QStringLiteral("prepared"))
                               : scratch.filePath(QStringLiteral("rebrickable.sqlite"));
  const QString path = prepareCatalog(parser.value(QStringLiteral("catalog")), prepared);
  const auto catalog = std::make_shared<RebrickableCatalog>(path);

  std::printf("%-40s %-6s %12s %12s %8s\n", "query", "goal", "plain ms", "ours ms", "ratio");
  for (const Case& c : cases()) {
    // The switch is state on the shared catalog object, so it must be set before each half. Every
    // case ends with it on, which leaves the worker section below measuring the fast statements.
    catalog->setFastPathsEnabled(false);
    c.run(*catalog);  // warm the page cache
    const double plain = benchmark::median(runs, [&] { (c.reference ? c.reference : c.run)(*catalog); });
    catalog->setFastPathsEnabled(true);
    // An untimed run again, because the fast statements can read pages that the plain ones never
    // touched.
    c.run(*catalog);
    const benchmark::Block ours = benchmark::medianBlock(runs, [&] { c.run(*catalog); });
    // The ratio is plain over ours: 120 ms against 4 ms prints 30.0, and a value below 1 means the
    // derived tables made the query slower. A time of 0 prints 0.0 instead of dividing by it.
    std::printf("%-40s %-6s %12.2f %12.2f %8.1f\n", qUtf8Printable(c.name), qUtf8Printable(c.goal), plain, ours.ms,
                ours.ms > 0 ? plain / ours.ms : 0.0);
    // Only the queries meant for the main thread block it.
    benchmark::tableRow(c.name, ours.ms, c.goal == QLatin1String("main") ? ours : benchmark::Block{-1, -1});
  }

  // Main-thread queries while a worker thread keeps a long statement running on
  // the same catalog instance.
  const QString longStatement = QStringLiteral(
      "SELECT COUNT(*) FROM (SELECT DISTINCT ip.part_num, ip.color_id, ip.img_url FROM inventory_parts ip "
      "JOIN inventories i ON ip.inventory_id = i.id ORDER BY ip.img_url)");
  // Written by the main thread and read by the worker, hence atomic.
  std::atomic<bool> stop{false};
  std::atomic<int> longRuns{0};
  // Captures by reference, so the thread must be joined before the catalog, the statement or the
  // counters go out of scope.
  std::thread worker([&] {
    // The flag is looked at only between statements; one that has begun runs to its end.
    while (!stop) {
      catalog->queryInt(longStatement);
      ++longRuns;
    }
  });
  // Gives the worker time to start and get into its statement, so that the first queries are not
  // timed on an idle catalog.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::printf("\nmain-thread queries while a worker keeps a long statement running:\n");
  for (const Case& c : cases()) {
    if (c.goal != QLatin1String("main")) continue;
    // Runs on the same instance as the worker, so any wait for it shows in these times. Compare
    // them with the "ours ms" column of the first table.
    const benchmark::Block block = benchmark::medianBlock(runs, [&] { c.run(*catalog); });
    std::printf("%-40s %12.2f\n", qUtf8Printable(c.name), block.ms);
    // The suffix keeps these rows apart from those the first pass wrote under the same names.
    benchmark::tableRow(c.name + QStringLiteral(" (beside a long worker statement)"), block.ms, block);
  }
  stop = true;
  // Waits for the statement in progress, so the end can lag by up to one full run of it.
  // Destroying a thread that is still joinable would terminate the program.
  worker.join();
  // Read after the join, so the count is final and includes the statement that was running when
  // stop was set.
  std::printf("(the worker's statement ran %d times)\n", longRuns.load());
  return 0;
}
