// Measures the minifigure lists over a full-size catalog and a collection of owned figure copies:
// the catalog browser shown (its owned marks read), a theme listed, the figures scrolled through as
// a grid and a table, searches typed (words, a year word, a set number), and the collection list of
// all copies shown, searched, scrolled and updated after a new copy. For each step: how long the
// main thread was blocked at most and how long until the rows were shown (for typing: after the
// last key, the 0.2 s pause included).
// Usage: minifig_browser_benchmark <rebrickable.sqlite> [owned copies]
// Runs offscreen; pictures are not fetched (the image cache has no network).

#include "Images/ImageCacheService.h"
#include "Localization.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "PlatformStyle.h"
#include "StepTiming.h"
#include "UserDefaults.h"
#include "ViewBenchmarkSupport.h"
#include "ViewModels/Minifigs/MinifigListViewModel.h"
#include "Views/Minifigs/MinifigCatalogListView.h"
#include "Views/Minifigs/MinifigCatalogTableModel.h"
#include "Views/Minifigs/MinifigCollectionListModel.h"
#include "Views/Minifigs/MinifigCollectionListView.h"
#include "Views/Sets/CardGridView.h"
#include "Views/Sets/SetListTable.h"
#include "Views/Shell/IdleWarmUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace pellworth;
using namespace pellworth::benchmark;

namespace {

// Every fifth catalog figure gets copies, some several, a few wish-listed, trashed or favourites.
void fillStore(ManagedObjectContext& context, const RebrickableCatalog& catalog, int copies) {
  const QList<RebrickableCatalog::CatalogMinifigResult> figures = catalog.searchMinifigs(QString(), 100000);
  std::printf("catalog figures: %lld, owned copies: %d\n", qlonglong(figures.size()), copies);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int i = 0; i < copies && !figures.isEmpty(); ++i) {
    const auto& figure = figures[(i * 5 + (i % 7 == 0 ? 0 : i / 7)) % figures.size()];
    auto copy = context.insert<MinifigCollectionItem>();
    copy->setFigNum(figure.figNum);
    copy->setName(figure.name);
    copy->setNumParts(figure.numParts);
    copy->setImgURL(figure.imgURL);
    copy->setQuantity(1);
    copy->setSourceType(i % 3 == 0 ? QStringLiteral("set") : QStringLiteral("external"));
    copy->setIsWishlisted(i % 20 == 0);
    copy->setIsTrashed(i % 50 == 1);
    copy->setIsFavorite(i % 11 == 0);
    copy->setDateAdded(now.addSecs(-i * 60));
  }
  context.save();
}

void report(const char* label, const StepTiming& timing, qsizetype rows) {
  reportStep(QString::fromUtf8(label), timing, QStringLiteral("%1 rows").arg(rows));
}

