// Collection store figures over a collection of 2,000 owned copies with about 500,000 checklist
// entries: fetches with key-path predicates and sorting, counts, a save of 10,000 inserts in a
// background context, and the view context's merge. Prints one line per figure (median of runs).
//
//   collection_store_benchmark [folder]   (a temporary folder by default)

#include "BenchmarkSupport.h"
#include "Model/BrickSet.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PersistenceController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

using namespace pellworth;

namespace {

// The sizes multiply to 2,000 copies over 125,750 catalog lines. Set 0 has 1,000 lines and the
// other 499 have 250 each, so with four copies per set populate writes 4 × 125,750 = 503,000
// checklist entries.
constexpr int kCatalogSets = 500;
constexpr int kCopiesPerSet = 4;
constexpr int kLinesPerSet = 250;
constexpr int kLinesOfTheLargeSet = 1000;
constexpr int kParts = 5000;
constexpr int kColours = 100;

using benchmark::median;
using benchmark::milliseconds;

void report(const char* what, double ms, const QString& detail = {}) {
  std::printf("%-70s %9.2f ms  %s\n", what, ms, qPrintable(detail));
  // Flushed per figure, so that output sent to a pipe or file shows progress during a long run.
  std::fflush(stdout);
  benchmark::tableRow(QString::fromUtf8(what), ms);
}

// Reports the median time of `body` and the size it answered.
void measure(const char* what, int runs, const char* unit, const std::function<qsizetype()>& body) {
  // Each run overwrites the size, so the line shows the last run's answer next to the median time.
  qsizetype size = 0;
  const double ms = median(runs, [&] { size = body(); });
  report(what, ms, QStringLiteral("%1 %2").arg(size).arg(QLatin1String(unit)));
}

// Gives "10000-1" for set 0 and "10499-1" for the last. populate and the lookups in main share it,
// so both must keep using the same numbering.
QString setNumber(int i) { return QStringLiteral("%1-1").arg(10000 + i); }

// Catalog sets with their lines and copies with one checklist entry per line, saved every 20
// sets from one background context.
void populate(PersistenceController& controller) {
  auto context = controller.newBackgroundContext();
  QList<std::shared_ptr<CatalogPart>> parts;
  for (int i = 0; i < kParts; ++i) {
    auto part = context->insert<CatalogPart>();
    part->setPartNumber(QStringLiteral("p%1").arg(i));
    // 7919 shares no factor with 5,000, so each part gets a different name, in an order unlike
    // that of insertion: part 1 becomes "Part 02919". The zero padding makes text order equal
    // numeric order.
    part->setName(QStringLiteral("Part %1").arg((i * 7919) % kParts, 5, 10, QLatin1Char('0')));
    parts.append(part);
  }
  QList<std::shared_ptr<CatalogColor>> colours;
  for (int i = 0; i < kColours; ++i) {
    auto colour = context->insert<CatalogColor>();
    colour->setColorID(i);
    colour->setName(QStringLiteral("Colour %1").arg(i));
    colours.append(colour);
  }
  context->save();
  for (int s = 0; s < kCatalogSets; ++s) {
    auto set = context->insert<CatalogSet>();
    set->setSetNumber(setNumber(s));
    set->setName(QStringLiteral("Set %1").arg(s));
    set->setYear(qint16(1980 + s % 45));
    const int lineCount = s == 0 ? kLinesOfTheLargeSet : kLinesPerSet;
    QList<std::shared_ptr<CatalogSetPart>> lines;
    for (int l = 0; l < lineCount; ++l) {
      auto line = context->insert<CatalogSetPart>();
      line->setCatalogSet(set.get());
      line->setCatalogPart(parts[(s * 31 + l) % kParts].get());
      line->setCatalogColor(colours[(s + l) % kColours].get());
      line->setQuantity(1 + l % 8);
      lines.append(line);
    }
    for (int c = 0; c < kCopiesPerSet; ++c) {
      auto copy = context->insert<BrickSet>();
      copy->setId(QUuid::createUuid());
      copy->setCatalogSet(set.get());
      copy->setDateAdded(QDateTime::currentDateTimeUtc());
      // The fourth copy of every tenth set is trashed, 50 in all, which leaves 1,950 for the
      // isTrashed == NO fetch.
      copy->setIsTrashed(c == 3 && s % 10 == 0);
      for (int l = 0; l < lines.size(); ++l) {
        auto entry = context->insert<PartInventoryEntry>();
        entry->setBrickSet(copy.get());
        entry->setCatalogSetPart(lines[l].get());
        // Owned counts cycle through 0, 1 and 2, shifted by one for each copy, so about a third of
        // the entries fail quantityOwned > 0.
        entry->setQuantityOwned((l + c) % 3);
      }
    }
    if (s % 20 == 19) context->save();  // saved objects nobody holds are released
  }
  // With 500 sets the last one (499 % 20 == 19) has already been saved in the loop. This save
  // covers the remainder if the set count stops being a multiple of 20.
  context->save();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  // Declared before the controller, so it is destroyed after it: the store is gone before its
  // temporary folder is removed.
  QTemporaryDir temporary;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  const QString path = folder + QStringLiteral("/CollectionBenchmark.sqlite");
  // A folder named on the command line can still hold the store of an earlier run, and populate
  // inserts without looking for existing rows.
  QFile::remove(path);
  PersistenceController controller(path);

  QElapsedTimer timer;
  timer.start();
  populate(controller);
  auto& view = controller.viewContext();
  QCoreApplication::processEvents();  // let the view context take the set-up saves
  report("set-up: catalog, 2,000 copies and their checklist entries", milliseconds(timer),
         QStringLiteral("%1 copies, %2 entries")
             .arg(view.count(FetchRequest("BrickSet")))
             .arg(view.count(FetchRequest("PartInventoryEntry"))));

  // Limited to one without a sort, since any of set 0's four copies will do: each has 1,000
  // entries.
  const auto largeCopy =
      view.fetch<BrickSet>(
              FetchRequest("BrickSet", Predicate::fromFormat("catalogSet.setNumber == %@", {setNumber(0)}), {}, 1))
          .first();
  const ObjectID copyID = largeCopy->objectID();
  // Matches by object ID, not by object, so the same request serves the view context and the
  // background ones.
  const auto entriesOf = [&](const ObjectID& copy) {
    return FetchRequest("PartInventoryEntry", Predicate::fromFormat("brickSet == %@", {copy}));
  };
  // A new context per run, so no run finds objects that an earlier one had loaded.
  measure("fetch one copy's entries in a fresh context", 21, "rows",
          [&] { return controller.newBackgroundContext()->fetch(entriesOf(copyID)).size(); });
  measure("fetch one copy's entries again in the view context", 21, "rows",
          [&] { return view.fetch(entriesOf(copyID)).size(); });
  // Set 0's four copies hold 4,000 entries, of which 1,334 have a count of 0, so 2,666 rows are
  // expected.
  measure("two-level key path + to-one sorts (entries of one set)", 11, "rows", [&] {
    return controller.newBackgroundContext()
        ->fetch(FetchRequest(
            "PartInventoryEntry",
            Predicate::fromFormat("brickSet.catalogSet.setNumber == %@ AND quantityOwned > 0", {setNumber(0)}),
            {{"catalogSetPart.catalogPart.name", true}, {"catalogSetPart.catalogColor.colorID", false}}))
        .size();
  });
  measure("copies sorted by catalogSet.name (isTrashed == NO)", 11, "rows", [&] {
    return controller.newBackgroundContext()
        ->fetch(FetchRequest("BrickSet", Predicate::fromFormat("isTrashed == NO"), {{"catalogSet.name", true}}))
        .size();
  });
  // Years run from 1980 to 2024 in a cycle of 45 sets, so 25 of every 45 sets pass the year test.
  measure("count entries: quantityOwned > 0 AND brickSet.catalogSet.year >= 2000", 11, "counted", [&] {
    return view.count(FetchRequest(
        "PartInventoryEntry", Predicate::fromFormat("quantityOwned > 0 AND brickSet.catalogSet.year >= %d", {2000})));
  });
  // Every copy was given entries, so all 2,000 should count.
  measure("count copies: partInventoryEntries.@count > 0", 11, "counted", [&] {
    return view.count(FetchRequest("BrickSet", Predicate::fromFormat("partInventoryEntries.@count > 0")));
  });
  // p42 lies in the line ranges of 26 sets, which makes 104 copies, trashed ones included.
  measure("count copies: SUBQUERY over catalogSet.catalogSetParts (one part)", 11, "counted", [&] {
    return view.count(FetchRequest(
        "BrickSet",
        Predicate::fromFormat("SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == %@).@count > 0",
                              {"p42"})));
  });
  // Matches "Set 12" and "Set 120" to "Set 129" despite the capitals: 11 sets, 44 copies.
  measure("count copies: catalogSet.name CONTAINS[cd] (folded text)", 11, "counted", [&] {
    return view.count(FetchRequest("BrickSet", Predicate::fromFormat("catalogSet.name CONTAINS[cd] %@", {"SET 12"})));
  });

  // 10,000 inserts saved from a background context, then the view context's merge. They go to
  // another copy, so that the large copy keeps its 1,000 entries for the updates below.
  const auto viewEntries = view.fetch(entriesOf(copyID));
  const ObjectID otherCopyID =
      view.fetchObjectIDs(
              FetchRequest("BrickSet", Predicate::fromFormat("catalogSet.setNumber == %@", {setNumber(1)}), {}, 1))
          .first();
  // The runs add up: the other copy starts with 250 entries and ends with 30,250, so later saves
  // go into a slightly larger store.
  for (int run = 0; run < 3; ++run) {
    auto context = controller.newBackgroundContext();
    const auto copy = context->existingObject(otherCopyID);
    // Fetched before the timer restarts, to keep the reads out of the insert figure. The loop
    // indexes all 10,000 lines, so the catalog must have at least that many.
    const auto lines = context->fetch(FetchRequest("CatalogSetPart", {}, {}, 10000));
    timer.restart();
    for (int i = 0; i < 10000; ++i) {
      auto entry = context->insert<PartInventoryEntry>();
      entry->setObject(QStringLiteral("brickSet"), copy.get());
      entry->setObject(QStringLiteral("catalogSetPart"), lines[i].get());
      entry->setQuantityOwned(i % 5);
    }
    const double inserting = milliseconds(timer);
    timer.restart();
    bool merged = false;
    double saveMs = 0;
    auto connection = QObject::connect(&view, &ManagedObjectContext::objectsDidChange, [&] { merged = true; });
    context->save();  // same thread: the view context merges inside the save's announcement
    saveMs = milliseconds(timer);
    // The lambda refers to this run's local flag, so it must be disconnected before the flag goes
    // out of scope; later saves change the view context too.
    QObject::disconnect(connection);
    report("insert 10,000 entries in a background context", inserting);
    report("save 10,000 inserts (one transaction, view merge included)", saveMs, merged ? "merged" : "NOT merged");
  }
  for (int run = 0; run < 3; ++run) {
    auto context = controller.newBackgroundContext();
    const auto entries = context->fetch(entriesOf(copyID));
    // Writes 7, 8 and 9 in turn. Set-up stored only 0 to 2, so each run really changes every
    // entry.
    for (const auto& entry : entries) entry->setValue(QStringLiteral("quantityOwned"), 7 + run);
    timer.restart();
    // Joined at once, so the context is never used by two threads together, and this thread cannot
    // turn its event loop while the save is timed.
    std::thread([&] { context->save(); }).join();
    const double saveMs = milliseconds(timer);
    timer.restart();
    QEventLoop loop;
    // Connecting after the save misses nothing: the merge waits for this thread's event loop,
    // which has not turned since. The signal then ends the loop, and with it the timing.
    QObject::connect(&view, &ManagedObjectContext::objectsDidChange, &loop, &QEventLoop::quit);
    loop.exec();
    const double mergeMs = milliseconds(timer);
    report("save one copy's entries updated, on a worker thread", saveMs,
           QStringLiteral("%1 updates").arg(entries.size()));
    // viewEntries has been held since before the updates, so its first entry shows whether the
    // merge reached objects already loaded: 7 after the first run, then 8 and 9.
    report("view context merges them (the 1,000 objects it holds reload)", mergeMs,
           QStringLiteral("first entry now %1").arg(viewEntries.first()->value("quantityOwned").toInt()));
  }
  return 0;
}
