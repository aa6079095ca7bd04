// Measures the collection CSV over a full-size catalog: the import of a file of owned copies with
// their parts checklists into an empty profile (on a worker thread, as the main window runs it,
// with the view context merging on the main thread), then the export of the same collection (a
// worker building the text from a background context, another writing the file), the main thread's longest stretch
// without turning its event loop during each, and the peak memory.
//
//   collection_csv_benchmark <rebrickable.sqlite> [owned copies, default 2000] [part counts, default 500000]
//   collection_csv_benchmark <rebrickable.sqlite> rows|cell|colors|full|large[-at-limit]
//   collection_csv_benchmark <rebrickable.sqlite> window[:rows|cell|colors|full|large[-at-limit]]
//
// The second form imports one hostile file into an empty profile, each in a process of its own so
// the peak memory is its own: 1,000,000 short owned-copy rows (about 29 MB), one copy whose parts
// cell holds 9.4 MB of distinct parts, one whose cell names one part in 9.4 MB of distinct colour
// ids, rows with every column filled up to the size limit, or a file just above the import's size
// limit; with "-at-limit", the largest such file the import accepts (as many rows, distinct parts
// or bytes as it takes).
//
// The third imports through the real main window, open over the store: the file (the 2,000-copy
// one, or the hostile one named) handed to the window's import command, until the alert that ends
// it is up and the window has taken the change in (the merge, the sidebar's counts); the main
// thread's longest block throughout.
//
// Runs offscreen in a temporary profile.
#include "BenchmarkApplication.h"
#include "BenchmarkSupport.h"
#include "CollectionFiles/PartsListCodec.h"
#include "Concurrency/BackgroundWork.h"
#include "Files/AtomicFileWrite.h"
#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PersistenceController.h"
#include "Model/WishlistItem.h"
#include "PlatformStyle.h"
#include "Services/CSVExportImportService.h"
#include "Services/MinifigSync.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/SidebarContentModel.h"
#include "Views/CollectionFiles/CollectionFileCommands.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellViews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cstdio>

using namespace pellworth;

