// Measures the minifigure page over a full-size catalog and a collection of 3,000 owned figure
// copies: the page of the figure that the most sets hold (until its catalog reads are painted,
// adding a copy), its copies tab with the editor, and switching between copies.
// Usage: minifig_detail_benchmark <rebrickable.sqlite>
// Runs offscreen in a temporary profile; every network request fails at once (a closed proxy).

#include "BenchmarkSupport.h"
#include "Images/ImageCacheService.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "PaintsSeen.h"
#include "PlatformStyle.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "StepTiming.h"
#include "UserDefaults.h"
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"
#include "Views/Minifigs/MinifigCopiesTab.h"
#include "Views/Minifigs/MinifigDetailView.h"
#include "Views/Minifigs/MinifigInstanceEditor.h"
#include "Views/SetDetail/LazyTabContent.h"
#include "Views/SetDetail/RelatedItemRow.h"
#include "Views/Shell/IdleWarmUp.h"

#include <sqlite3.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace pellworth;

namespace {

constexpr int kOwnedCopies = 3000;
constexpr int kCopiesOfTheFigure = 40;

// The first column of every row of a statement on the catalog file.
QStringList texts(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  QStringList rows;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

MinifigCopiesTab* copiesTab(const MinifigDetailView& page) {
  return qobject_cast<MinifigCopiesTab*>(page.copiesTab()->content());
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
  const QString figNum = texts(path,
                               "SELECT im.fig_num FROM inventory_minifigs im JOIN inventories i ON i.id = "
                               "im.inventory_id GROUP BY im.fig_num ORDER BY COUNT(DISTINCT i.set_num) DESC LIMIT 1")
                             .value(0);
  const auto figure = catalog->minifig(figNum);
  if (!figure) return 1;
  std::printf("page of %s (%s): %lld containment rows, %lld sets\n", qPrintable(figNum), qPrintable(figure->name),
              qint64(catalog->setsContainingMinifig(figNum).size()),
              qint64(MinifigDetailViewModel::containingSets(*catalog, figNum).size()));

  // 3,000 owned copies over the catalog's figures, 40 of them of the measured figure.
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  ManagedObjectContext& view = store.viewContext();
  const QStringList others = texts(path, "SELECT fig_num FROM minifigs ORDER BY fig_num LIMIT 2960");
  const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
  for (int index = 0; index < kOwnedCopies; ++index) {
    auto item = view.insert<MinifigCollectionItem>();
    item->setFigNum(index < kCopiesOfTheFigure ? figNum : others.value(index % others.size()));
    item->setSourceType(QStringLiteral("external"));
    item->setQuantity(1);
    item->setDateAdded(start.addSecs(index * 600));
    item->setNotes(QStringLiteral("copy %1").arg(index));
  }
  view.save();
  UserDefaults defaults(profile.filePath(QStringLiteral("defaults.json")));
  const CatalogSource source = [catalog] { return catalog; };

  // As in the application, where the main window is up first and warms fonts, styles and symbols
  // while idle, before any page can be opened. Each step ends when the page has painted it. The
  // page takes the shared picture cache, which the main window's lists have made (with its
  // transport and the TLS library's start) long before a figure page opens, as the other view
  // benchmarks make theirs before they measure.
  (void)ImageCacheService::shared();
  bool warmed = false;
  warmUpFirstOpenings(&app, [&] { warmed = true; });
  (void)benchmark::turnLoopUntil([&] { return warmed; }, 60000);
  benchmark::PaintsSeen paints;

  std::unique_ptr<MinifigDetailView> page;
  (void)benchmark::measureStep(
      "page: made and shown, until its sets box is shown",
      [&] {
        page = std::make_unique<MinifigDetailView>(
            *figure, MinifigDetailViewModel::Environment{&view, source, {}, nullptr}, defaults);
        page->resize(700, 1000);
        page->show();
      },
      paints.painted(nullptr, [&] { return page && page->model()->facts().has_value() && page->setsBox(); }));
  const int owned = page->model()->ownedCount();
  (void)benchmark::measureStep(
      "overview: add a copy until counted", [&] { page->addButton()->click(); },
      paints.painted(page.get(), [&] { return page->model()->ownedCount() == owned + 1; }));
  (void)benchmark::measureStep(
      "copies tab: shown until the first copy's editor is up", [&] { page->tabs()->setCurrentIndex(2); },
      paints.painted(page.get(), [&] {
        MinifigCopiesTab* tab = copiesTab(*page);
        return tab && tab->editorPane() == MinifigCopiesTab::EditorPane::editor && tab->editor()->isBuilt();
      }));
  MinifigCopiesTab* tab = copiesTab(*page);
  if (tab == nullptr) return 1;
  (void)benchmark::measureStep(
      "copies tab: another copy chosen, its editor loaded",
      [&] { tab->copyList()->setCurrentRow(kCopiesOfTheFigure / 2); }, paints.painted(page.get(), [&] {
        return tab->editor()->viewModel()->item() == page->model()->selectedInstanceID();
      }));
  const int listed = tab->copyList()->count();
  (void)benchmark::measureStep(
      "copies tab: add a copy until listed and selected", [&] { tab->addButton()->click(); },
      paints.painted(page.get(), [&] { return tab->copyList()->count() == listed + 1; }));
  (void)benchmark::measureStep(
      "page: wishlist toggled on", [&] { page->wishlistButton()->click(); },
      paints.painted(page.get(), [&] { return page->model()->isWishlisted(); }));
  std::printf("peak resident memory: %.0f MiB\n", benchmark::peakResidentMiB());
  return 0;
}
