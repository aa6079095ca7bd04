// Measures the smart-collection editor over a full-size catalog: how long building a rule row
// blocks the main thread for each kind of value control (the theme, colour and category rows read
// their choices from the catalog), how long the whole sheet takes to open on a stored collection,
// and for the live count of each domain the time from the last change to the shown count (after
// the 300 ms pause) with the main thread's longest block meanwhile.
// Usage: smart_collection_editor_benchmark <rebrickable.sqlite>. Runs offscreen in a temporary
// profile.

#include "BenchmarkSupport.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "PaintsSeen.h"
#include "PlatformStyle.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "SmartCollections/SmartCollectionTitleGenerator.h"
#include "StepTiming.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/SmartCollections/ConditionRowView.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace pellworth;

namespace {

// The registry's result is dereferenced unchecked, so `id` must name a registered domain.
const FilterDomain& domain(const char* id) { return *FilterDomainRegistry::domain(QString::fromLatin1(id)); }

// Each run makes the row view as a local of the timed lambda, so its destruction falls inside the
// measured call along with its construction. The fields are fetched before timing starts and are
// not part of the figure.
void reportRows(const std::shared_ptr<RebrickableCatalog>& catalog) {
  // `domain` decides which fields the row is offered, so each rule is paired with a domain to
  // which its field belongs: colour and category go with allParts, the others with allSets.
  const struct {
    const char* name;
    const char* domain;
    FilterCondition rule;
  } rows[] = {
      {"text", "allSets", FilterCondition::name(FilterOperator::contains, QStringLiteral("castle"))},
      {"year", "allSets", FilterCondition::year(FilterOperator::equals, 2015)},
      {"theme", "allSets", FilterCondition::theme(FilterOperator::equals, QStringLiteral("Star Wars"))},
      {"colour", "allParts",
       FilterCondition::make(FilterFieldID::color, FilterOperator::contains, FilterValue::string({}))},
      {"category", "allParts",
       FilterCondition::make(FilterFieldID::category, FilterOperator::equals, FilterValue::string({}))},
  };
  for (const auto& row : rows) {
    const QList<FilterField> fields = domain(row.domain).fields();
    const benchmark::Block block =
        benchmark::medianBlock(7, [&] { ConditionRowView view(row.rule, fields, catalog, true); });
    std::printf("rule row %-9s %8.2f ms (main thread)\n", row.name, block.ms);
    benchmark::tableRow(QStringLiteral("rule row ") + QString::fromLatin1(row.name), block.ms, block);
  }
}

// The record is inserted and saved once, before the first run, so the runs time only building the
// model and the sheet, showing it and waiting for its paint. All of them open the same stored
// collection.
void reportSheet(const std::shared_ptr<RebrickableCatalog>& catalog, PersistenceController& store) {
  auto record = store.viewContext().insert<SmartCollection>();
  record->setId(QUuid::createUuid());
  record->setDomain(QStringLiteral("allSets"));
  record->setConditions({FilterCondition::year(FilterOperator::greaterThan, 2015),
                         FilterCondition::theme(FilterOperator::equals, QStringLiteral("Star Wars")),
                         FilterCondition::pieceCount(FilterOperator::inRange, 500)});
  store.viewContext().save();
  // Until the sheet has painted itself; the median of 5 by block.
  benchmark::PaintsSeen paints;
  QList<benchmark::Block> blocks;
  for (int run = 0; run < 5; ++run) {
    // Declared inside the loop but outside the step: the sheet outlives the wait for its paint,
    // and is destroyed after `timeStep` has returned, outside the measured time. The next run then
    // starts without it.
    std::unique_ptr<SmartCollectionEditorView> sheet;
    blocks.append(benchmark::timeStep(
                      [&] {
                        auto* model = new SmartCollectionEditorViewModel(*record, {});
                        sheet = std::make_unique<SmartCollectionEditorView>(model, store.viewContext(), catalog);
                        sheet->show();
                      },
                      paints.painted(nullptr))
                      .block());
  }
  // Whole blocks are sorted, not bare times, so the busy and waiting times reported belong to the
  // same run as the median. With 5 runs the index is 5 / 2 = 2, the third shortest.
  std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.ms < b.ms; });
  const benchmark::Block block = blocks[blocks.size() / 2];
  std::printf("open sheet (3 rules) %8.2f ms (main thread)\n", block.ms);
  benchmark::tableRow(QStringLiteral("open sheet (3 rules)"), block.ms, block);
}

