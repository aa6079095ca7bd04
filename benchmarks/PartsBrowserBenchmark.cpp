// Measures the parts catalog browser over a full-size catalog: a part category chosen, the rows
// scrolled through as a list and as a table, a colour and a category chosen, and words, a part
// number and an element id typed into the search field. For each step: how long the main thread
// was blocked at most and how long until the rows were shown (for typing: after the last key, the
// 0.2 s pause included). Usage: parts_browser_benchmark <rebrickable.sqlite>
// Runs offscreen; nothing touches the user's profile.

#include "PlatformStyle.h"
#include "StepTiming.h"
#include "UserDefaults.h"
#include "ViewBenchmarkSupport.h"
#include "ViewModels/Parts/PartsBrowserViewModel.h"
#include "Views/Parts/PartsCatalogListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace pellworth;
using namespace pellworth::benchmark;

namespace {

void report(const char* label, const StepTiming& timing, qsizetype rows) {
  reportStep(QString::fromUtf8(label), timing, QStringLiteral("%1 rows").arg(rows));
}

// The step's timing, then the rows it left.
template <typename Step, typename Done>
void measure(const char* label, const PartsBrowserViewModel& model, Step step, Done done) {
  const StepTiming timing = timeStep(step, done);
  report(label, timing, model.filteredItems().size());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite>\n", argv[0]);
    return 2;
  }
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  QTemporaryDir profile;
  UserDefaults defaults(profile.filePath(QStringLiteral("UserDefaults.json")));
  PartsBrowserViewModel model([catalog] { return catalog; }, defaults);
  PartsCatalogListView view(&model, {});
  view.resize(600, 900);
  view.show();
  turnLoopFor(50);
  // A step ends when the window has painted it: a step's paint belongs to it, not to the step
  // after it.
  PaintsSeen paints;

  // One of the largest categories.
  int biggest = 0;
  for (const auto& category : catalog->partCategories())
    if (category.name == QLatin1String("Bricks")) biggest = category.id;
  measure(
      "part category Bricks chosen", model,
      [&] {
        model.setCurrentCategoryID(biggest);
        model.loadResults();
      },
      paints.painted(view.list()->viewport(), [&] { return !model.isLoading(); }));
  scrollThrough("list scrolled through", view.list(), view.list()->model()->rowCount());
  model.setTableView(true);
  turnLoopFor(20);
  scrollThrough("table scrolled through", view.table(), view.table()->model()->rowCount());

  if (!model.availableColors().isEmpty()) {
    const int color = model.availableColors().first().colorID;
    measure(
        "colour chosen", model, [&] { model.toggleColor(color); }, paints.painted(&view));
  }
  if (model.availableCategories().size() > 1) {
    const QString category = model.availableCategories().first();
    measure(
        "category chosen", model, [&] { model.toggleCategory(category); }, paints.painted(&view));
  }
  measure(
      "filters cleared", model, [&] { model.clearFilters(); }, paints.painted(&view));

  model.setCurrentCategoryID(std::nullopt);
  for (const char* text : {"brick", "plate 1 x 2", "3001", "300121", "technic pin"}) {
    view.searchField()->clear();
    model.setSearchText({});
    model.loadResults();
    turnLoopFor(20);
    const QString typed = QString::fromLatin1(text);
    QTest::keyClicks(view.searchField(), typed.left(typed.size() - 1));
    char label[64];
    std::snprintf(label, sizeof label, "typed \"%s\" (last key to rows)", text);
    int loadsSeen = 0;
    QObject::connect(&model, &PartsBrowserViewModel::changed, &model, [&] { loadsSeen += model.isLoading(); });
    measure(
        label, model, [&] { QTest::keyClick(view.searchField(), typed.back().toLatin1()); },
        paints.painted(&view, [&] { return loadsSeen > 0 && !model.isLoading(); }));
    QObject::disconnect(&model, &PartsBrowserViewModel::changed, &model, nullptr);
  }
  std::printf("peak resident memory: %.0f MiB\n", peakResidentMiB());
  return 0;
}
