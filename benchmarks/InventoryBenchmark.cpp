// Measures the owned-copy screens over a collection of real catalog sets: opening the inventory
// spreadsheet (its copies are read off the main thread), re-sorting it by each column, typing in
// its search field (each keystroke re-filters on the main thread), opening the trash and emptying
// it with the copies' checklist entries (deleted off the main thread). Steps that leave the main
// thread also report its longest stretch without turning its event loop.
//
//   inventory_benchmark <catalog tables folder> [copies, default 2000] [trashed, default 300]
//                       [checklist entries per trashed copy, default 150]
//
// The folder holds the catalog service's tables (sets.csv.gz is read). Runs offscreen in a
// temporary profile.

#include "BenchmarkSupport.h"
#include "CSV/CSVParser.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PersistenceController.h"
#include "PaintsSeen.h"
#include "PlatformStyle.h"
#include "RebrickableDownloader.h"
#include "StepTiming.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventorySpreadsheetModel.h"
#include "ViewModels/Inventory/TrashViewModel.h"
#include "Views/Inventory/InventorySpreadsheetView.h"
#include "Views/Inventory/TrashListView.h"
#include "Views/Shell/IdleWarmUp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace pellworth;
using namespace pellworth::benchmark;

namespace {

struct CatalogRow {
  QString number;
  QString name;
  int year = 0;
};

QList<CatalogRow> readSets(const QString& folder, const QString& scratch) {
  const QString plain = QDir(scratch).filePath(QStringLiteral("sets.csv"));
  RebrickableDownloader::gunzip(QDir(folder).filePath(QStringLiteral("sets.csv.gz")), plain);
  QFile file(plain);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<CatalogRow> rows;
  for (const QStringList& fields : CSVParser::parse(QByteArrayView(file.readAll()))) {
    if (fields.size() >= 3) rows.append({fields[0], fields[1], fields[2].toInt()});
  }
  return rows;
}

// Copies of every seventh catalog set, with prices in three currencies, some disposed, the last
// `trashed` of them in the trash with checklists of `entries` lines each.
void fillStore(ManagedObjectContext& context, const QList<CatalogRow>& catalog, int copies, int trashed, int entries) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QStringList currencies{QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP")};
  QHash<QString, std::shared_ptr<CatalogSet>> sets;
  for (int i = 0; i < copies; ++i) {
    const CatalogRow& row = catalog[(i * 7) % catalog.size()];
    std::shared_ptr<CatalogSet>& set = sets[row.number];
    if (!set) {
      set = context.insert<CatalogSet>();
      set->setSetNumber(row.number);
      set->setName(row.name);
      set->setYear(qint16(row.year));
    }
    auto copy = context.insert<BrickSet>();
    copy->setId(QUuid::createUuid());
    copy->setCatalogSet(set.get());
    copy->setDateAdded(now.addSecs(-600 * i));
    copy->setAcquisitionType(AcquisitionType::purchased);
    copy->setAcquisitionDate(now.addDays(-(i % 2000)));
    copy->setOverallCondition(i % 2 ? QStringLiteral("new") : QStringLiteral("used"));
    copy->setBuiltStatus(QStringLiteral("built"));
    if (i % 4 != 0) {
      copy->setPricePaid(Decimal(10 + i % 300) + *Decimal::fromString(u"0.99"));
      copy->setPriceCurrency(currencies[i % 3]);
    }
    if (i % 10 == 0) {
      copy->setIsDisposed(true);
      copy->setDisposalType(QStringLiteral("sold"));
      copy->setDisposalPrice(Decimal(20 + i % 100));
      copy->setDisposalCurrency(currencies[i % 3]);
      copy->setDisposalDate(now.addDays(-(i % 300)));
    }
    if (i >= copies - trashed) {
      copy->setIsTrashed(true);
      copy->setTrashedDate(now.addSecs(-i));
      for (int e = 0; e < entries; ++e) {
        auto line = context.insert<CatalogSetPart>();
        line->setCatalogSet(set.get());
        line->setQuantity(1 + e % 4);
        auto entry = context.insert<PartInventoryEntry>();
        entry->setBrickSet(copy.get());
        entry->setCatalogSetPart(line.get());
        entry->setQuantityOwned(e % 5);
      }
    }
  }
  context.save();
}

// One figure: its time, the main thread's longest block and its processor time in it.
void report(const QString& label, double ms, const Block& block, const QString& detail) {
  std::printf("%-48s %8.1f ms, longest main-thread block %6.1f ms (busy %5.1f ms); %s\n", qPrintable(label), ms,
              block.ms, block.busyMs, qPrintable(detail));
  tableRow(label, ms, block);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: inventory_benchmark <catalog tables folder> [copies] [trashed] [entries]\n");
    return 2;
  }
  const int copies = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
  const int trashed = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 300;
  const int entries = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 150;
  QTemporaryDir profile;
  UserDefaults defaults(profile.filePath(QStringLiteral("UserDefaults.json")));
  const QList<CatalogRow> catalog = readSets(QString::fromLocal8Bit(argv[1]), profile.path());
  if (catalog.isEmpty()) {
    std::fprintf(stderr, "no sets read from %s\n", argv[1]);
    return 1;
  }
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  ManagedObjectContext& context = store.viewContext();
  QElapsedTimer fill;
  fill.start();
  fillStore(context, catalog, copies, trashed, entries);
  std::printf(
      "store: %d copies (%d trashed with %d checklist entries each) from %lld catalog sets, filled in %.0f ms\n",
      copies, trashed, entries, qint64(catalog.size()), milliseconds(fill));

