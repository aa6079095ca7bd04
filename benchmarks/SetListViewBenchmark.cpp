// Measures the set list views over a full-size catalog and a store of owned copies: how long the
// main thread blocks when a place is chosen and until its table is painted, switching to the
// grid, walking the grid's cards by key, scrolling the grid a page at a time, re-sorting from a header click, and from
// the last keystroke of a catalog search to the updated list (after the 200 ms pause). Usage: set_list_view_benchmark
// <rebrickable.sqlite> [owned copies, default 2000] Runs offscreen; pictures are not fetched (the image cache has no
// network).

#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "Images/ImageCacheService.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/PersistenceController.h"
#include "NotificationCenter.h"
#include "PlatformStyle.h"
#include "ProductPhoto.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "StepTiming.h"
#include "UserDefaults.h"
#include "ViewBenchmarkSupport.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/ShellStore.h"
#include "Views/Sets/SetCardGridView.h"
#include "Views/Sets/SetListView.h"
#include "Views/Sets/SetTableView.h"
#include "Views/Sets/ThemeBrowserView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace pellworth;

namespace {

void fillStore(ManagedObjectContext& context, const RebrickableCatalog& catalog, int copies) {
  QStringList numbers = catalog.allSetNumbers().values();
  // Sorted so that the same catalog always gives the same copies, whatever order the container
  // returns.
  numbers.sort();
  for (int i = 0; i < copies && !numbers.isEmpty(); ++i) {
    const QString number = numbers[(i * 7) % numbers.size()];
    const auto row = catalog.setByNumber(number);
    auto set = context.insert<CatalogSet>();
    set->setSetNumber(number);
    // A number without a catalog row still gets its set and copy, only without name, year, pieces
    // and picture, so the number of copies stays as asked.
    if (row) {
      set->setName(row->name);
      set->setYear(qint16(row->year));
      set->setPieceCount(row->numParts);
      set->setImageURL(row->imgURL);
    }
    auto copy = context.insert<BrickSet>();
    copy->setId(QUuid::createUuid());
    copy->setCatalogSet(set.get());
    copy->setIsFavorite(i % 5 == 0);
    // Every copy is a day older than the one before, so the dates are spread out: copy 0 is from
    // today and copy 1999 from 1999 days ago.
    copy->setDateAdded(QDateTime::currentDateTimeUtc().addDays(-i));
  }
  context.save();
}

}  // namespace

