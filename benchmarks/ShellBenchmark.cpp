// Measures the application shell over a full-size catalog and a store of owned copies: the time
// from the start of main() to a shown main window with its sidebar counts and catalog tree, and
// for each sidebar place how long choosing it blocks the main thread and how long until its list
// holds its rows. Usage: shell_benchmark <rebrickable.sqlite> [owned copies, default 2000]
// Runs offscreen; nothing touches the user's profile.

#include "BenchmarkApplication.h"
#include "BenchmarkSupport.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/PersistenceController.h"
#include "PaintsSeen.h"
#include "PlatformStyle.h"
#include "Services/AppUpdateService.h"
#include "Services/CatalogDatabaseService.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "TolvanMacApp.h"
#include "ViewModels/Minifigs/MinifigListViewModel.h"
#include "ViewModels/Parts/PartsBrowserViewModel.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/SidebarContentModel.h"
#include "Views/Sets/SetListView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>

using namespace pellworth;

namespace {

QElapsedTimer processClock;

void fillStore(PersistenceController& store, const RebrickableCatalog& catalog, int copies) {
  QStringList numbers = catalog.allSetNumbers().values();
  numbers.sort();
  ManagedObjectContext& context = store.viewContext();
  for (int i = 0; i < copies && !numbers.isEmpty(); ++i) {
    const QString number = numbers[(i * 7) % numbers.size()];
    auto set = context.insert<CatalogSet>();
    set->setValue(QStringLiteral("setNumber"), number);
    auto copy = context.insert<BrickSet>();
    copy->setId(QUuid::createUuid());
    copy->setCatalogSet(set.get());
    copy->setValue(QStringLiteral("isFavorite"), i % 5 == 0);
    copy->setValue(QStringLiteral("isTrashed"), i % 50 == 0);
  }
  context.save();
}

struct Place {
  const char* label;
  SidebarItem item;
};

// `sets`: the window's set list once made (looked for only until then: a search of the window's
// widgets at each poll would be most of the main thread's work).
bool listsIdle(ContentViewModel& model, const ContentView& content, QPointer<SetListView>& sets) {
  if (!sets) sets = content.findChild<SetListView*>();
  return !model.listVM()->isLoadingCatalog() && !model.minifigListVM()->isLoadingCatalog() &&
         !model.partsBrowserVM()->isLoading() && !(sets && sets->collectionModel()->isLoading());
}

}  // namespace

int main(int argc, char** argv) {
  processClock.start();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite> [owned copies]\n", argv[0]);
    return 2;
  }
  const int copies = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
  QTemporaryDir profile;
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  {
    PersistenceController seed(profile.filePath(QStringLiteral("Pellworth.sqlite")));
    fillStore(seed, *catalog, copies);
  }

  // The part measured as start-up: what main() does after the process has its application object.
  QElapsedTimer clock;
  clock.start();
  const qint64 seeded = processClock.elapsed();
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  benchmark::BenchmarkApplication services(profile.path(), store.viewContext(), catalog);

  TolvanMacApp application(services.services);
  application.start();
  MainWindow* window = application.mainWindows().first();
  ContentViewModel& model = *window->contentView()->model();
  const bool ready = benchmark::turnLoopUntil(
      [&] {
        return window->isVisible() && window->contentView()->sidebarContent()->content().counts.allSets > 0 &&
               !model.sidebarVM()->themeTree().isEmpty();
      },
      30000);
  const qint64 startMs = clock.elapsed();
  std::printf("owned copies: %d (distinct sets shown: %d)\n", copies,
              window->contentView()->sidebarContent()->content().counts.allSets);
  std::printf("start-up (services, store, windows) to a shown main window with counts and catalog tree: %lld ms (%s)\n",
              qint64(startMs), ready ? "ready" : "NOT READY");
  std::printf("(benchmark set-up before it, not counted: %lld ms)\n", seeded);
  benchmark::tableRow(QStringLiteral("start-up to a shown main window with counts and catalog tree"), double(startMs));

  const QList<Place> places{
      {"all sets", SidebarItem(SidebarItem::Kind::allSets)},
      {"catalog: all sets", SidebarItem(SidebarItem::Kind::catalogAll)},
      {"catalog: theme Star Wars (158)", SidebarItem::catalogTheme(158, QStringLiteral("Star Wars"))},
      {"favorites", SidebarItem(SidebarItem::Kind::favorites)},
      {"catalog: parts", SidebarItem(SidebarItem::Kind::catalogParts)},
      {"catalog: part category Bricks (11)", SidebarItem::catalogPartCategory(11, QStringLiteral("Bricks"))},
      {"catalog: minifigures", SidebarItem(SidebarItem::Kind::catalogMinifigs)},
      {"catalog: minifigure theme Star Wars", SidebarItem::catalogMinifigTheme(158, QStringLiteral("Star Wars"))},
      {"catalog: recently added", SidebarItem(SidebarItem::Kind::catalogRecentlyAdded)},
      {"trash", SidebarItem(SidebarItem::Kind::trash)},
      {"catalog: all themes", SidebarItem(SidebarItem::Kind::catalogAllThemes)},
      {"wishlist", SidebarItem(SidebarItem::Kind::wishlist)},
  };
  // The main thread's longest stretch without turning its event loop, measured by a heartbeat
  // timer while the selection is applied and its list loads. The first round meets each place
  // for the first time (its list, model and view made), the second comes back to it.
  double worstBlock = 0;
  QPointer<SetListView> setList;
  benchmark::PaintsSeen paints;
  for (int round = 0; round < 2; ++round) {
    for (const Place& place : places) {
      QElapsedTimer clock;
      clock.start();
      const benchmark::MainThreadHeartbeat heartbeat;
      const double busyBefore = benchmark::threadProcessorMs();
      model.sidebarVM()->setSelectedItem(place.item);
      const double synchronous = benchmark::milliseconds(clock);
      const double synchronousBusy = benchmark::threadProcessorMs() - busyBefore;
      (void)benchmark::waitForStep(
          heartbeat, paints.painted(window, [&] { return listsIdle(model, *window->contentView(), setList); }));
      const qint64 loaded = clock.elapsed();
      // Work the place defers past its first paint counts to it too.
      benchmark::turnLoopFor(50);
      benchmark::Block block = heartbeat.longestBlock();
      if (synchronous > block.ms) block = {synchronous, synchronousBusy};
      worstBlock = std::max(worstBlock, block.ms);
      const QString label =
          QStringLiteral("switch to %1%2")
              .arg(QString::fromUtf8(place.label), round == 0 ? QStringLiteral(" (first)") : QString());
      std::printf("%-56s selection applied in %5.1f ms, longest block %5.1f ms (busy %5.1f ms), rows after %4lld ms\n",
                  qPrintable(label), synchronous, block.ms, block.busyMs, loaded);
      benchmark::tableRow(label, double(loaded), block);
    }
  }
  std::printf("longest main-thread block of a switch: %.1f ms\n", worstBlock);
  std::printf("peak memory: %.0f MiB\n", benchmark::peakResidentMiB());
  return 0;
}
