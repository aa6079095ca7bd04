// Measures the set pages over a full-size catalog: the catalog page of the set with the most
// minifigures and contained sets (until painted, until its catalog reads are shown, adding it to
// the collection), the memory that visits to catalog pages keep, and the owned-set page of a copy with a full checklist
// (the set with the most inventory lines, every line checked off), with its tabs. Usage: set_detail_benchmark
// <rebrickable.sqlite> Runs offscreen in a temporary profile; every network request fails at once (a closed proxy).

#include "BenchmarkSupport.h"
#include "Concurrency/FreedMemory.h"
#include "Images/ImageCacheService.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "PaintsSeen.h"
#include "PlatformStyle.h"
#include "Services/CatalogSyncService.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "StepTiming.h"
#include "Views/Parts/PartsTab.h"
#include "Views/SetDetail/BookletSection.h"
#include "Views/SetDetail/CatalogSetDetailView.h"
#include "Views/SetDetail/LazyTabContent.h"
#include "Views/SetDetail/SetDetailView.h"
#include "Views/Shell/IdleWarmUp.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#ifdef PELLWORTH_MIMALLOC
#include <mimalloc.h>
#endif

using namespace pellworth;

namespace {

// The first column of the first row of a statement on the catalog file.
QString firstText(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  QString text;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
      text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return text;
}

QList<LegoInstructionsService::Instruction> sixBooklets(const QString&, const CancellationToken&) {
  QList<LegoInstructionsService::Instruction> list;
  for (int book = 1; book <= 6; ++book) {
    LegoInstructionsService::Instruction instruction;
    instruction.bookNumber = book;
    instruction.totalBooks = 6;
    instruction.pdfURL = QUrl(QStringLiteral("https://127.0.0.1:9/%1.pdf").arg(book));
    list.append(instruction);
  }
  return list;
}

// Whether the parts tab has loaded its parts (and with them made its chips).
bool partsListed(const LazyTabContent& tab) {
  auto* parts = qobject_cast<PartsTab*>(tab.content());
  return parts && !parts->viewModel().isLoading();
}

// The memory the allocator holds from the system once it has given back what it can, in bytes.
double committedMemory() {
  returnFreedMemory();
#ifdef PELLWORTH_MIMALLOC
  size_t elapsed, user, system, resident, peakResident, commit, peakCommit, faults;
  mi_process_info(&elapsed, &user, &system, &resident, &peakResident, &commit, &peakCommit, &faults);
  return double(commit);
#else
  return benchmark::residentMiB() * 1024 * 1024;
#endif
}

// The catalog's first `count` sets by number.
QList<RebrickableCatalog::CatalogSetResult> firstSets(const RebrickableCatalog& catalog, int count) {
  const auto all = catalog.allSetNumbers();
  QStringList numbers(all.begin(), all.end());
  numbers.sort();
  return catalog.setsByNumbers(numbers.mid(0, count));
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir profile;
  benchmark::isolateProcess(profile.path().toUtf8());
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite>\n", argv[0]);
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  const auto catalog = RebrickableCatalog::openDefault({path});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  RebrickableCatalog::replaceShared(catalog);  // the parts tab reads the shared catalog
  const QString richest =
      firstText(path,
                "SELECT s.set_num FROM sets s JOIN inventories i ON i.set_num = s.set_num "
                "ORDER BY (SELECT COUNT(*) FROM inventory_minifigs m WHERE m.inventory_id = i.id) + "
                "(SELECT COUNT(*) FROM inventory_sets c WHERE c.inventory_id = i.id) DESC LIMIT 1");
  const QString largest = firstText(path,
                                    "SELECT i.set_num FROM inventories i JOIN sets s ON s.set_num = i.set_num "
                                    "JOIN inventory_parts p ON p.inventory_id = i.id "
                                    "GROUP BY i.id ORDER BY COUNT(*) DESC LIMIT 1");
  const auto info = catalog->setByNumber(richest);
  if (!info) return 1;
  std::printf("catalog page of %s (%s): %lld minifigures, %lld contained, %lld holders\n", qPrintable(richest),
              qPrintable(info->name), qint64(catalog->setMinifigDetails(richest).size()),
              qint64(catalog->subSets(richest).size()), qint64(catalog->parentSets(richest).size()));

  // The application's own store (in the temporary profile), opened before any page as the
  // application opens it at start: the price cards read their credentials from it.
  PersistenceController& store = PersistenceController::shared();
  CatalogSyncService sync(store, {[catalog] { return catalog; }, {}, {}});
  ManagedObjectContext& view = store.viewContext();
  const CatalogSource source = [catalog] { return catalog; };

  // As in the application, where the main window is up first and warms its fonts and controls
  // while idle, the warm-up runs before any page. Each step ends when the page has painted it.
  bool warmed = false;
  warmUpFirstOpenings(&app, [&] { warmed = true; });
  (void)benchmark::turnLoopUntil([&] { return warmed; }, 60000);
  benchmark::PaintsSeen paints;
  std::unique_ptr<CatalogSetDetailView> page;
  (void)benchmark::measureStep(
      "catalog page: made and shown, until its catalog reads arrive",
      [&] {
        page = std::make_unique<CatalogSetDetailView>(
            *info, CatalogSetDetailViewModel::Environment{
                       &view, source, [&sync](const QString& number) { return sync.syncSet(number); }, sixBooklets,
                       [&store] { return store.newBackgroundContext(); }});
        page->resize(700, 1000);
        page->show();
      },
      paints.painted(nullptr, [&] { return page && page->model()->relations().has_value(); }));
  (void)benchmark::measureStep(
      "catalog page: add to collection until shown as owned", [&] { page->addButton()->click(); },
      paints.painted(page.get(), [&] { return page->model()->isInCollection() && !page->model()->isAdding(); }));
  page.reset();

  // What a visit keeps: the memory held after many pages made, shown until their catalog reads
  // arrive, and closed, once for one set over and over and once for as many different sets, and
  // the failed picture downloads the image service holds until they may be tried again.
  const auto visitPages = [&](const QList<RebrickableCatalog::CatalogSetResult>& sets) {
    for (const auto& set : sets) {
      auto visited = std::make_unique<CatalogSetDetailView>(
          set, CatalogSetDetailViewModel::Environment{&view, source,
                                                      [&sync](const QString& number) { return sync.syncSet(number); },
                                                      sixBooklets, [&store] { return store.newBackgroundContext(); }});
      visited->resize(700, 1000);
      visited->show();
      (void)benchmark::turnLoopUntil([&] { return visited->model()->relations().has_value(); }, 10000);
      benchmark::turnLoopFor(0);
      visited.reset();
      benchmark::turnLoopFor(0);
    }
  };
  const int visits = 600;
  const auto different = firstSets(*catalog, visits);
  visitPages(different.mid(0, 50));  // warms the caches every page fills once
  const struct {
    const char* label;
    QList<RebrickableCatalog::CatalogSetResult> sets;
  } rounds[] = {{"the same set", QList<RebrickableCatalog::CatalogSetResult>(visits, *info)},
                {"different sets", different}};
  for (const auto& round : rounds) {
    const double before = committedMemory();
    visitPages(round.sets);
    const double perVisit = (committedMemory() - before) / double(round.sets.size());
    std::printf("catalog page visits, %s: %lld visits keep %.0f bytes each; %d failed downloads held\n", round.label,
                qint64(round.sets.size()), perVisit, ImageCacheService::shared().memoryUse().transientFailures);
  }

  // A copy of the largest inventory with every checklist line complete.
  const ObjectID setID = sync.syncSet(largest);
  benchmark::turnLoopFor(0);
  const auto set = std::static_pointer_cast<CatalogSet>(view.existingObject(setID));
  auto copy = view.insert<BrickSet>();
  copy->setId(QUuid::createUuid());
  copy->setCatalogSet(set.get());
  copy->setDateAdded(QDateTime::currentDateTimeUtc());
  int lines = 0;
  for (const auto& line : set->catalogSetParts()) {
    auto entry = view.insert<PartInventoryEntry>();
    entry->setBrickSet(copy.get());
    entry->setCatalogSetPart(line.get());
    entry->setQuantityOwned(line->quantity());
    ++lines;
  }
  view.save();
  std::printf("owned-set page of %s: %d checklist lines\n", qPrintable(largest), lines);

  std::unique_ptr<SetDetailView> owned;
  (void)benchmark::measureStep(
      "owned-set page: made, shown and painted",
      [&] {
        owned = std::make_unique<SetDetailView>(copy, std::nullopt, false, &view,
                                                OverviewTab::Environment{source, sixBooklets});
        owned->resize(700, 1000);
        owned->show();
      },
      paints.painted(nullptr, [&] { return owned && !owned->overview()->isLoadingInstructions(); }));
  (void)benchmark::measureStep(
      "owned-set page: inventory tab", [&] { owned->tabs()->setCurrentIndex(1); },
      paints.painted(owned.get(), [&] { return owned->inventoryTab()->content() != nullptr; }));
  (void)benchmark::measureStep(
      "owned-set page: parts tab, until its parts are loaded", [&] { owned->tabs()->setCurrentIndex(2); },
      paints.painted(owned.get(), [&] { return partsListed(*owned->partsTab()); }));
  std::printf("peak resident memory: %.0f MiB\n", benchmark::peakResidentMiB());
  return 0;
}
