#include "ChecklistFixture.h"
#include "FilterChip.h"
#include "FilterChipStrip.h"
#include "Model/AppSettingsKeys.h"
#include "Model/PartInventoryEntry.h"
#include "ParameterNames.h"
#include "UserDefaults.h"
#include "ViewModels/Identify/IdentifyPieceViewModel.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyCandidateGrid.h"
#include "Views/Identify/IdentifyPieceView.h"
#include "Views/Identify/IdentifySelectionChip.h"
#include "Views/Identify/IdentifyView.h"
#include "Views/Parts/PartLinesView.h"
#include "Views/Parts/PartsChecklistWindow.h"
#include "Views/SetDetail/RelatedItemStrip.h"
#include "support/PressSeries.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace pellworth;

namespace {

// A control under test, as a person meets it: where to press, and after the presses what the
// window shows and what is held behind it (the store, or the state the host keeps).
struct Control {
  QWidget* target = nullptr;
  QPoint at;
  std::function<int()> shown;
  std::function<int()> held;
};

// What the presses should leave: a stepper and a toggle take every press, double-clicks
// included; a card that opens what it shows opens it once for a double-click.
enum class Meaning { step, stepDown, toggle, open };

struct Series {
  int presses;
  int intervalMs;  // 0: a double-click
};

class Fixture {
 public:
  Fixture() {
    UserDefaults::standard().set(QStringLiteral("catalog.cdnOrigin"), QStringLiteral("http://127.0.0.1:9"));
    UserDefaults::standard().set(AppSettingsKeys::kChecklistIsGridView, false);
  }
  ~Fixture() { UserDefaults::standard().set(AppSettingsKeys::kChecklistIsGridView, false); }

  // The checklist window of 6000-1 with its 12 red 2 × 4 bricks (line 3001-4).
  PartsChecklistWindow& checklist(bool grid) {
    UserDefaults::standard().set(AppSettingsKeys::kChecklistIsGridView, grid);
    auto model = std::make_unique<PartsChecklistViewModel>(
        f_.copyOf(QStringLiteral("6000-1"), QStringLiteral("Police")), f_.view(), f_.source());
    window_ = std::make_unique<PartsChecklistWindow>(std::move(model), UserDefaults::standard());
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->resize(900, 700);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_TRUE(test::waitFor([&] { return !window_->viewModel().isLoading(); }, 5000));
    window_->linesView()->scrollToLine(kBrick);
    return *window_;
  }

  // The owned count of the brick as the store holds it, read afresh.
  int storedBrickCount() {
    const auto context = f_.container->newBackgroundContext();
    int owned = 0;
    for (const auto& entry : context->fetch<PartInventoryEntry>(FetchRequest(PartInventoryEntry::entityName())))
      owned += entry->quantityOwned();
    return owned;
  }
  int shownBrickCount() const { return window_->linesView()->countText(kBrick).section(u'/', 0, 0).toInt(); }

  // A widget of its own in a shown window.
  template <typename W>
  W* hosted(W* widget, QSize size = {600, 300}) {
    host_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host_.get());
    layout->addWidget(widget);
    host_->resize(size);
    host_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    return widget;
  }

  // An identify form over the fixture's catalog, shown in a window of its own.
  template <typename View, typename Model>
  View& identify() {
    auto* model = new Model(f_.source());
    auto* view = hosted(new View(model), {720, 820});
    model->setParent(view);
    return *view;
  }

  static inline const QString kBrick = QStringLiteral("3001-4");
  test::ChecklistFixture f_;
  std::unique_ptr<PartsChecklistWindow> window_;
  std::unique_ptr<QWidget> host_;
  int actions_ = 0;
  bool on_ = false;
};

struct ControlCase {
  const char* name;
  Meaning meaning;
  std::function<Control(Fixture&)> make;
};

Control checklistStepper(Fixture& fixture, bool grid, bool plus) {
  PartsChecklistWindow& window = fixture.checklist(grid);
  PartLinesView* lines = window.linesView();
  if (!plus) {
    // Six owned, so that five presses leave one.
    for (int step = 0; step < 6; ++step)
      QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->plusRect(Fixture::kBrick).center());
  }
  const QRect rect = plus ? lines->plusRect(Fixture::kBrick) : lines->minusRect(Fixture::kBrick);
  return {lines->viewport(), rect.center(), [&fixture] { return fixture.shownBrickCount(); },
          [&fixture] { return fixture.storedBrickCount(); }};
}