// Types `text` into `field`, all but the last key first; times the last key until `done` holds
// and the window has painted it.
StepTiming typeLastKey(QLineEdit* field, const QString& text, PaintsSeen& paints, std::function<bool()> done) {
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  turnLoopFor(300);
  QTest::keyClicks(field, text.left(text.size() - 1));
  return timeStep([&] { QTest::keyClick(field, text.back().toLatin1()); },
                  paints.painted(field->window(), std::move(done)));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite> [owned copies]\n", argv[0]);
    return 2;
  }
  const int copies = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3000;
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  QTemporaryDir profile;
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  ManagedObjectContext& context = store.viewContext();
  fillStore(context, *catalog, copies);
  UserDefaults defaults(profile.filePath(QStringLiteral("UserDefaults.json")));
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = profile.path();
  configuration.transport = std::make_shared<OfflineTransport>();
  ImageCacheService images(configuration);

  MinifigListViewModel model([catalog] { return catalog; }, defaults);
  model.setGridView(true);
  std::optional<MinifigListViewModel::CatalogMinifigResult> selected;
  MinifigCatalogListView* browser = nullptr;
  const auto idle = [&] { return !model.isLoadingCatalog(); };
  PaintsSeen paints;
  const auto rows = [&] { return model.catalogResults().size(); };

  // As in the application, where the main window is up first: fonts, styles, symbols and the
  // string tables are loaded before this window opens.
  bool warmed = false;
  warmUpFirstOpenings(&app, [&] { warmed = true; });
  (void)turnLoopUntil([&] { return warmed; }, 60000);
  (void)localized(QStringLiteral("minifig.catalog.title"));
  const StepTiming shown = timeStep(
      [&] {
        browser = new MinifigCatalogListView(
            &model, &context, [&](const auto& figure) { selected = figure; }, nullptr, &images);
        browser->resize(600, 900);
        browser->show();
      },
      paints.painted(nullptr, [&] { return browser && !model.ownedMinifigNums().isEmpty(); }));
  report("browser shown (owned marks read)", shown, model.ownedMinifigNums().size());

  int starWars = 0;
  for (const auto& root : catalog->themeTree())
    if (root.name == QLatin1String("Star Wars")) starWars = root.id;
  const StepTiming theme = timeStep([&] { model.browseTheme(starWars); }, paints.painted(browser, idle));
  report("theme Star Wars listed", theme, rows());
  scrollThrough("grid scrolled through", browser->grid(), int(rows()));
  model.setGridView(false);
  turnLoopFor(20);
  scrollThrough("table scrolled through", browser->table(), int(rows()));
  model.setGridView(true);

  for (const char* text : {"pilot", "stormtrooper", "1999", "police 1985", "75192", "10497", "fig-000123"}) {
    const QString typed = QString::fromLatin1(text);
    int loadsSeen = 0;
    const auto counter = QObject::connect(&model, &MinifigListViewModel::changed, &model,
                                          [&] { loadsSeen += model.isLoadingCatalog(); });
    char label[64];
    std::snprintf(label, sizeof label, "typed \"%s\" (last key to rows)", text);
    const StepTiming timing =
        typeLastKey(browser->searchField(), typed, paints, [&] { return loadsSeen > 0 && idle(); });
    QObject::disconnect(counter);
    report(label, timing, rows());
    std::printf("%-48s %7.1f ms after the pause\n", "", timing.totalMs - MinifigCatalogListView::kSearchPauseMs);
  }

  // A copy added elsewhere: the owned marks are read again.
  const auto addCopy = [&](const char* figNum) {
    auto copy = context.insert<MinifigCollectionItem>();
    copy->setFigNum(QString::fromLatin1(figNum));
    copy->setDateAdded(QDateTime::currentDateTimeUtc());
    context.save();
  };
  // A figure not owned yet, so its mark shows when the marks have been read again.
  QString unowned;
  for (const auto& figure : catalog->searchMinifigs(QString(), 100000)) {
    if (model.ownedMinifigNums().contains(figure.figNum)) continue;
    unowned = figure.figNum;
    break;
  }
  const StepTiming marked =
      timeStep([&] { addCopy(qPrintable(unowned)); },
               paints.painted(browser, [&] { return model.ownedMinifigNums().contains(unowned); }));
  report("owned marks after a new copy", marked, model.ownedMinifigNums().size());
  delete browser;

  MinifigCollectionListView* collection = nullptr;
  const auto entries = [&] { return collection ? collection->rows()->rowCount() : 0; };
  // The place's copies are read on a worker: a step ends when they have landed.
  const auto collectionRead = [&] { return collection->model()->hasLoaded() && !collection->model()->isLoading(); };
  const StepTiming listed = timeStep(
      [&] {
        collection = new MinifigCollectionListView(
            context, [catalog] { return catalog; }, [&](const auto& figure) { selected = figure; }, nullptr, &images);
        collection->resize(600, 900);
        collection->showSidebarItem(SidebarItem(SidebarItem::Kind::allMinifigs));
        collection->show();
      },
      paints.painted(nullptr, [&] { return collection && collectionRead(); }));
  report("collection: all minifigures shown (grid)", listed, entries());
  scrollThrough("collection: grid scrolled through", collection->grid(), entries());
  const StepTiming asList = timeStep([&] { collection->listButton()->click(); }, paints.painted(collection));
  report("collection: list shown", asList, entries());
  scrollThrough("collection: list scrolled through", collection->list(), entries());
  StepTiming slowestKey;
  for (const QChar key : QStringLiteral("trooper")) {
    const StepTiming typed = timeStep([&] { QTest::keyClick(collection->searchField(), key.toLatin1()); },
                                      paints.painted(collection, collectionRead));
    if (typed.longestBlockMs >= slowestKey.longestBlockMs) slowestKey = typed;
  }
  report("collection: \"trooper\" typed (slowest key)", slowestKey, entries());
  const StepTiming chosen = timeStep([&] { collection->list()->selectRow(0); }, paints.painted(collection));
  report("collection: entry chosen", chosen, entries());
  int reads = 0;
  QObject::connect(collection->model(), &MinifigCollectionListViewModel::changed, collection, [&] { ++reads; });
  const StepTiming added = timeStep([&] { addCopy("fig-000002"); },
                                    paints.painted(collection, [&] { return reads > 0 && collectionRead(); }));
  report("collection: a copy added and saved", added, entries());
  delete collection;
  std::printf("peak resident memory: %.0f MiB\n", peakResidentMiB());
  return 0;
}