// Returns 2 without a catalog path and 1 when the catalog does not open. The steps drive one
// window in sequence, and each relies on the place, the layout and the rows the previous one left,
// so their order matters.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Placed right after the application so that it is destroyed after the views, models and store
  // below, yet before the application itself.
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite> [owned copies]\n", argv[0]);
    return 2;
  }
  const int copies = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  // Declared ahead of the store, the defaults and the image cache, which keep their files in it,
  // because the folder is deleted when this object goes.
  QTemporaryDir profile;
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  fillStore(store.viewContext(), *catalog, copies);
  UserDefaults defaults(profile.filePath(QStringLiteral("UserDefaults.json")));
  NotificationCenter center;
  ContentViewModel::Environment environment;
  // The environment holds plain pointers to the defaults, the context and the notification center.
  // They are declared above the window and so outlive it.
  environment.defaults = &defaults;
  environment.viewContext = &store.viewContext();
  environment.catalog = [catalog] { return catalog; };
  // Built from two members of the same environment, so the catalog and the context have to be
  // assigned first.
  environment.lookup = SidebarItemLookup::make(environment.catalog, environment.viewContext);
  environment.notifications = &center;
  ContentViewModel window(SceneStorage(QStringLiteral("bench"), defaults), environment);
  ImageCacheConfiguration configuration;
  // Puts the image cache inside the temporary profile, so every run starts without pictures and
  // leaves none behind.
  configuration.applicationFolder = profile.path();
  configuration.transport = std::make_shared<benchmark::OfflineTransport>();
  ImageCacheService images(configuration);
  SetListView view(window, nullptr, &images);
  view.resize(600, 900);
  view.show();
  (void)QTest::qWaitForWindowExposed(&view);
  SetListViewModel& list = *window.listVM();
  // A step ends when the view has painted what it changed.
  benchmark::PaintsSeen paints;
  // Each call builds a new condition for one step. As an argument it is built before measureStep
  // runs the action, so it is already in place when the change happens.
  const auto painted = [&] { return paints.painted(&view); };
  const auto idle = [&] { return !list.isLoadingCatalog(); };
  // The collection's rows have landed and the view has painted them.
  const auto collectionPainted = [&] {
    // Asks for both because a paint can come while the read is still running, and would then show
    // the old rows.
    return paints.painted(&view, [&] { return !view.collectionModel()->isLoading(); });
  };
  std::printf("owned copies: %d\n", copies);

  // Collects the largest figure of all measured steps for the last line. The switches between
  // steps that are not measured do not count.
  double worst = 0;
  worst = std::max(worst, benchmark::measureStep(
                              "collection: all sets, table painted",
                              [&] { window.sidebarVM()->setSelectedItem(SidebarItem()); }, collectionPainted()));
  std::printf("  rows: %d\n", view.collectionModel()->rowCount());
  QHeaderView* header = view.collectionTable()->horizontalHeader();
  worst =
      std::max(worst, benchmark::measureStep(
                          "collection: re-sort by set number (header click)",
                          [&] {
                            // Aims at the middle of column 1: a section at 100 that is 80 wide is
                            // clicked at 140. The click goes to the viewport, which is the widget
                            // that receives a header's mouse events. The table was painted in the
                            // step before, so the sections have their positions.
                            const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
                            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
                          },
                          collectionPainted()));
  worst =
      std::max(worst, benchmark::measureStep(
                          "collection: search \"star\" typed",
                          [&] { QTest::keyClicks(view.searchField(), QStringLiteral("star")); }, collectionPainted()));
  // The full collection has to be back and painted first, or the grid would be measured with only
  // the matches for "star".
  list.setSearchText({});
  (void)benchmark::turnLoopUntil(collectionPainted(), 30000);
  worst = std::max(worst, benchmark::measureStep(
                              "collection: grid painted", [&] { list.setGridView(true); }, painted()));
  // Back to the table, since the next two steps measure the catalog's table and click its header.
  list.setGridView(false);

  // Not loading is also true before the load has begun, so the condition asks for results as well.
  // Without that, a paint of the still empty list could end the step.
  worst = std::max(worst, benchmark::measureStep(
                              "catalog: all sets, rows loaded and table painted",
                              [&] { window.sidebarVM()->setSelectedItem(SidebarItem(SidebarItem::Kind::catalogAll)); },
                              paints.painted(&view, [&] { return idle() && !list.catalogResults().isEmpty(); })));
  std::printf("  rows: %lld\n", qint64(list.catalogResults().size()));
  worst = std::max(worst, benchmark::measureStep(
                              "catalog: re-sort 1000 rows by name (header click)",
                              [&] {
                                QHeaderView* catalogHeader = view.catalogTable()->horizontalHeader();
                                const int x =
                                    catalogHeader->sectionViewportPosition(2) + catalogHeader->sectionSize(2) / 2;
                                QTest::mouseClick(catalogHeader->viewport(), Qt::LeftButton, {},
                                                  QPoint(x, catalogHeader->height() / 2));
                              },
                              painted()));
  worst = std::max(worst, benchmark::measureStep(
                              "catalog: grid of 1000 painted", [&] { list.setGridView(true); }, painted()));
  // The order gives every key something to do: End goes to the last card, Up needs a card above
  // the selected one, and Home then has a long way back. A key that changed nothing might cause no
  // paint, and the step waits for one.
  for (const auto& [label, key] :
       {std::pair{"catalog grid: End key, last card selected and painted", Qt::Key_End},
        std::pair{"catalog grid: Up key, card above selected and painted", Qt::Key_Up},
        std::pair{"catalog grid: Home key, first card selected and painted", Qt::Key_Home}}) {
    worst = std::max(worst, benchmark::measureStep(
                                label, [&, key = key] { QTest::keyClick(view.catalogGrid(), key); }, painted()));
  }
  worst = std::max(worst, benchmark::scrollThrough("catalog grid: scroll 30 pages and paint", view.catalogGrid(),
                                                   int(list.catalogResults().size()), 30));

  // The grid's pictures in the disk cache: scrolling on through pages not yet shown decodes them on
  // the image cache's pool while another list's rows load, one load after another, on the
  // background pool; the two pools share one compute budget.
  const QByteArray photo = benchmark::productPhotoJPEG();
  // Writes the same photo under the cache key of every row's picture address, so the grid finds
  // its pictures on disk although the transport is offline.
  for (const RebrickableCatalog::CatalogSetResult& row : list.catalogResults()) {
    QFile file(QDir(images.diskCacheFolder()).filePath(ImageCacheService::cacheKey(row.imgURL.value_or(QString()))));
    // The address is tested before open(), so a row without one creates no file. Each file is
    // closed at the end of its round, which writes out what is buffered.
    if (row.imgURL && file.open(QIODevice::WriteOnly)) file.write(photo);
  }
  int loads = 0;
  bool loading = false;
  int mostWaiting = 0;
  const auto loadRows = [&] {
    // std::exchange raises the flag and returns its old value in one step, so a call during a
    // running load returns at once. At most one load is under way, and `loads` can stay below the
    // number of ticks.
    if (std::exchange(loading, true)) return;
    runInBackground(
        &view,
        [catalog] {
          // The rows are searched and sorted in the background and only their count is handed
          // back. The lambda holds its own copy of the catalog pointer and touches none of the
          // counters.
          auto rows = catalog->searchSets(QString(), 5000);
          SetListViewModel::sortCatalogRows(rows, {});
          return rows.size();
        },
        [&](qsizetype) {
          // Lowering the flag does not start another load by itself; the next tick of the timer
          // does.
          loading = false;
          ++loads;
        });
  };
  // A page every 100 ms, as a person turns the wheel.
  QScrollBar* bar = view.catalogGrid()->verticalScrollBar();
  int pages = 0;
  QTimer pacer;
  pacer.setInterval(100);
  QObject::connect(&pacer, &QTimer::timeout, [&] {
    // Sampled once per tick, so a queue that fills and empties between two ticks is not seen.
    mostWaiting = std::max(mostWaiting, ComputePool::waitingForTurn());
    // Ticks 1 to 30 see 0 to 29 and turn a page; tick 31 sees 30 and stops the timer, about 3.1
    // seconds after the start.
    if (pages++ == 30) {
      pacer.stop();
      return;
    }
    loadRows();
    // A scroll bar limits the value to its maximum, so in a short list the last pages simply stay
    // at the end.
    bar->setValue(bar->value() + bar->pageStep());
  });
  // Ends only when the timer has stopped, the last load has reported back and no task waits for a
  // turn. The later steps then do not compete with leftover work.
  worst =
      std::max(worst, benchmark::measureStep(
                          "catalog grid: 30 pages 100 ms apart, pictures decoded, rows loading", [&] { pacer.start(); },
                          [&] { return !pacer.isActive() && !loading && ComputePool::waitingForTurn() == 0; }));
  // Counts the files in this cache folder; if the folder does not exist the list is empty and the
  // count is 0.
  const qsizetype made = QDir(QDir(profile.path()).filePath(QStringLiteral("ImageCacheNoBG-v3")))
                             .entryList(QDir::Files | QDir::NoDotAndDotDot)
                             .size();
  std::printf("  %d row loads of 5000 sets, %lld pictures made, at most %d tasks waiting for a turn; budget %d\n",
              loads, qint64(made), mostWaiting, processorWorkThreads());
  list.setGridView(false);

  // From the last keystroke to the updated list: the 200 ms pause, the load and the paint.
  QElapsedTimer typed;
  // The clock starts after the ninth key. During the pause the list is not loading yet, so `idle`
  // alone would end the step too early; the test for more than 200 ms and for a search task rules
  // that out.
  worst = std::max(
      worst, benchmark::measureStep(
                 "catalog: search \"star wars\" typed, list updated",
                 [&] {
                   QTest::keyClicks(view.searchField(), QStringLiteral("star wars"));
                   typed.start();
                 },
                 paints.painted(&view, [&] { return idle() && list.catalogSearchTask() && typed.elapsed() > 200; })));
  // Read after the step has ended, so the figure includes the paint as well as the pause and the
  // load.
  std::printf("  last keystroke to updated list: %lld ms (of which 200 ms pause)\n", typed.elapsed());

  // The browser is built before its step, so the figure starts at show(). It has its own paint
  // condition because it is a separate window from `view`.
  ThemeBrowserView themes(environment.catalog, SceneStorage(QStringLiteral("bench"), defaults), {});
  worst = std::max(worst, benchmark::measureStep(
                              "theme browser: themes read and painted", [&] { themes.show(); },
                              paints.painted(&themes, [&] { return themes.isVisible(); })));
  std::printf("longest main-thread block: %.1f ms\n", worst);
  return 0;
}