const ControlCase kControls[] = {
    {"checklistPlus", Meaning::step, [](Fixture& f) { return checklistStepper(f, false, true); }},
    {"checklistMinus", Meaning::stepDown, [](Fixture& f) { return checklistStepper(f, false, false); }},
    {"checklistGridPlus", Meaning::step, [](Fixture& f) { return checklistStepper(f, true, true); }},
    {"checklistGridMinus", Meaning::stepDown, [](Fixture& f) { return checklistStepper(f, true, false); }},
    {"checklistColourChip", Meaning::toggle,
     [](Fixture& f) {
       PartsChecklistWindow& window = f.checklist(false);
       FilterChipStrip* chips = window.colorChips();
       return Control{chips, chips->cardRect(0).center(), [chips] { return int(chips->isSelected(0)); },
                      [&window] { return int(window.viewModel().selectedColors().size()); }};
     }},
    {"checklistCategoryChip", Meaning::toggle,
     [](Fixture& f) {
       PartsChecklistWindow& window = f.checklist(false);
       FilterChipStrip* chips = window.categoryChips();
       return Control{chips, chips->cardRect(0).center(), [chips] { return int(chips->isSelected(0)); },
                      [&window] { return int(window.viewModel().selectedCategories().size()); }};
     }},
    // The colour chips keep no selection of their own: each press asks the form's model, and
    // the form passes the model's selection back.
    {"identifySetsColourChip", Meaning::toggle,
     [](Fixture& f) {
       auto& view = f.identify<IdentifyView, IdentifySetViewModel>();
       ColorFilterChip* chip = view.colorChips().at(0);
       return Control{chip, chip->rect().center(), [chip] { return int(chip->isSelected()); },
                      [&view] { return int(view.model()->selectedColorGroups().contains(ColorGroup::red)); }};
     }},
    {"identifyPieceColourChip", Meaning::toggle,
     [](Fixture& f) {
       auto& view = f.identify<IdentifyPieceView, IdentifyPieceViewModel>();
       ColorFilterChip* chip = view.colorChips()->chip(ColorGroup::red);
       return Control{chip, chip->rect().center(), [chip] { return int(chip->isSelected()); },
                      [&view] { return int(view.model()->selectedColorGroups().contains(ColorGroup::red)); }};
     }},
    {"identifySelectionChip", Meaning::toggle,
     [](Fixture& f) {
       auto* chip = f.hosted(new IdentifySelectionChip(QStringLiteral("2 × 4")));
       QObject::connect(chip, &QAbstractButton::clicked, chip, [&f, chip] {
         f.on_ = !f.on_;
         chip->setSelected(f.on_);
       });
       return Control{chip, chip->rect().center(), [chip] { return int(chip->isSelected()); },
                      [&f] { return int(f.on_); }};
     }},
    {"relatedItemCard", Meaning::open,
     [](Fixture& f) {
       auto* strip =
           f.hosted(new RelatedItemStrip({{{}, {}, 1, QStringLiteral("Police Car"), QStringLiteral("6001-1")}}));
       QObject::connect(strip, &RelatedItemStrip::cardClicked, strip, [&f] { ++f.actions_; });
       return Control{strip, strip->cardRect(0).center(), [&f] { return f.actions_; }, [&f] { return f.actions_; }};
     }},
    {"identifyCandidateCard", Meaning::open,
     [](Fixture& f) {
       auto* grid = f.hosted(new IdentifyCandidateGrid);
       grid->setCards({{{}, {}, QStringLiteral("Police Station"), QStringLiteral("6000-1")}});
       QObject::connect(grid, &IdentifyCandidateGrid::cardPicked, grid, [&f] { ++f.actions_; });
       QApplication::processEvents();
       return Control{grid, grid->cardRect(0).center(), [&f] { return f.actions_; }, [&f] { return f.actions_; }};
     }},
};

const Series kSeries[] = {{2, 120}, {3, 120}, {5, 120}, {2, 250}, {3, 250},
                          {5, 250}, {2, 450}, {3, 450}, {5, 450}, {2, 0}};

struct PressCase {
  const ControlCase* control;
  Series series;
  std::string name;
};

void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

std::vector<PressCase> pressCases() {
  std::vector<PressCase> cases;
  for (const ControlCase& control : kControls) {
    for (const Series& series : kSeries) {
      const std::string gesture = series.intervalMs == 0 ? std::string("doubleClick")
                                                         : std::to_string(series.presses) + "pressesAt" +
                                                               std::to_string(series.intervalMs) + "ms";
      cases.push_back({&control, series, std::string(control.name) + '_' + gesture});
    }
  }
  return cases;
}

class EveryPressTest : public testing::TestWithParam<PressCase> {};

// Quick presses on a control that steps or toggles each count, double-clicks included (the
// scroll area under the checklist's lines dropped the second press of each pair); a card that
// opens something opens it once for a double-click. What the window shows matches what is held.
TEST_P(EveryPressTest, EachPressCountsOnceAndTheWindowShowsWhatIsHeld) {
  const PressCase& c = GetParam();
  Fixture fixture;
  const Control control = c.control->make(fixture);
  const int before = control.held();
  const int presses = c.series.intervalMs == 0 ? 2 : c.series.presses;
  test::pressSeries(control.target, control.at, c.series.presses, c.series.intervalMs);

  int expected = 0;
  switch (c.control->meaning) {
    case Meaning::step: expected = before + presses; break;
    case Meaning::stepDown: expected = before - presses; break;
    case Meaning::toggle: expected = (before + presses) % 2; break;
    case Meaning::open: expected = before + presses - test::doubleClicksAmong(presses, c.series.intervalMs); break;
  }
  EXPECT_EQ(control.held(), expected);
  EXPECT_EQ(control.shown(), control.held());
}

INSTANTIATE_TEST_SUITE_P(Controls, EveryPressTest, testing::ValuesIn(pressCases()), test::NamedCase());

}  // namespace
