// Measures the parts checklist on the largest inventory of a full-size catalog (the set with the
// most part lines): opening the window until its rows are painted, typing in its search, marking
// all complete and resetting, every sort, the grid, and printing the missing parts to a PDF. Each
// step prints the main thread's longest block and its total time.
// Usage: checklist_benchmark <rebrickable.sqlite> [lines, default 5000]
// A copy of the catalog gets a set of that many part lines (distinct parts and colours of the real
// inventories) and eight figures, since a catalog's largest inventory is small beside what a
// collector's largest sets reach; with 0 lines the catalog's own largest inventory is measured.
// Runs offscreen; pictures are not fetched (the image cache has no network), except in the last
// step: printing with no network, click to print dialog, with the pictures asked of their real hosts
// through the real transport, once as the machine's own resolver fails them and once with the
// network monitor reporting no connection. Run it where there is no network (`unshare -rn`).

#include "FilterChipStrip.h"
#include "Images/ImageCacheService.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/PersistenceController.h"
#include "PlatformStyle.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "StepTiming.h"
#include "UserDefaults.h"
#include "ViewBenchmarkSupport.h"
#include "ViewModels/Parts/PartsChecklistViewModel.h"
#include "Views/Parts/PartsChecklistWindow.h"
#include "Views/Parts/PartsTab.h"
#include "Views/Shell/IdleWarmUp.h"

#include <sqlite3.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace pellworth;