namespace {

using benchmark::milliseconds;

// The file an export of `copies` owned copies would give: two copies of each set, each copy
// with owned counts for `partCounts / copies` lines: its set's catalog lines, then further parts
// in other colours (the catalog's inventories are small; large sets have hundreds of lines).
QByteArray sourceFile(const RebrickableCatalog& catalog, int copies, int partCounts, qint64* countsWritten) {
  QStringList numbers = catalog.allSetNumbers().values();
  std::sort(numbers.begin(), numbers.end());
  struct Candidate {
    QString number;
    QList<PartsListCodec::Entry> lines;
    qsizetype catalogLines = 0;  // the first lines are the catalog's; an export implies only their colours
  };
  QList<Candidate> sets;
  QList<PartsListCodec::Entry> pool;  // parts in colours, to make sets larger
  for (const QString& number : numbers) {
    if (sets.size() >= (copies + 1) / 2) break;
    const auto lines = catalog.inventoryParts(number);
    if (lines.isEmpty()) continue;
    Candidate set{number, {}};
    for (const auto& line : lines)
      if (!line.isSpare)
        set.lines.append({line.partNum, line.colorID, std::nullopt, std::max(1, line.quantity), false});
    set.catalogLines = set.lines.size();
    pool += set.lines;
    sets.append(set);
  }
  const int perCopy = partCounts / copies;
  for (qsizetype k = 0; k < sets.size(); ++k) {
    QSet<QString> seen;
    for (const auto& entry : sets[k].lines) seen.insert(PartsListCodec::sortKey(entry));
    for (qsizetype j = 0; sets[k].lines.size() < perCopy && j < pool.size(); ++j) {
      PartsListCodec::Entry extra = pool[(k * 7919 + j * 31) % pool.size()];
      extra.colorID = (*extra.colorID + int(k % 5) + 1) % 100;
      if (!seen.contains(PartsListCodec::sortKey(extra))) {
        seen.insert(PartsListCodec::sortKey(extra));
        sets[k].lines.append(extra);
      }
    }
  }

  QString text = CSVExportImportService::columns(CSVExportOptions::PartsListMode::present).join(u',');
  *countsWritten = 0;
  for (int i = 0; i < copies; ++i) {
    const Candidate& set = sets[(i / 2) % sets.size()];
    const auto colorContext = PartsListCodec::buildColorContext(set.lines.mid(0, set.catalogLines));
    QList<PartsListCodec::Entry> owned = set.lines.mid(0, perCopy);
    for (auto& entry : owned) entry.quantity = std::max(1, entry.quantity - i % 2);
    *countsWritten += owned.size();
    text += QStringLiteral(
                "\nREF-%1,%2,,,,,2024-01-%3T10:00:00Z,%4,\"Notes of copy %1,\nsecond line\",purchased,,,%5.99,EUR,used,"
                "good,good,built,applied,complete,false,,,,,,owned,")
                .arg(i)
                .arg(set.number)
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                .arg(i % 5 == 0 ? "true" : "false")
                .arg(i % 300) +
            PartsListCodec::encode(owned, &colorContext);
  }
  // Held as a file read back holds it: toUtf8 leaves room for three bytes a character.
  QByteArray bytes = text.toUtf8();
  bytes.squeeze();
  return bytes;
}

// "<kind>-at-limit" is the largest file of that kind the import still accepts.
QByteArray hostileFile(const RebrickableCatalog& catalog, const QByteArray& kind) {
  const bool atLimit = kind.endsWith("-at-limit");
  QByteArray bytes;
  if (kind.startsWith("rows")) {
    QStringList numbers = catalog.allSetNumbers().values();
    std::sort(numbers.begin(), numbers.end());
    bytes = "id,set_number,set_name\n";
    const int rows = atLimit ? CSVExportImportService::kMaxImportRows : 1000000;
    for (int i = 0; i < rows; ++i)
      bytes += QStringLiteral("R%1,%2,Copy %3\n")
                   .arg(i, 7, 10, QLatin1Char('0'))
                   .arg(numbers[i % 2000])
                   .arg(i % 1000)
                   .toUtf8();
  } else if (kind.startsWith("colors")) {
    bytes = "id,set_number,parts_owned\nA,10179-1,";
    for (int i = 0; bytes.size() < 9400000; ++i) bytes += QStringLiteral("3001/%1 ").arg(i).toUtf8();
  } else if (kind.startsWith("full")) {
    // As many rows as the import takes, every column filled, up to its size limit.
    QStringList numbers = catalog.allSetNumbers().values();
    std::sort(numbers.begin(), numbers.end());
    bytes = CSVExportImportService::columns(CSVExportOptions::PartsListMode::present).join(u',').toUtf8();
    const int rows = atLimit ? CSVExportImportService::kMaxImportRows : CSVExportImportService::kMaxImportRows + 1;
    const qint64 perRow = (CSVExportImportService::kMaxImportBytes - bytes.size()) / rows - 1;
    for (int i = 0; i < rows; ++i) {
      QByteArray row = QStringLiteral(
                           "\nREF-%1,%2,Set name %3,2015,Theme %4,%5,2024-01-02T10:00:00Z,true,,purchased,"
                           "2023-12-24T00:00:00Z,Shop %6,%7.99,EUR,used,good,good,built,applied,complete,true,sold,"
                           "2025-01-01T00:00:00Z,%8.50,EUR,sold on,owned,2x3001/4 3x3020/0")
                           .arg(i)
                           .arg(numbers[i % numbers.size()])
                           .arg(i % 977)
                           .arg(i % 31)
                           .arg(100 + i % 900)
                           .arg(i % 57)
                           .arg(i % 300)
                           .arg(i % 200)
                           .toUtf8();
      // Notes fill the row to its share of the limit.
      const qsizetype notes = row.indexOf(",true,,purchased") + 6;
      row.insert(notes, QByteArray(std::max<qint64>(0, perRow - row.size()), 'n'));
      bytes += row;
    }
  } else if (kind.startsWith("cell")) {
    bytes = "id,set_number,parts_owned\nA,10179-1,";
    for (int i = 0; atLimit ? i < CSVExportImportService::kMaxImportPartNumbers : bytes.size() < 9400000; ++i)
      bytes += QStringLiteral("2xp%1/%2 ").arg(i).arg(i % 200).toUtf8();
  } else {
    bytes = "set_number,notes\n6000-1,";
    bytes.append(CSVExportImportService::kMaxImportBytes + (atLimit ? 0 : 1) - bytes.size(), 'n');
  }
  bytes.squeeze();
  return bytes;
}

// Runs `work` on a worker while the main thread turns its event loop; reports the wall time and
// the main thread's longest block.
template <typename Work>
auto onWorker(const char* what, Work work) {
  benchmark::MainThreadHeartbeat heartbeat;
  QElapsedTimer timer;
  timer.start();
  const double processorBefore = benchmark::processorMs();
  const auto switchesBefore = benchmark::ContextSwitches::now();
  decltype(work()) result{};
  bool done = false;
  QObject receiver;
  runInBackground(&receiver, std::move(work), [&](auto value) {
    result = std::move(value);
    done = true;
  });
  (void)benchmark::waitForStep(
      heartbeat, [&] { return done; }, 3600000);
  const double elapsed = milliseconds(timer);
  // Let the view context take the merge the work queued, and count it as main-thread work.
  benchmark::turnLoopFor(50);
  std::printf(
      "%-34s %9.1f ms (processor %9.1f ms), longest main-thread block %7.1f ms (busy %4.1f ms), peak memory %6.1f "
      "MiB\n",
      what, elapsed, benchmark::processorMs() - processorBefore, heartbeat.longestGapMs(),
      heartbeat.longestBlock().busyMs, benchmark::peakResidentMiB());
  benchmark::tableRow(QString::fromUtf8(what), elapsed, heartbeat.longestBlock());
  (benchmark::ContextSwitches::now() - switchesBefore).print(what);
  return result;
}

// The import as a user runs it: the main window open over the store, the file handed to its import
// command; ends once the alert that closes the import is up and the window has taken the change
// in (its lists read again and its sidebar recounted). Prints and records the main thread's
// longest block.
void importThroughWindow(const std::shared_ptr<RebrickableCatalog>& catalog, const QTemporaryDir& profile,
                         const QByteArray& file, const QString& label) {
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  benchmark::BenchmarkApplication services(profile.path(), store.viewContext(), catalog);
  services.installCollectionFileCommands(store);
  TolvanMacApp application(services.services);
  application.start();
  MainWindow* window = application.mainWindows().first();
  (void)benchmark::turnLoopUntil([&] { return window->isVisible(); }, 30000);
  benchmark::turnLoopFor(500);  // the window's first lists and counts

  const QString path = profile.filePath(QStringLiteral("import.csv"));
  QFile written(path);
  written.open(QIODevice::WriteOnly);
  written.write(file);
  written.close();
  const auto alertUp = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) return true;
    return false;
  };

  const benchmark::MainThreadHeartbeat heartbeat;
  QElapsedTimer clock;
  clock.start();
  const auto switchesBefore = benchmark::ContextSwitches::now();
  ShellViews::shared().importInventory(*window->contentView(), path);
  const bool ended = benchmark::turnLoopUntil(alertUp, 600000);
  const double elapsed = milliseconds(clock);
  (benchmark::ContextSwitches::now() - switchesBefore).print("until the alert");
  benchmark::turnLoopFor(1000);  // the merge, and the reads and counts it starts on workers
  // The sidebar's counts of a large import land seconds later; their landing counts too.
  const SidebarContentModel* sidebar = window->contentView()->sidebarContent();
  (void)benchmark::turnLoopUntil([&] { return !sidebar->isRecounting(); }, 600000);
  benchmark::turnLoopFor(500);
  const benchmark::Block block = heartbeat.longestBlock();
  std::printf("%-44s %9.1f ms%s, longest main-thread block %7.1f ms (busy %5.1f ms), %d sets in the sidebar\n",
              qPrintable(label), elapsed, ended ? "" : " (NO ALERT)", block.ms, block.busyMs,
              window->contentView()->sidebarContent()->content().counts.allSets);
  benchmark::tableRow(label, elapsed, block);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: collection_csv_benchmark <rebrickable.sqlite> [copies] [part counts]\n");
    return 2;
  }
  QByteArray hostile = argc > 2 && !std::isdigit(static_cast<unsigned char>(argv[2][0])) ? argv[2] : "";
  const bool throughWindow = hostile.startsWith("window");
  if (throughWindow) hostile = hostile.mid(int(qstrlen("window:")));
  const int copies = argc > 2 && !throughWindow && hostile.isEmpty() ? QByteArray(argv[2]).toInt() : 2000;
  const int partCounts = argc > 3 ? QByteArray(argv[3]).toInt() : 500000;
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  QTemporaryDir profile;
  if (throughWindow) {
    qint64 countsWritten = 0;
    const QByteArray file =
        hostile.isEmpty() ? sourceFile(*catalog, copies, partCounts, &countsWritten) : hostileFile(*catalog, hostile);
    std::printf("file: %.1f MiB\n", double(file.size()) / (1 << 20));
    importThroughWindow(
        catalog, profile, file,
        QStringLiteral("import through the main window (%1)")
            .arg(hostile.isEmpty() ? QStringLiteral("%1 copies").arg(copies) : QString::fromLatin1(hostile)));
    return 0;
  }
  UserDefaults defaults(profile.filePath(QStringLiteral("defaults.json")));
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  store.viewContext().setAutomaticallyMergesChanges(true);

  if (!hostile.isEmpty()) {
    const QByteArray file = hostileFile(*catalog, hostile);
    std::printf("hostile file (%s): %.1f MiB; peak memory before %6.1f MiB\n", hostile.constData(),
                double(file.size()) / (1 << 20), benchmark::peakResidentMiB());
    const MinifigSyncEnvironment environment{catalog, &defaults, {}};
    const auto outcome = onWorker("import of the hostile file", [&] {
      try {
        const auto context = store.newBackgroundContext();
        const auto result = CSVExportImportService::importCSV(file, *context, environment);
        return QStringLiteral("created %1, unplaced parts %2").arg(result.created).arg(result.unplacedParts);
      } catch (const CSVExportImportService::ImportError& error) {
        return QStringLiteral("refused: ") + error.errorDescription();
      }
    });
    std::printf("  %s\n", qPrintable(outcome));
    return 0;
  }

  qint64 countsWritten = 0;
  const QByteArray file = sourceFile(*catalog, copies, partCounts, &countsWritten);
  std::printf("file: %d copies, %lld owned part counts, %.1f MiB; peak memory before %6.1f MiB\n", copies,
              countsWritten, double(file.size()) / (1 << 20), benchmark::peakResidentMiB());

  const MinifigSyncEnvironment environment{catalog, &defaults, {}};
  const auto result = onWorker("import into an empty profile", [&] {
    const auto context = store.newBackgroundContext();
    return std::optional(CSVExportImportService::importCSV(file, *context, environment));
  });
  std::printf("  created %d, updated %d, unplaced parts %d, ignored values %lld, stored counts %d\n", result->created,
              result->updated, result->unplacedParts, qlonglong(result->ignoredValues.size()),
              store.newBackgroundContext()->count(FetchRequest(PartInventoryEntry::entityName())));

  QByteArray exported = onWorker("export (mode present)", [&] {
    const auto context = store.newBackgroundContext();
    const auto owned = context->fetch<BrickSet>(
        FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("isTrashed == NO")),
                     {SortDescriptor(QStringLiteral("catalogSet.setNumber"), true)}));
    const auto wishes = context->fetch<WishlistItem>(FetchRequest(WishlistItem::entityName()));
    const auto figures = context->fetch<MinifigCollectionItem>(FetchRequest(MinifigCollectionItem::entityName()));
    return CSVExportImportService::exportCSV(owned, wishes, figures, {true, CSVExportOptions::PartsListMode::present})
        .toUtf8();
  });
  std::printf("export text: %.1f MiB\n", double(exported.size()) / (1 << 20));
  const QString exportPath = profile.filePath(QStringLiteral("export.csv"));
  const auto failure =
      onWorker("write it (on a worker, as the window)", [&] { return writeFileAtomically(exportPath, exported); });
  if (failure) std::fprintf(stderr, "the export was not written: %s\n", qPrintable(*failure));
  exported = {};  // written, as the main window lets it go

  // Read back as the main window reads a file it imports.
  QFile written(exportPath);
  written.open(QIODevice::ReadOnly);
  const QByteArray reread = written.readAll();
  const auto again = onWorker("re-import (every row matches)", [&] {
    const auto context = store.newBackgroundContext();
    return std::optional(CSVExportImportService::importCSV(reread, *context, environment));
  });
  std::printf("  created %d, updated %d; peak memory %6.1f MiB\n", again->created, again->updated,
              benchmark::peakResidentMiB());
  return 0;
}
