// Measures the identify-a-set window over a full-size catalog: for each change of a criterion,
// made through the form's own controls, the time from the change to the shown count and
// candidates (the candidate cards laid out and painted), and the main thread's longest block
// meanwhile. The changes build up one search and then try single criteria on their own; the
// whole run is made three times, each change reporting its median time and its longest block.
// Usage: identify_set_benchmark <rebrickable.sqlite>. Runs offscreen in a temporary profile.

#include "FilterChip.h"
#include "Images/ImageCacheService.h"
#include "PlatformStyle.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "StepTiming.h"
#include "ViewBenchmarkSupport.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "Views/Identify/IdentifyCandidatesSection.h"
#include "Views/Identify/IdentifyPartFilterRow.h"
#include "Views/Identify/IdentifyPartFiltersSection.h"
#include "Views/Identify/IdentifyQuantityStepper.h"
#include "Views/Identify/IdentifySelectionChip.h"
#include "Views/Identify/IdentifyWindow.h"
#include "Views/Identify/IdentifyYearMenu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace pellworth;

namespace {

using Filter = RebrickableCatalog::IdentifyPartFilter;
using Kind = Filter::KindCase;

Filter filter(Kind kind, const char* text, QSet<ColorGroup> groups = {}) {
  return Filter({kind, QString::fromLatin1(text)}, QString::fromLatin1(text), std::move(groups));
}

struct Step {
  const char* name;
  std::function<void(IdentifyWindow&)> change;
};

// The chip of a colour group, by its position in the form.
void colour(IdentifyWindow& window, ColorGroup group) { window.view()->colorChips().at(int(group))->click(); }

QList<Step> steps() {
  return {
      {"red", [](auto& w) { colour(w, ColorGroup::red); }},
      {"+ blue", [](auto& w) { colour(w, ColorGroup::blue); }},
      {"+ 500-999 pieces", [](auto& w) { w.view()->pieceChips().at(2)->click(); }},
      {"+ 1000-1999 pieces", [](auto& w) { w.view()->pieceChips().at(3)->click(); }},
      {"+ from 2010", [](auto& w) { emit w.view()->minYearMenu()->yearChosen(2010); }},
      {"+ to 2020", [](auto& w) { emit w.view()->maxYearMenu()->yearChosen(2020); }},
      {"+ minifigures >= 1", [](auto& w) { w.view()->minifigChips().at(1)->click(); }},
      {"+ stickers yes", [](auto& w) { w.view()->stickerChips().at(0)->click(); }},
      {"+ part 3001 red",
       [](auto& w) { w.viewModel()->addPartFilter(filter(Kind::specific, "3001", {ColorGroup::red})); }},
      {"+ 3001 at least 2", [](auto& w) { w.view()->partsSection()->rows().last()->stepper()->plusButton()->click(); }},
      {"+ part name 'slope'", [](auto& w) { w.viewModel()->addPartFilter(filter(Kind::searchTerm, "slope")); }},
      {"+ minifigure name 'police'",
       [](auto& w) { w.viewModel()->addPartFilter(filter(Kind::minifigSearchTerm, "police")); }},
      {"- stickers", [](auto& w) { w.view()->stickerChips().at(0)->click(); }},
      {"- 'slope'", [](auto& w) { w.view()->partsSection()->rows().at(1)->removeButton()->click(); }},
      {"- blue", [](auto& w) { colour(w, ColorGroup::blue); }},
      {"+ animals yes", [](auto& w) { w.view()->animalChips().at(0)->click(); }},
      {"clear", [](auto& w) { w.view()->clearButton()->click(); }},
      {"only part 3001", [](auto& w) { w.viewModel()->addPartFilter(filter(Kind::specific, "3001")); }},
      {"clear", [](auto& w) { w.view()->clearButton()->click(); }},
      {"only part name 'brick'", [](auto& w) { w.viewModel()->addPartFilter(filter(Kind::searchTerm, "brick")); }},
      {"clear", [](auto& w) { w.view()->clearButton()->click(); }},
      {"only minifigure 'pilot'",
       [](auto& w) { w.viewModel()->addPartFilter(filter(Kind::minifigSearchTerm, "pilot")); }},
      {"clear", [](auto& w) { w.view()->clearButton()->click(); }},
      {"only transparent", [](auto& w) { colour(w, ColorGroup::transparent); }},
      {"+ under 100 pieces", [](auto& w) { w.view()->pieceChips().at(0)->click(); }},
      {"+ no minifigures", [](auto& w) { w.view()->minifigChips().at(0)->click(); }},
      {"+ animals no", [](auto& w) { w.view()->animalChips().at(1)->click(); }},
      {"clear", [](auto& w) { w.view()->clearButton()->click(); }},
      {"only 2000+ pieces", [](auto& w) { w.view()->pieceChips().at(4)->click(); }},
      {"+ from 2010", [](auto& w) { emit w.view()->minYearMenu()->yearChosen(2010); }},
      {"+ to 2020 (99 sets)", [](auto& w) { emit w.view()->maxYearMenu()->yearChosen(2020); }},
      {"+ from 2009 (101 sets)", [](auto& w) { emit w.view()->minYearMenu()->yearChosen(2009); }},
      {"+ from 2010 again", [](auto& w) { emit w.view()->minYearMenu()->yearChosen(2010); }},
  };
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
  QTemporaryDir profile;
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = profile.path();
  configuration.transport = std::make_shared<benchmark::OfflineTransport>();
  ImageCacheService images(configuration);
  // Three passes over the same changes, each in a fresh window; each change reports its median
  // and the longest main-thread block of any pass.
  constexpr int passes = 3;
  const QList<Step> changes = steps();
  QList<QList<double>> times(changes.size());
  QList<benchmark::Block> blocks(changes.size());
  QList<std::optional<int>> counts(changes.size());
  QList<int> cards(changes.size(), 0);
  // The main thread's own processor time in a change: a bound on its blocking work that the
  // machine's load does not stretch, unlike the longest gap of the heartbeat.
  QList<double> cpu(changes.size(), 0);
  benchmark::PaintsSeen paints;
  for (int pass = 0; pass < passes; ++pass) {
    IdentifyWindow window([catalog] { return catalog; }, {&images, nullptr});
    window.resize(720, 760);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    IdentifySetViewModel& model = *window.viewModel();
    for (qsizetype i = 0; i < changes.size(); ++i) {
      const double cpuStart = benchmark::threadProcessorMs();
      // Shown: the query published (or none ran), and the window has painted it.
      const benchmark::StepTiming timing = benchmark::timeStep(
          [&] { changes[i].change(window); }, paints.painted(&window, [&] { return !model.isLoading(); }));
      times[i].append(double(timing.totalMs));
      cpu[i] = std::max(cpu[i], benchmark::threadProcessorMs() - cpuStart);
      if (timing.block().ms >= blocks[i].ms) blocks[i] = timing.block();
      counts[i] = model.candidateCount();
      cards[i] = int(window.view()->candidatesSection()->cards().size());
    }
  }
  double worst = 0;
  double worstBlock = 0;
  for (qsizetype i = 0; i < changes.size(); ++i) {
    std::sort(times[i].begin(), times[i].end());
    const double median = times[i][passes / 2];
    worst = std::max(worst, median);
    worstBlock = std::max(worstBlock, blocks[i].ms);
    std::printf(
        "%-28s %7.1f ms to the shown result (median), count %6s, cards %3d, main thread: longest block %5.1f ms "
        "(busy %5.1f ms), busy in the change %5.1f ms\n",
        changes[i].name, median, counts[i] ? QByteArray::number(*counts[i]).constData() : "none", cards[i],
        blocks[i].ms, blocks[i].busyMs, cpu[i]);
    benchmark::tableRow(QString::fromUtf8(changes[i].name), median, blocks[i]);
  }
  std::printf(
      "slowest change %.1f ms, longest main-thread block %.1f ms, most main-thread processor time in a change "
      "%.1f ms\n",
      worst, worstBlock, *std::max_element(cpu.cbegin(), cpu.cend()));
  std::printf("peak resident %.1f MiB\n", benchmark::peakResidentMiB());
  return 0;
}