namespace {

// The set whose newest inventory has the most part lines.
QString largestInventory(const QString& path, int& lines) {
  sqlite3* db = nullptr;
  QString number;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    const char* sql =
        "SELECT i.set_num, COUNT(*) AS n FROM inventories i JOIN inventory_parts ip ON ip.inventory_id = i.id "
        "WHERE i.set_num NOT LIKE 'fig-%' AND i.version = (SELECT MAX(version) FROM inventories j WHERE "
        "j.set_num = i.set_num) GROUP BY i.id ORDER BY n DESC LIMIT 1";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      number = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      lines = sqlite3_column_int(statement, 1);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return number;
}

// Copies the catalog into `folder` and adds the set "bench-1" with `lines` part lines and eight
// figures held twice each; the copy's path.
QString catalogWithLargeSet(const QString& path, const QString& folder, int lines) {
  const QString copy = folder + QStringLiteral("/rebrickable.sqlite");
  if (!QFile::copy(path, copy)) return {};
  sqlite3* db = nullptr;
  if (sqlite3_open(copy.toUtf8().constData(), &db) != SQLITE_OK) return {};
  const QByteArray sql =
      QStringLiteral(
          "INSERT INTO sets VALUES ('bench-1', 'Benchmark Set', 2026, 1, %1, NULL);"
          "INSERT INTO inventories VALUES ((SELECT MAX(id) + 1 FROM inventories), 1, 'bench-1');"
          "INSERT INTO inventory_parts SELECT (SELECT id FROM inventories WHERE set_num = 'bench-1'), "
          "part_num, color_id, 1 + abs(random() % 12), 0, MIN(img_url) FROM inventory_parts "
          "GROUP BY part_num, color_id LIMIT %1;"
          "INSERT INTO inventory_minifigs SELECT (SELECT id FROM inventories WHERE set_num = "
          "'bench-1'), set_num, 2 FROM inventories WHERE set_num LIKE 'fig-%' LIMIT 8;")
          .arg(lines)
          .toUtf8();
  const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok ? copy : QString();
}

// Click to print dialog with the real transport and a fresh picture cache: how long the pictures
// take to fail, and how long the print dialog itself takes to be made (its printer list).
void printWithoutNetwork(const std::function<std::unique_ptr<PartsChecklistWindow>(ImageCacheService&)>& open,
                         const QString& folder) {
  const std::pair<const char*, bool> modes[] = {{"no monitor report (the resolver decides)", false},
                                                {"the monitor reports no connection", true}};
  for (const auto& [label, offline] : modes) {
    ImageCacheConfiguration configuration;
    configuration.applicationFolder = folder + u'/' + QString::number(int(offline));
    configuration.transport = std::make_shared<CurlHttpTransport>();
    configuration.isOffline = [offline = offline] { return offline; };
    ImageCacheService images(configuration);
    std::unique_ptr<PartsChecklistWindow> window = open(images);
    (void)benchmark::turnLoopUntil([&] { return !window->viewModel().isLoading(); }, 60000);
    QElapsedTimer clock;
    qint64 picturesMs = -1;
    qint64 dialogMs = 0;
    qsizetype pictures = 0;
    const qsizetype lines = window->viewModel().missingItemsForPrint().size();
    window->setPrintRunner([&](QWidget* parent, const MissingPartsDocument& document) {
      picturesMs = clock.elapsed();
      pictures = document.partImages.size() + (document.setImage.isNull() ? 0 : 1);
      QPrinter printer(QPrinter::HighResolution);
      QPrintDialog dialog(&printer, parent);
      dialogMs = clock.elapsed() - picturesMs;
    });
    clock.start();
    window->printMissingParts();
    (void)benchmark::turnLoopUntil([&] { return picturesMs >= 0; }, 600000);
    std::printf(
        "print, %s: click to dialog %lld ms (pictures %lld ms, the dialog made in %lld ms); %lld of %lld "
        "pictures\n",
        label, picturesMs + dialogMs, picturesMs, dialogMs, qint64(pictures), qint64(lines + 1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite> [lines]\n", argv[0]);
    return 2;
  }
  QTemporaryDir profile;
  QString path = QString::fromLocal8Bit(argv[1]);
  const int syntheticLines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
  if (syntheticLines > 0) path = catalogWithLargeSet(path, profile.path(), syntheticLines);
  const auto catalog = RebrickableCatalog::openDefault({path});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  int inventoryLines = 0;
  const QString number = largestInventory(path, inventoryLines);
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  ManagedObjectContext& context = store.viewContext();
  auto set = context.insert<CatalogSet>();
  set->setSetNumber(number);
  if (const auto row = catalog->setByNumber(number)) {
    set->setName(row->name);
    set->setImageURL(row->imgURL.value_or(QStringLiteral("https://cdn.rebrickable.com/media/sets/%1.jpg").arg(number)));
  }
  auto copy = context.insert<BrickSet>();
  copy->setId(QUuid::createUuid());
  copy->setCatalogSet(set.get());
  context.save();
  UserDefaults defaults(profile.filePath(QStringLiteral("UserDefaults.json")));
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = profile.path();
  configuration.transport = std::make_shared<benchmark::OfflineTransport>();
  ImageCacheService images(configuration);
  const CatalogSource source = [catalog] { return catalog; };

  std::printf("set %s: %d inventory lines (newest version)\n", qPrintable(number), inventoryLines);
  double worst = 0;
  {
    // Every line gets a stored count first, so the window opens over a full set of entries.
    PartsChecklistViewModel model(copy, context, source);
    model.load();
    (void)benchmark::turnLoopUntil([&] { return !model.isLoading(); }, 60000);
    std::printf("checklist lines: %lld\n", qint64(model.items().size()));
    worst = std::max(worst, benchmark::measureStep(
                                "mark all complete, creating every entry", [&] { model.markAllComplete(); },
                                [&] { return !model.isSaving(); }));
  }

  const auto openWindow = [&] {
    auto opened = std::make_unique<PartsChecklistWindow>(
        std::make_unique<PartsChecklistViewModel>(copy, context, source), defaults, &images);
    opened->setAttribute(Qt::WA_DeleteOnClose, false);
    opened->resize(900, 700);
    opened->show();
    return opened;
  };
  // The rows count as painted when the window system has painted them, and the chips when their
  // strip has been: a grab would paint the whole window a second time beside the window's own
  // paint.
  benchmark::PaintsSeen paints;
  const auto rowsPainted = [&](PartsChecklistWindow& shown) {
    if (shown.currentContent() != shown.linesView()) return false;
    if (!paints.seen(shown.linesView()->viewport())) return false;
    return shown.colorChips()->cardCount() == 0 || paints.seen(shown.colorChips());
  };
  std::unique_ptr<PartsChecklistWindow> window;
  // A step is done when the window has painted what it changed.
  const auto painted = [&] { return paints.painted(window.get()); };
  // A bulk action is done once its save has ended and its counts are painted.
  const auto savedAndPainted = [&] {
    return paints.painted(window.get(), [&] { return !window->viewModel().isSaving(); });
  };
  // The application warms fonts, styles and symbols once its main window is idle, before any
  // checklist can be opened. That window's first paint has already read the system's fonts; a
  // stand-in does so here, or the warm-up would count the font configuration's loading.
  QLabel mainWindow(QStringLiteral("Pellworth"));
  mainWindow.show();
  (void)benchmark::turnLoopUntil([&] { return paints.seen(&mainWindow); }, 10000);
  bool warmed = false;
  worst = std::max(worst, benchmark::measureStep(
                              "first openings warmed while idle",
                              [&] { warmUpFirstOpenings(&app, [&] { warmed = true; }); }, [&] { return warmed; }));
  worst = std::max(worst, benchmark::measureStep(
                              "open the window until its rows are painted",
                              [&] {
                                paints.restart();
                                window = openWindow();
                              },
                              [&] { return rowsPainted(*window); }));
  {
    // A second window on the same copy: the process's first window (fonts, styles, string tables)
    // stays out of this figure, as it does in the application.
    std::unique_ptr<PartsChecklistWindow> again;
    worst = std::max(worst, benchmark::measureStep(
                                "open it again (process warm)",
                                [&] {
                                  paints.restart();
                                  again = openWindow();
                                },
                                [&] { return rowsPainted(*again); }));
  }
  PartsChecklistViewModel& model = window->viewModel();
  std::printf("  complete lines: %d of %lld\n", model.completeItemCount(), qint64(model.items().size()));

  double slowestKey = 0;
  for (const QChar c : QStringLiteral("brick")) {
    slowestKey = std::max(slowestKey, benchmark::measureStep(
                                          QStringLiteral("search: keystroke \"%1\"").arg(c),
                                          [&] { QTest::keyClick(window->searchField(), c.toLatin1()); }, painted()));
  }
  worst = std::max(worst, slowestKey);
  worst = std::max(worst, benchmark::measureStep(
                              "search cleared", [&] { window->searchField()->clear(); }, painted()));
  worst = std::max(worst, benchmark::measureStep(
                              "reset all", [&] { model.resetAll(); }, savedAndPainted()));
  worst = std::max(worst,
                   benchmark::measureStep(
                       "mark all complete (entries made anew)", [&] { model.markAllComplete(); }, savedAndPainted()));
  worst = std::max(worst, benchmark::measureStep(
                              "reset all again", [&] { model.resetAll(); }, savedAndPainted()));
  for (const char* mode : {"Quantity", "Part Number", "Completion", "Name"}) {
    const QString label = QStringLiteral("sort by ") + QString::fromLatin1(mode);
    worst = std::max(
        worst,
        benchmark::measureStep(
            label,
            [&] { window->sortPicker()->setCurrentIndex(window->sortPicker()->findText(QString::fromLatin1(mode))); },
            painted()));
  }
  worst = std::max(worst, benchmark::measureStep(
                              "group by none", [&] { window->groupPicker()->setCurrentIndex(0); }, painted()));
  worst = std::max(worst, benchmark::measureStep(
                              "grid painted", [&] { window->setGridView(true); }, painted()));
  worst = std::max(worst, benchmark::scrollThrough("grid: scroll 30 pages and paint", window->linesView(),
                                                   int(window->viewModel().items().size()), 30));
  window->setGridView(false);

  const QString pdf = profile.filePath(QStringLiteral("missing.pdf"));
  bool chosen = false;
  QElapsedTimer printing;
  QElapsedTimer writing;
  window->setPrintDeviceChooser([&](QWidget*) {
    writing.start();
    auto writer = std::make_shared<QPdfWriter>(pdf);
    writer->setPageSize(QPageSize(QPageSize::A4));
    chosen = true;
    return writer;
  });
  const double printBlock = benchmark::measureStep(
      "print the missing parts to a PDF (painted in the background)",
      [&] {
        printing.start();
        window->printMissingParts();
      },
      [&] { return chosen && !window->isPrinting(); });
  std::printf("  PDF: %lld ms from the button to the file (%lld ms writing), %.1f MiB, %lld lines\n",
              printing.elapsed(), writing.elapsed(), double(QFileInfo(pdf).size()) / 1048576.0,
              qint64(model.missingItemsForPrint().size()));
  worst = std::max(worst, printBlock);
  std::printf("longest main-thread block of any step: %.1f ms\n", worst);
  window.reset();
  printWithoutNetwork(
      [&](ImageCacheService& fresh) {
        auto opened = std::make_unique<PartsChecklistWindow>(
            std::make_unique<PartsChecklistViewModel>(copy, context, source), defaults, &fresh);
        opened->show();
        return opened;
      },
      profile.filePath(QStringLiteral("print-pictures")));

  // The read-only parts tab of the same set.
  std::printf("\nparts tab\n");
  std::unique_ptr<PartsTab> tab;
  const auto tabPainted = [&] { return paints.painted(tab.get(), [&] { return !tab->viewModel().isLoading(); }); };
  // The rows count as painted when the tab itself has painted its lines after the load, and the
  // chips when their strip has been (a grab would paint the whole tab a second time, in the
  // load's own turn).
  double tabWorst = benchmark::measureStep(
      "parts tab: shown until its rows are painted",
      [&] {
        paints.restart([&] { return tab && !tab->viewModel().isLoading(); });
        tab = std::make_unique<PartsTab>(number, defaults, source, &images);
        tab->resize(800, 700);
        tab->show();
      },
      [&] {
        if (tab->viewModel().isLoading()) return false;
        return paints.seen(tab->linesView()->viewport()) &&
               (tab->colorChips()->cardCount() == 0 || paints.seen(tab->colorChips()));
      });
  paints.restart();
  for (int group = 0; group < 3; ++group) {
    tabWorst = std::max(tabWorst, benchmark::measureStep(
                                      QStringLiteral("parts tab: regroup by ") + tab->groupPicker()->itemText(group),
                                      [&] { tab->groupPicker()->setCurrentIndex(group); }, tabPainted()));
  }
  for (const QChar c : QStringLiteral("plate")) {
    tabWorst = std::max(tabWorst, benchmark::measureStep(
                                      QStringLiteral("parts tab: search keystroke \"%1\"").arg(c),
                                      [&] { QTest::keyClick(tab->searchField(), c.toLatin1()); }, tabPainted()));
  }
  std::printf("longest main-thread block of the parts tab: %.1f ms\n", tabWorst);
  std::printf("peak memory: %.0f MiB\n", benchmark::peakResidentMiB());
  return 0;
}