// Each count gets a model of its own, so no rule or pending count carries over from the one
// before. The edits come first, then the clock, the heartbeat and the spy start, and the event
// loop turns until the model signals a changed count.
void reportCounts(PersistenceController& store) {
  const struct {
    const char* domain;
    QList<FilterCondition> rules;
  } counts[] = {
      {"allSets", {FilterCondition::year(FilterOperator::greaterThan, 2015)}},
      {"allSets", {FilterCondition::theme(FilterOperator::equals, QStringLiteral("Star Wars"))}},
      {"allMinifigures", {FilterCondition::name(FilterOperator::contains, QStringLiteral("pilot"))}},
      {"allParts", {FilterCondition::make(FilterFieldID::color, FilterOperator::contains, FilterValue::string("Red"))}},
      {"myCollection", {FilterCondition::year(FilterOperator::greaterThan, 2015)}},
  };
  for (const auto& count : counts) {
    SmartCollectionEditorViewModel model(SmartCollectionEditorViewModel::storeCounter(store));
    model.selectDomain(domain(count.domain));
    // The rules replace the domain's starting rule.
    for (const FilterCondition& rule : count.rules) {
      // Every pass writes to the model's first condition, adding one only if the domain starts
      // with none. This suits the table above, where each list holds a single rule; a second rule
      // would overwrite the first.
      if (model.conditions().isEmpty()) model.addCondition();
      FilterCondition edited = rule;
      // The edited copy takes the id of the condition already in the model, so the update
      // addresses that one rather than the table's own rule.
      edited.id = model.conditions().first().id;
      model.updateCondition(edited);
    }
    model.scheduleCount();
    QElapsedTimer clock;
    clock.start();
    benchmark::MainThreadHeartbeat heartbeat;
    // Attached after the edits, so a change signalled while the rules were being set is not taken
    // for the awaited result.
    QSignalSpy shown(&model, &SmartCollectionEditorViewModel::liveMatchCountChanged);
    (void)benchmark::waitForStep(
        heartbeat, [&] { return !shown.isEmpty(); }, 120000);
    const QString title = SmartCollectionTitleGenerator::title(count.rules, domain(count.domain).fields());
    // The clock has run since the count was scheduled, so the fixed delay is taken off: a count
    // shown after 450 ms with a 300 ms delay is reported as 150 ms.
    const double afterPause = benchmark::milliseconds(clock) - SmartCollectionEditorViewModel::kCountDelayMs;
    const benchmark::Block block = heartbeat.longestBlock();
    // A model without a count prints -1, which cannot be mistaken for a real count of 0.
    std::printf(
        "live count %-15s %-40s %9.1f ms after the pause, count %d, main thread longest block %.1f ms (busy %.1f ms)\n",
        count.domain, title.toUtf8().constData(), afterPause, model.liveMatchCount().value_or(-1), block.ms,
        block.busyMs);
    benchmark::tableRow(QStringLiteral("live count %1: %2").arg(QString::fromLatin1(count.domain), title), afterPause,
                        block);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
  // that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite>\n", argv[0]);
    return 2;
  }
  // Declared before the store, so it is destroyed after it: the folder is removed only once the
  // store in it has been closed.
  QTemporaryDir profile;
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  // Done before any measuring: the rows and the sheet are handed the catalog directly, but
  // `reportCounts` passes its models only a counter made from the store.
  RebrickableCatalog::replaceShared(catalog);
  PersistenceController store(profile.filePath(QStringLiteral("Pellworth.sqlite")));
  reportRows(catalog);
  reportSheet(catalog, store);
  reportCounts(store);
  std::printf("peak resident %.1f MiB\n", benchmark::peakResidentMiB());
  return 0;
}
