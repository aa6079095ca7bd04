// Measures the part and minifigure pickers and the identify-a-piece form over a full-size catalog,
// offscreen. Pickers: for each typed text, the time from the change of the field to the listed
// rows (there is no pause before the search). Piece form: for each change of a criterion, made
// through the form's own controls, the time until the count and the candidate cards are shown.
// Both report the main thread's longest block meanwhile.
// Usage: identify_tools_benchmark <rebrickable.sqlite>. Nothing touches the user's profile.

#include "BenchmarkSupport.h"
#include "FilterChip.h"
#include "Images/ImageCacheService.h"
#include "PlatformStyle.h"
#include "StepTiming.h"
#include "ViewBenchmarkSupport.h"
#include "ViewModels/Identify/IdentifyPieceViewModel.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyMinifigPickerView.h"
#include "Views/Identify/IdentifyPartPickerView.h"
#include "Views/Identify/IdentifyPieceView.h"
#include "Views/Identify/IdentifySelectionChip.h"
#include "Views/Identify/IdentifyShapeChip.h"
#include "Views/Identify/TriStateChipRow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace pellworth;
using namespace pellworth::benchmark;

namespace {

void report(const char* label, const StepTiming& timing, const QString& result) {
  reportStep(QString::fromUtf8(label), timing,
             QStringLiteral("step itself %1 ms, %2").arg(timing.synchronousMs, 0, 'f', 1).arg(result));
}

PaintsSeen* paints = nullptr;  // the steps end when the window has painted them

void measurePicker(IdentifyPickerView& picker, const char* text) {
  // Each text is typed into an empty field, so every search runs.
  picker.searchField()->clear();
  QApplication::processEvents();
  IdentifyPickerViewModel& model = *picker.model();
  const StepTiming timing = timeStep([&] { picker.searchField()->setText(QString::fromUtf8(text)); },
                                     paints->painted(&picker, [&] { return !model.isLoading(); }));
  const QString label = (model.kind() == IdentifyPickerViewModel::Kind::parts ? QStringLiteral("part picker \"%1\"")
                                                                              : QStringLiteral("minifig picker \"%1\""))
                            .arg(QString::fromUtf8(text));
  report(label.toUtf8().constData(), timing, QStringLiteral("%1 rows").arg(model.rows().size()));
}

// Typing a word key by key: every key starts a search; the last one's rows are what counts.
void measureTyping(IdentifyPickerView& picker, const char* text) {
  picker.searchField()->clear();
  QApplication::processEvents();
  IdentifyPickerViewModel& model = *picker.model();
  const QString typed = QString::fromUtf8(text);
  qsizetype keys = 0;
  // A quick typist: a key every 60 ms, each from the event loop as a real key would come.
  const StepTiming timing = timeStep(
      [&] {
        for (qsizetype i = 0; i < typed.size(); ++i) {
          QTimer::singleShot(int(60 * i), &picker, [&picker, &keys, c = typed[i]] {
            picker.searchField()->insert(QString(c));
            ++keys;
          });
        }
      },
      paints->painted(&picker, [&] { return keys == typed.size() && !model.isLoading(); }));
  const QString label = QStringLiteral("part picker typing \"%1\" (60 ms a key)").arg(typed);
  StepTiming afterLastKey = timing;
  afterLastKey.totalMs -= 60 * (typed.size() - 1);
  report(label.toUtf8().constData(), afterLastKey, QStringLiteral("%1 rows").arg(model.rows().size()));
}

void measurePieceForm(ImageCacheService& images) {
  IdentifyPieceViewModel model;
  IdentifyPieceView form(&model, nullptr, &images);
  form.resize(720, 820);
  form.show();
  QApplication::processEvents();
  const auto answer = [&](int row, IdentifyTriState state) {
    return [&form, row, state] { form.answerRows()[row]->chip(state)->click(); };
  };
  const auto typeAxis = [&](int axis, const char* text) {
    return [&form, axis, text] {
      // Clearing the filters leaves the fields' texts: type over them.
      form.axisFields()[axis]->selectAll();
      QTest::keyClicks(form.axisFields()[axis], QString::fromUtf8(text));
    };
  };
  const auto reset = [&] { form.clearFiltersButton()->click(); };
  const struct {
    const char* label;
    std::function<void()> change;
  } steps[] = {
      {"colour red", [&] { form.colorChips()->chip(ColorGroup::red)->click(); }},
      {"+ shape brick", [&] { form.shapeChip(ShapeFamily::brick)->click(); }},
      {"+ size 2", typeAxis(0, "2")},
      {"+ size 2 x 4", typeAxis(1, "4")},
      {"+ studs on top yes", answer(4, IdentifyTriState::yes)},
      {"clear filters", reset},
      {"name \"hinge\"", [&] { form.nameField()->setText(QStringLiteral("hinge")); }},
      {"+ transparent yes", answer(0, IdentifyTriState::yes)},
      {"clear filters", reset},
      {"shape technic", [&] { form.shapeChip(ShapeFamily::technic)->click(); }},
      {"+ colour black", [&] { form.colorChips()->chip(ColorGroup::black)->click(); }},
      {"clear filters", reset},
      {"colour blue", [&] { form.colorChips()->chip(ColorGroup::blue)->click(); }},
      {"+ colour white", [&] { form.colorChips()->chip(ColorGroup::white)->click(); }},
      {"+ sloped yes", answer(3, IdentifyTriState::yes)},
      {"clear filters", reset},
      {"shape plate or tile", [&] { form.shapeChip(ShapeFamily::plateOrTile)->click(); }},
      {"+ size 1", typeAxis(0, "1")},
      {"+ size 1 x 2", typeAxis(1, "2")},
      {"+ exact measures", [&] { form.exactAxisCountBox()->click(); }},
      {"clear filters", reset},
      {"studs on side yes", answer(5, IdentifyTriState::yes)},
      {"+ curved yes", answer(2, IdentifyTriState::yes)},
      {"clear filters", reset},
      {"size 2 (no shape)", typeAxis(0, "2")},
      {"clear filters", reset},
      {"shape animal", [&] { form.shapeChip(ShapeFamily::animal)->click(); }},
      {"+ name \"horse\"", [&] { form.nameField()->setText(QStringLiteral("horse")); }},
  };
  for (const auto& step : steps) {
    const StepTiming timing = timeStep(step.change, paints->painted(&form, [&] { return !model.isLoading(); }));
    const QString result =
        model.candidateCount()
            ? QStringLiteral("count %1, %2 cards").arg(*model.candidateCount()).arg(model.candidates().size())
            : QStringLiteral("no criteria");
    report(step.label, timing, result);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir profile;
  qputenv("HOME", profile.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", profile.filePath(QStringLiteral("data")).toLocal8Bit());
  qputenv("XDG_CACHE_HOME", profile.filePath(QStringLiteral("cache")).toLocal8Bit());
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite>\n", argv[0]);
    return 2;
  }
  // Pictures come from an offline transport: the benchmark never reaches the network.
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = profile.path();
  configuration.transport = std::make_shared<OfflineTransport>();
  ImageCacheService images(configuration);
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  RebrickableCatalog::replaceShared(catalog);
  PaintsSeen seen;
  paints = &seen;

  IdentifyPartPickerView parts([](const auto&) {}, sharedCatalogSource(), nullptr, &images);
  parts.show();
  for (const char* text : {"br", "brick", "brick 2 x 4", "3001", "300121", "technic beam", "xyzzy"})
    measurePicker(parts, text);
  measureTyping(parts, "plate 1 x 2");
  IdentifyMinifigPickerView figures([](const auto&) {}, sharedCatalogSource(), nullptr, &images);
  figures.show();
  for (const char* text : {"sw", "batman", "pilot", "sw0001", "xyzzy"}) measurePicker(figures, text);

  measurePieceForm(images);
  std::printf("peak resident %.1f MiB\n", peakResidentMiB());
  return 0;
}