  // Opening the spreadsheet: the view is laid out at once; the copies are read off the main thread
  // and land in one step, which filters, sorts and redraws on the main thread. A step ends when the
  // page has painted its rows.
  PaintsSeen paints;
  // The main window has read the string tables for its own texts before the inventory is chosen.
  (void)localized(QStringLiteral("inventory.title"));
  // As in the application, fonts, styles and symbols are warmed while the main window is idle.
  bool warmed = false;
  warmUpFirstOpenings(&app, [&] { warmed = true; });
  (void)turnLoopUntil([&] { return warmed; }, 60000);
  // The spreadsheet fills the main window's detail column, which is on the screen before the
  // inventory is chosen: each spreadsheet here is shown in such a column, as the window's page.
  QStackedWidget detailColumn;
  detailColumn.resize(1100, 800);
  detailColumn.show();
  turnLoopFor(50);
  const auto open = [&](InventorySpreadsheetView*& page) {
    return timeStep(
        [&] {
          page = new InventorySpreadsheetView(context, defaults);
          detailColumn.addWidget(page);
          detailColumn.setCurrentWidget(page);
        },
        paints.painted(&detailColumn, [&] { return page && !page->model()->isLoading(); }), 60000);
  };
  InventorySpreadsheetView* view = nullptr;
  const StepTiming opened = open(view);
  report(QStringLiteral("open spreadsheet"), double(opened.totalMs), opened.block(),
         QStringLiteral("window %1 ms, %2 rows").arg(opened.synchronousMs, 0, 'f', 1).arg(view->model()->rowCount()));

  // A second spreadsheet opened the same way: what the process does once (the first table's
  // fonts and styles, the string tables, the allocator tidying up after the store was filled)
  // stays out of this figure, as it does when the inventory is chosen again.
  {
    InventorySpreadsheetView* second = nullptr;
    const StepTiming again = open(second);
    report(QStringLiteral("open spreadsheet again (process warm)"), double(again.totalMs), again.block(),
           QStringLiteral("%1 rows").arg(second->model()->rowCount()));
    delete second;
  }
  // Back to the first spreadsheet, which the next steps use; its repaint belongs to none of them.
  detailColumn.setCurrentWidget(view);
  turnLoopFor(50);

  // Each run until the spreadsheet has painted its rows: the median time and the longest block.
  const auto repainted = [&](int runs, const std::function<void()>& step) {
    QList<double> times;
    Block longest;
    for (int run = 0; run < runs; ++run) {
      const StepTiming timing =
          timeStep(step, paints.painted(view, [&] { return !view->model()->isLoading(); }), 60000);
      times.append(double(timing.totalMs));
      if (timing.block().ms >= longest.ms) longest = timing.block();
    }
    std::sort(times.begin(), times.end());
    return std::pair{times[times.size() / 2], longest};
  };
  const auto [reload, reloadBlock] = repainted(7, [&] { view->model()->reload(); });
  report(QStringLiteral("re-read all copies after a store change"), reload, reloadBlock,
         QStringLiteral("median of 7 to painted rows"));

  Block slowestSort;
  for (int column = 0; column < InventorySpreadsheetModel::ColumnCount; ++column) {
    const Block sort = repainted(5, [&] { view->model()->clickHeader(column); }).second;
    if (sort.ms > slowestSort.ms) slowestSort = sort;
  }
  report(QStringLiteral("re-sort by a column header, slowest column"), slowestSort.ms, slowestSort,
         QStringLiteral("longest of 5 per column"));

  Block slowestKey;
  const QString typed = QStringLiteral("star wars");
  for (int length = 1; length <= typed.size(); ++length) {
    const Block key = repainted(1, [&] { view->searchField()->setText(typed.left(length)); }).second;
    if (key.ms > slowestKey.ms) slowestKey = key;
  }
  report(QStringLiteral("search keystroke to re-filtered table, slowest"), slowestKey.ms, slowestKey,
         QStringLiteral("%1 rows match").arg(view->model()->rowCount()));
  delete view;

  // The trash: open its list, then empty it (delete the listed copies and their entries, one save).
  QElapsedTimer openTrash;
  openTrash.start();
  TrashViewModel trash(context);
  const double trashOpened = milliseconds(openTrash);
  report(QStringLiteral("open trash list"), trashOpened, {trashOpened, -1},
         QStringLiteral("%1 copies").arg(trash.count()));
  const int entriesBefore = context.count(FetchRequest(PartInventoryEntry::entityName()));
  std::optional<std::optional<QString>> error;
  const StepTiming emptied = timeStep([&] { trash.emptyTrash([&](const auto& result) { error = result; }); },
                                      [&] { return error.has_value(); }, 60000);
  if (!emptied.done) std::fprintf(stderr, "the trash never emptied\n");
  const int entriesAfter = context.count(FetchRequest(PartInventoryEntry::entityName()));
  report(QStringLiteral("empty trash"), double(emptied.totalMs), emptied.block(),
         QStringLiteral("%1; checklist entries %2 -> %3")
             .arg(error && *error ? **error : QStringLiteral("saved"))
             .arg(entriesBefore)
             .arg(entriesAfter));
  std::printf("peak memory: %.0f MiB\n", benchmark::peakResidentMiB());
  return 0;
}
