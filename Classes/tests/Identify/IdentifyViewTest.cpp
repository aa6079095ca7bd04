/*
 * Drives the widgets of the identify form and checks what they show and what they ask of the
 * model. The plain tests hand data straight to one widget. The IdentifyViewTest ones put a view on
 * a real model and follow the whole circle: a click changes the model, the model signals, and the
 * view updates its chips, rows and results. That part happens within the click, so it is checked
 * at once, while matches from the catalog need settle() first. Tests of keys and focus also need a
 * shown, active window.
 */
#include "FilterChip.h"
#include "Identify/GatedCatalogSource.h"
#include "Identify/IdentifyViewModelTest.h"
#include "PlatformAdjustments.h"
#include "TimeBounds.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "Views/Identify/IdentifyCandidatesSection.h"
#include "Views/Identify/IdentifyPartFilterRow.h"
#include "Views/Identify/IdentifyPartFiltersSection.h"
#include "Views/Identify/IdentifyPickerView.h"
#include "Views/Identify/IdentifyQuantityStepper.h"
#include "Views/Identify/IdentifyResultSheet.h"
#include "Views/Identify/IdentifySelectionChip.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyView.h"
#include "Views/Identify/IdentifyWindow.h"
#include "Views/Identify/IdentifyYearMenu.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pellworth;
using namespace pellworth::test;

namespace {

using PartFilter = RebrickableCatalog::IdentifyPartFilter;
using Kind = PartFilter::KindCase;
using Body = IdentifyCandidatesSection::Body;

// The quantity is set after construction and does not take part in comparing filters, so a row can
// be found again after its quantity has changed.
PartFilter filter(Kind kind, const QString& text, QSet<ColorGroup> groups = {}, int minQuantity = 1) {
  PartFilter result({kind, text}, text, std::move(groups));
  result.minQuantity = minQuantity;
  return result;
}

// The cards differ in their names alone, "Set 0", "Set 1" and so on, which lets a test tell from
// the announced name which card has the focus.
QList<IdentifyCandidateCard::Content> cards(int count) {
  QList<IdentifyCandidateCard::Content> made;
  for (int i = 0; i < count; ++i) made.append({std::nullopt, {}, QStringLiteral("Set %1").arg(i), QString()});
  return made;
}

// The body follows from three things: whether a query runs, the count, if there is one, and how
// many cards came with it. An empty count means that no answer is there, which is not the same as
// 0 found.
TEST(IdentifyCandidatesSection, ShowsWhatTheCountCalls) {
  const struct {
    bool loading;
    std::optional<int> count;
    Body body;
    int cards;
    QString header;
    bool spinning;
    std::optional<int> given = std::nullopt;  // the cards handed over; by default as many as found, up to 200
  } cases[] = {
      {false, std::nullopt, Body::nothing, 0, {}, false},
      {true, std::nullopt, Body::progress, 0, {}, true},
      {false, 0, Body::none, 0, QStringLiteral("0 found"), false},
      {true, 0, Body::none, 0, {}, true},
      {false, 1, Body::grid, 1, QStringLiteral("1 found"), false},
      {false, 100, Body::grid, 100, QStringLiteral("100 found"), false},
      // Above the grid's size its first cards show under the count; without cards the text stands in.
      {false, 101, Body::grid, 100, QStringLiteral("101 found"), false},
      {false, 101, Body::tooMany, 0, QStringLiteral("101 found"), false, 0},
      // A newer query runs: the previous grid stays, the header spins instead of counting.
      {true, 7, Body::grid, 7, {}, true},
  };
  for (const auto& c : cases) {
    // The trace shows -1 where there is no count, to keep that case apart from a count of 0.
    SCOPED_TRACE(c.count ? *c.count : -1);
    IdentifyCandidatesSection section(
        {QStringLiteral("identify.candidates.title"), QStringLiteral("identify.candidates.count %lld"),
         QStringLiteral("identify.candidates.none"), QStringLiteral("identify.candidates.tooMany"),
         QStringLiteral("identify.candidates.moreThan %lld"), QStringLiteral("identify.candidates.cut %lld"),
         QStringLiteral("identify.candidates.cutMore")});
    // For a count of 101 all 101 cards are handed over, so it is the section that cuts them to
    // 100.
    section.showResults(c.loading, c.count, false, cards(c.given.value_or(c.count ? std::min(*c.count, 200) : 0)));
    EXPECT_EQ(section.shownBody(), c.body);
    EXPECT_EQ(section.cards().size(), c.cards);
    EXPECT_EQ(section.countText(), c.header);
    EXPECT_EQ(section.isHeaderSpinning(), c.spinning);
    // The section is never shown, so isVisible() would be false for every body; isHidden() tells
    // which one was switched on. For Body::nothing the loop requires all four to be hidden.
    for (Body each : {Body::progress, Body::none, Body::grid, Body::tooMany})
      EXPECT_EQ(!section.bodyWidget(each)->isHidden(), each == c.body);
  }
}

// A form that fetches its first matches above the limit shows a hundred of them beside the count.
TEST(IdentifyCandidatesSection, AboveTheLimitTheFirstCardsShowWhereTheFormAsks) {
  for (const auto& [cardsGiven, body, shown] : {std::tuple{300, Body::grid, 100}, std::tuple{0, Body::tooMany, 0}}) {
    IdentifyCandidatesSection section({QStringLiteral("t"), QStringLiteral("identify.candidates.count %lld"),
                                       QStringLiteral("n"), QStringLiteral("m"), QStringLiteral("c+ %lld"),
                                       QStringLiteral("k %lld"), QStringLiteral("k+")});
    // The count is given apart from the cards, so the header reads 300 in both cases, whether a
    // hundred cards stand below it or none.
    section.showResults(false, 300, false, cards(cardsGiven));
    EXPECT_EQ(section.shownBody(), body) << cardsGiven;
    EXPECT_EQ(section.cards().size(), shown) << cardsGiven;
    EXPECT_EQ(section.countText(), QStringLiteral("300 found"));
  }
}

// A click, or Space on the card Tab reached, announces the card's position; the gaps between
// cards announce nothing.
TEST(IdentifyCandidatesSection, ClicksAndKeysPickTheCardUnderThem) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // Stands before the section in the tab order, so that one Tab from it reaches the grid; it also
  // takes the focus away again at the end.
  auto* before = new QPushButton(QStringLiteral("before"));
  layout->addWidget(before);
  auto* section = new IdentifyCandidatesSection({QStringLiteral("t"), QStringLiteral("c %lld"), QStringLiteral("n"),
                                                 QStringLiteral("m"), QStringLiteral("c+ %lld"),
                                                 QStringLiteral("k %lld"), QStringLiteral("k+")});
  layout->addWidget(section);
  window.resize(640, 700);
  window.show();
  window.activateWindow();
  // Keyboard focus exists only in an active window; without this wait hasFocus() below could be
  // false by chance.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  section->showResults(false, 5, false, cards(5));
  QSignalSpy picked(section, &IdentifyCandidatesSection::cardPicked);
  clickCard(*section, 2);
  ASSERT_EQ(picked.size(), 1);
  // Taking the signal out empties the spy, so the size checks further down count from zero.
  EXPECT_EQ(picked.takeFirst().first().toInt(), 2);

  IdentifyCandidateGrid* grid = section->grid();
  // With a single column there would be no gap to the right of card 0 to click, and the Right key
  // could not lead to card 1 beside it.
  ASSERT_GE(grid->columnCount(), 2);
  const QRect first = grid->cardRect(0);
  // Half a spacing past the right edge of card 0 lies between the first two cards. The next click
  // lands below the grid's last row.
  QTest::mouseClick(grid, Qt::LeftButton, {},
                    QPoint(first.right() + IdentifyCandidateGrid::kSpacing / 2, first.center().y()));
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(first.center().x(), grid->height() + 5));
  EXPECT_EQ(picked.size(), 0);

  before->setFocus();
  // The whole grid is one stop for Tab; the arrow keys then move among its cards.
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(grid->hasFocus());
  // What a screen reader announces.
  const auto focusedName = [grid] {
    // The grid reports the focused card as its focus child. There is none once the keyboard is
    // elsewhere, and the name is then empty.
    const QAccessibleInterface* card = QAccessible::queryAccessibleInterface(grid)->focusChild();
    return card ? card->text(QAccessible::Name) : QString();
  };
  EXPECT_EQ(focusedName(), QStringLiteral("Set 0"));
  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(grid->focusedCard(), 1);
  EXPECT_EQ(focusedName(), QStringLiteral("Set 1"));
  QTest::keyClick(grid, Qt::Key_Space);
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked.takeFirst().first().toInt(), 1);

  // The same rows again keep the focused card; new rows start from the first.
  section->showResults(true, 5, false, cards(5));
  EXPECT_EQ(grid->focusedCard(), 1);
  // Two cards would still have room for a focus on card 1, so the 0 below shows a real restart and
  // not merely an index cut to the new size.
  section->showResults(false, 2, false, cards(2));
  EXPECT_EQ(grid->focusedCard(), 0);
  before->setFocus();
  EXPECT_EQ(focusedName(), QString());
}

// Only the cards that are drawn ask for their pictures: a hundred cards in a short window ask
// for the few in view, and more as the page scrolls to them.
TEST(IdentifyCandidatesSection, OnlyDrawnCardsAskForTheirPictures) {
  QScrollArea area;
  // Lets the section fill the width of the area and grow to its full height, so that most of its
  // rows lie outside the viewport.
  area.setWidgetResizable(true);
  auto* section = new IdentifyCandidatesSection({QStringLiteral("t"), QStringLiteral("c %lld"), QStringLiteral("n"),
                                                 QStringLiteral("m"), QStringLiteral("c+ %lld"),
                                                 QStringLiteral("k %lld"), QStringLiteral("k+")});
  area.setWidget(section);
  area.resize(640, 500);
  area.show();
  // Pictures are asked for while painting, and nothing is painted before the window is exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  QList<IdentifyCandidateCard::Content> many = cards(100);
  // Only the asking is counted, so it does not matter whether a picture arrives.
  for (qsizetype i = 0; i < many.size(); ++i) many[i].imageURL = QStringLiteral("http://127.0.0.1:9/%1.png").arg(i);
  section->showResults(false, 100, false, many);
  IdentifyCandidateGrid* grid = section->grid();
  ASSERT_TRUE(test::waitFor([&] { return grid->picturesAsked() > 0; }, 5000));
  const int inView = grid->picturesAsked();
  // An area 500 high has room for four rows at the most, those cut off at its edges included. With
  // three columns, for example, that allows 12 requests.
  EXPECT_LE(inView, 4 * grid->columnCount());
  EXPECT_GT(grid->height(), area.viewport()->height() * 4);  // every row is there to scroll to

  // Jumping straight to the end draws the last rows but not those between, which is why the total
  // grows and yet stays below 100.
  area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
  ASSERT_TRUE(test::waitFor([&] { return grid->picturesAsked() > inView; }, 5000));
  EXPECT_LT(grid->picturesAsked(), 100);
}

TEST(IdentifyView, CardCaptionsShowTheDisplayNumberAndYear) {
  RebrickableCatalog::CatalogSetResult set;
  set.name = QStringLiteral("A name long enough to need more than two lines on the narrowest card that the grid makes");
  set.year = 2021;
  set.setNum = QStringLiteral("12345-1");
  // The ending "-1" is left off, so 12345-1 reads 12345. Any other ending is needed to tell the
  // sets apart: 12345-2 stays whole.
  EXPECT_EQ(IdentifyView::cardContent(set).caption, QStringLiteral("12345 · 2021"));
  set.setNum = QStringLiteral("12345-2");
  EXPECT_EQ(IdentifyView::cardContent(set).caption, QStringLiteral("12345-2 · 2021"));
  set.year = 0;  // a year the catalog does not know is left off, not shown as "0"
  EXPECT_EQ(IdentifyView::cardContent(set).caption, QStringLiteral("12345-2"));

  const QStringList lines =
      IdentifyCandidateCard::nameLines(IdentifyView::cardContent(set).name, IdentifyCandidateCard::kMinimumWidth);
  ASSERT_EQ(lines.size(), 2);
  // A name too long for two lines is cut, and the second line ends in an ellipsis to show it.
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

TEST(IdentifyView, YearMenusOfferThisYearDownTo1949) {
  const QList<int> years = IdentifyYearMenu::yearOptions();
  ASSERT_FALSE(years.isEmpty());
  EXPECT_EQ(years.first(), QDate::currentDate().year());
  EXPECT_EQ(years.last(), 1949);
  // Both ends are offered, hence the 1: if this year were 2021, there would be 2021 - 1949 + 1 =
  // 73 entries. Together with the first and last year this shows that none is left out.
  EXPECT_EQ(years.size(), QDate::currentDate().year() - 1949 + 1);
}

// Holds a model on the shared catalog and a view on that model, new for each test. The view is not
// shown here; tests that click by position or use the keyboard call show() themselves.
class IdentifyViewTest : public IdentifyViewModelTest<IdentifySetViewModel> {
 protected:
  IdentifyViewTest() : model_(source()), view_(&model_) { view_.resize(720, 760); }

  // The chips stand in the order of kMinifigCounts, so the place of a count in that array is the
  // place of its chip. The count must be in the array: for another one the index would lie past
  // the last chip.
  IdentifySelectionChip* minifigChip(int count) {
    const auto counts = std::begin(IdentifyView::kMinifigCounts);
    return view_.minifigChips().at(std::find(counts, std::end(IdentifyView::kMinifigCounts), count) - counts);
  }

  // Declared before view_, which is built on its address: members are destroyed in reverse order,
  // so the view goes while its model still exists.
  IdentifySetViewModel model_;
  IdentifyView view_;
};

TEST_F(IdentifyViewTest, TheFirstCriterionShowsTheMatchesAndClearingHidesThem) {
  view_.show();
  EXPECT_TRUE(view_.clearButton()->isHidden());
  EXPECT_TRUE(view_.candidatesSection()->isHidden());
  EXPECT_FALSE(model_.isLoading());

  view_.colorChips().at(0)->click();  // red
  // Checked before settle(): the chip, the clear button and the section react to the criterion
  // itself and not to the answer of the query.
  EXPECT_TRUE(view_.colorChips().at(0)->isSelected());
  EXPECT_FALSE(view_.clearButton()->isHidden());
  EXPECT_FALSE(view_.candidatesSection()->isHidden());
  settle(model_);
  EXPECT_EQ(view_.candidatesSection()->shownBody(), Body::grid);
  EXPECT_EQ(view_.candidatesSection()->cards().size(), 3);
  EXPECT_EQ(view_.candidatesSection()->countText(), QStringLiteral("3 found"));

  // Deselecting the only criterion hides the section again.
  view_.colorChips().at(0)->click();
  // No wait is needed, since without criteria no query runs and the results are cleared within the
  // click.
  EXPECT_FALSE(view_.colorChips().at(0)->isSelected());
  EXPECT_TRUE(view_.candidatesSection()->isHidden());

  // The clear button is pressed while the query for this chip may still be running; it must take
  // back the selection without waiting for the answer.
  view_.pieceChips().at(4)->click();
  view_.clearButton()->click();
  EXPECT_FALSE(view_.pieceChips().at(4)->isSelected());
  EXPECT_TRUE(view_.clearButton()->isHidden());
  EXPECT_TRUE(view_.candidatesSection()->isHidden());
  EXPECT_FALSE(model_.hasActiveCriteria());
}

TEST_F(IdentifyViewTest, ChipsToggleTheirValueAndRunAQueryOnlyOnAChange) {
  QSignalSpy loading(&model_, &IdentifySetViewModel::loadingChanged);
  // The steps share one model and build on each other. Taking back "sticker no" runs nothing,
  // because no criterion is left then. Taking back "five" does query, because "animals yes" still
  // stands. Moving a step can therefore change its last column.
  const struct {
    const char* label;
    std::function<void()> tap;
    std::function<bool()> expected;
    bool queries;
  } steps[] = {
      {"sticker yes", [&] { view_.stickerChips()[0]->click(); },
       [&] { return model_.stickers() == IdentifyTriState::yes; }, true},
      {"sticker no over yes", [&] { view_.stickerChips()[1]->click(); },
       [&] { return model_.stickers() == IdentifyTriState::no; }, true},
      {"sticker no again clears", [&] { view_.stickerChips()[1]->click(); },
       [&] { return model_.stickers() == IdentifyTriState::dontKnow; }, false},
      {"animals yes", [&] { view_.animalChips()[0]->click(); },
       [&] { return model_.animals() == IdentifyTriState::yes; }, true},
      {"one minifigure", [&] { minifigChip(1)->click(); }, [&] { return model_.minMinifigCount() == 1; }, true},
      {"five moves the selection", [&] { minifigChip(5)->click(); }, [&] { return model_.minMinifigCount() == 5; },
       true},
      {"five again empties", [&] { minifigChip(5)->click(); }, [&] { return !model_.minMinifigCount(); }, true},
      {"the same year again",
       [&] {
         // The signal is emitted directly, as if a year had been chosen, without opening the menu.
         // This first choice of 2010 does query, so it must settle and its signals be cleared
         // before the second choice is measured.
         emit view_.minYearMenu()->yearChosen(2010);
         settle(model_);
         loading.clear();
         emit view_.minYearMenu()->yearChosen(2010);
       },
       [&] { return model_.minYear() == 2010; }, false},
      {"a minimum above the maximum", [&] { emit view_.maxYearMenu()->yearChosen(2001); },
       [&] { return model_.minYear() == 2010 && model_.maxYear() == 2001; }, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.label);
    // The query of the step before must have ended, or the fall of its loading flag would be
    // counted for this step.
    settle(model_);
    loading.clear();
    step.tap();
    EXPECT_TRUE(step.expected());
    // Looked at right after the tap, when the signal can only mean that a query has started.
    EXPECT_EQ(!loading.isEmpty(), step.queries);
  }
  settle(model_);
  // The sticker steps end where they began, with neither chip selected, while the answer about
  // animals, never taken back, keeps its chip.
  EXPECT_TRUE(view_.stickerChips()[0]->isSelected() == false && view_.stickerChips()[1]->isSelected() == false);
  EXPECT_TRUE(view_.animalChips()[0]->isSelected());
  EXPECT_EQ(view_.minYearMenu()->text(), QStringLiteral("2010"));
  EXPECT_EQ(view_.maxYearMenu()->text(), QStringLiteral("2001"));
}

TEST_F(IdentifyViewTest, AMinifigureFilterTurnsOffTheNoMinifiguresChip) {
  IdentifySelectionChip* none = minifigChip(0);
  EXPECT_TRUE(none->isEnabled());
  EXPECT_EQ(none->drawnOpacity(), 1.0);
  const PartFilter figure = filter(Kind::specificMinifig, QStringLiteral("fig-000001"));
  model_.addPartFilter(figure);
  EXPECT_FALSE(none->isEnabled());
  // The chip draws itself fainter when disabled, and its tooltip gives the reason. Both must go
  // back once the filter is removed.
  EXPECT_EQ(none->drawnOpacity(), 0.4);
  EXPECT_EQ(none->toolTip(), localized(QStringLiteral("identify.minifigs.zeroDisabledHint")));
  EXPECT_TRUE(minifigChip(1)->isEnabled());
  // A click on the disabled chip must not reach the model: a minimum of 0 beside a figure filter
  // would leave nothing to find.
  QTest::mouseClick(none, Qt::LeftButton);
  EXPECT_FALSE(model_.minMinifigCount());
  model_.removePartFilter(figure);
  EXPECT_TRUE(none->isEnabled());
  EXPECT_TRUE(none->toolTip().isEmpty());
  settle(model_);
}

TEST_F(IdentifyViewTest, FilterRowsFollowTheModelAndAskItForQuantities) {
  IdentifyPartFiltersSection* section = view_.partsSection();
  // The colours are given as red and blue but shown as blue and red below. A QSet has no order of
  // its own, so the row has to put them into a fixed one.
  const PartFilter brick = filter(Kind::specific, QStringLiteral("3001"), {ColorGroup::red, ColorGroup::blue});
  model_.addPartFilter(brick);
  model_.addPartFilter(filter(Kind::minifigSearchTerm, QStringLiteral("pilot")));
  model_.addPartFilter(brick);  // equal: no second row
  ASSERT_EQ(section->rows().size(), 2);

  IdentifyPartFilterRow* row = section->rows().first();
  EXPECT_EQ(row->subtitleLabel()->text(), QStringLiteral("3001"));
  EXPECT_EQ(IdentifyPartFilterRow::shownColorGroups(row->filter()),
            (QList<ColorGroup>{ColorGroup::blue, ColorGroup::red}));
  // A minifigure search has no colours to show.
  EXPECT_TRUE(IdentifyPartFilterRow::shownColorGroups(section->rows()[1]->filter()).isEmpty());

  IdentifyQuantityStepper* stepper = row->stepper();
  EXPECT_EQ(stepper->shownValue(), 1);
  EXPECT_FALSE(stepper->minusButton()->isEnabled());
  // The click asks the model for 2, and the row takes its number from the model's answer. The
  // stepper thus shows what was stored, not what was pressed.
  stepper->plusButton()->click();
  EXPECT_EQ(model_.partFilters().first().minQuantity, 2);
  ASSERT_EQ(section->rows().first(), row);  // the same row, brought up to date
  EXPECT_EQ(stepper->shownValue(), 2);
  EXPECT_TRUE(stepper->minusButton()->isEnabled());
  EXPECT_TRUE(stepper->plusButton()->isEnabled());
  // From 2 it takes 18 steps to reach 20, so 30 rounds are more than enough; the guard skips those
  // after the button has gone off.
  for (int i = 0; i < 30; ++i) {
    if (stepper->plusButton()->isEnabled()) stepper->plusButton()->click();
  }
  EXPECT_EQ(model_.partFilters().first().minQuantity, 20);
  EXPECT_FALSE(stepper->plusButton()->isEnabled());

  row->removeButton()->click();
  ASSERT_EQ(section->rows().size(), 1);
  // The rows are read again because the first one is gone; the former second row now stands in its
  // place.
  section->rows().first()->removeButton()->click();
  EXPECT_TRUE(section->rows().isEmpty());
  settle(model_);
}

// A held Space on a filter's "+" stops at the highest quantity with the keyboard still there: the
// step that goes no further used to hand it on to the row's remove button, which the next
// Space pressed.
TEST_F(IdentifyViewTest, AHeldStepKeyStopsAtItsEndAndNeverRemovesTheFilter) {
  model_.addPartFilter(filter(Kind::specific, QStringLiteral("3001"), {}));
  IdentifyPartFiltersSection* section = view_.partsSection();
  ASSERT_EQ(section->rows().size(), 1);
  view_.show();
  view_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view_));
  // Looked up anew at each use, since a removed filter would take its row and stepper along.
  // value(0) gives null for an empty list, where first() must not be called.
  const auto stepper = [&] { return section->rows().value(0) ? section->rows().first()->stepper() : nullptr; };
  // Each pass names a button by its getter and the quantity it should stop at: first up from 1 to
  // 20, then down from 20 to 1.
  for (const auto& [button, end] :
       {std::pair{&IdentifyQuantityStepper::plusButton, IdentifyQuantityStepper::kHighest},
        std::pair{&IdentifyQuantityStepper::minusButton, IdentifyQuantityStepper::kLowest}}) {
    (stepper()->*button)()->setFocus(Qt::TabFocusReason);
    // Between 1 and 20 lie 19 steps, so the last six presses come after the end is reached. The
    // key goes to whatever has the focus at that moment; if the focus had moved on to the remove
    // button, the filter would be lost.
    for (int i = 0; i < 25; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(section->rows().size(), 1) << "the filter stays";
    EXPECT_EQ(model_.partFilters().first().minQuantity, end);
    EXPECT_EQ(QApplication::focusWidget(), (stepper()->*button)()) << "the keyboard stays on the step";
  }
  // Once the keyboard leaves it, a step at its end is off.
  section->rows().first()->removeButton()->setFocus(Qt::TabFocusReason);
  // The second pass ended at 1 with the focus on "-". That button had stayed enabled just to keep
  // the keyboard, and it goes off when the focus leaves.
  EXPECT_FALSE(stepper()->minusButton()->isEnabled());
  EXPECT_TRUE(stepper()->plusButton()->isEnabled());
}

// A filter added or removed makes or takes away its own row only; the others stay, in the model's order.
TEST_F(IdentifyViewTest, FilterRowsAreKeptByTheirFilter) {
  IdentifyPartFiltersSection* section = view_.partsSection();
  const PartFilter brick = filter(Kind::specific, QStringLiteral("3001"));
  const PartFilter slope = filter(Kind::searchTerm, QStringLiteral("slope"));
  const PartFilter pilot = filter(Kind::minifigSearchTerm, QStringLiteral("pilot"));
  model_.addPartFilter(brick);
  model_.addPartFilter(slope);
  // A copy of the row pointers, to compare by identity later: equal pointers mean that the rows
  // were kept, not rebuilt to look the same.
  const QList<IdentifyPartFilterRow*> first = section->rows();
  model_.addPartFilter(pilot);
  QList<IdentifyPartFilterRow*> rows = section->rows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows.mid(0, 2), first);
  EXPECT_EQ(rows[2]->filter(), pilot);

  model_.removePartFilter(slope);
  // The row between the two is gone, and its neighbours are still the same widgets.
  ASSERT_EQ(section->rows(), (QList<IdentifyPartFilterRow*>{rows[0], rows[2]}));
  model_.setMinQuantity(3, pilot);
  ASSERT_EQ(section->rows().last(), rows[2]);
  EXPECT_EQ(rows[2]->stepper()->shownValue(), 3);
  // A filter that comes back is added at the end, so slope now follows pilot, although it stood
  // before it at first.
  model_.addPartFilter(slope);
  rows = section->rows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1]->filter(), pilot);
  EXPECT_EQ(rows[2]->filter(), slope);
  settle(model_);
}

// The second line is the part number for a specific part and a fixed text for the other kinds.
// Colours count for parts alone: the minifigure case is given tan and still shows none. The accent
// marks search terms of both sorts.
TEST(IdentifyPartFilterRow, SecondLinesAndQuantitiesTable) {
  const struct {
    PartFilter filter;
    QString subtitle;
    int colours;
    bool accent;
  } cases[] = {
      {filter(Kind::specific, QString()), QString(), 0, false},
      {filter(Kind::searchTerm, QStringLiteral("slope"), {ColorGroup::tan}),
       localized(QStringLiteral("identify.parts.searchTermSubtitle")), 1, true},
      {filter(Kind::specificMinifig, QStringLiteral("fig-1"), {ColorGroup::tan}),
       localized(QStringLiteral("identify.parts.minifigSubtitle")), 0, false},
      {filter(Kind::minifigSearchTerm, QStringLiteral("pilot")),
       localized(QStringLiteral("identify.parts.minifigSearchTermSubtitle")), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.partName.toStdString());
    IdentifyPartFilterRow row(c.filter);
    EXPECT_EQ(row.subtitleLabel()->text(), c.subtitle);
    // An empty second line is hidden, so it takes no room in the row.
    EXPECT_EQ(row.subtitleLabel()->isHidden(), c.subtitle.isEmpty());
    EXPECT_EQ(IdentifyPartFilterRow::shownColorGroups(c.filter).size(), c.colours);
    EXPECT_EQ(IdentifyPartFilterRow::isAccentTinted(c.filter), c.accent);
  }
  // A stored 0 is shown as 1, the lowest quantity. At 1 the "-" is off and at 20 the "+"; 2 and 19
  // show that one step inside either end both are on.
  const struct {
    int stored;
    int shown;
    bool minus;
    bool plus;
  } quantities[] = {
      {0, 1, false, true}, {1, 1, false, true}, {2, 2, true, true}, {19, 19, true, true}, {20, 20, true, false}};
  for (const auto& q : quantities) {
    IdentifyQuantityStepper stepper(q.stored);
    EXPECT_EQ(stepper.shownValue(), q.shown);
    EXPECT_EQ(stepper.minusButton()->isEnabled(), q.minus);
    EXPECT_EQ(stepper.plusButton()->isEnabled(), q.plus);
  }
}

TEST_F(IdentifyViewTest, PickersHandTheirFilterToTheModel) {
  // Without a picker to open, the button has nothing to do and stays off.
  EXPECT_FALSE(view_.partsSection()->addPartButton()->isEnabled());
  QPointer<QDialog> made;
  std::function<void(const PartFilter&)> handOver;
  // Of the two factories only the one for parts is given. The empty one for minifigures must leave
  // its own button off.
  view_.setPickers({[&](QWidget* parent, std::function<void(const PartFilter&)> onPick) {
                      made = new QDialog(parent);
                      // Kept so that the test can play the picker's part and hand over a filter
                      // when it wants to.
                      handOver = std::move(onPick);
                      return made.data();
                    },
                    {}});
  EXPECT_TRUE(view_.partsSection()->addPartButton()->isEnabled());
  EXPECT_FALSE(view_.partsSection()->addMinifigButton()->isEnabled());
  view_.show();
  view_.partsSection()->addPartButton()->click();
  EXPECT_TRUE(model_.showingPartPicker());
  ASSERT_TRUE(made);
  EXPECT_EQ(view_.partPicker(), made.data());
  // Handing over the filter and closing are separate steps: the callback adds the filter to the
  // model, and accept() ends the dialog, which lowers the model's flag.
  handOver(filter(Kind::specific, QStringLiteral("3001")));
  made->accept();
  EXPECT_FALSE(model_.showingPartPicker());
  EXPECT_EQ(view_.partsSection()->rows().size(), 1);
  settle(model_);
}

TEST_F(IdentifyViewTest, PickingACardPreviewsItUntilTheSheetCloses) {
  view_.show();
  view_.colorChips().at(0)->click();
  settle(model_);
  ASSERT_EQ(view_.candidatesSection()->cards().size(), 3);
  // The second round shows that closing the sheet lets the same card be picked again.
  for (int round = 0; round < 2; ++round) {
    clickCard(*view_.candidatesSection(), 1);
    ASSERT_TRUE(view_.previewedSet());
    // The cards stand in the order of the model's candidates, so the index of the card picks the
    // same set in both.
    EXPECT_EQ(view_.previewedSet()->setNum, model_.candidates()[1].setNum);
    ASSERT_NE(view_.resultSheet(), nullptr);
    EXPECT_TRUE(view_.resultSheet()->isVisible());
    view_.resultSheet()->reject();
    EXPECT_FALSE(view_.previewedSet());
  }
  EXPECT_EQ(view_.candidatesSection()->cards().size(), 3);
}

TEST_F(IdentifyViewTest, TheFormIsNeverWiderThan720AndStaysCentred) {
  view_.resize(1400, 800);
  view_.show();
  // The widths are final only after the pending layout events have been handled.
  QApplication::processEvents();
  EXPECT_LE(view_.form()->width(), IdentifyView::kMaximumFormWidth);
  // Mapped into the view's coordinates, where a centred form has its middle near 700 in a view
  // 1400 wide.
  const int centre = view_.form()->mapTo(&view_, view_.form()->rect().center()).x();
  EXPECT_NEAR(centre, view_.width() / 2, 12);  // the scroll bar's room aside
}

TEST_F(IdentifyViewTest, WindowsKeepTheirOwnCriteria) {
  // Both windows use the same catalog, but each makes a model of its own, so a click in one must
  // not show in the other.
  IdentifyWindow first(source());
  IdentifyWindow second(source());
  first.view()->colorChips().at(3)->click();
  EXPECT_TRUE(first.viewModel()->hasActiveCriteria());
  EXPECT_FALSE(second.viewModel()->hasActiveCriteria());
  EXPECT_FALSE(second.view()->colorChips().at(3)->isSelected());
  EXPECT_EQ(first.objectName(), QStringLiteral("identify-set-window"));
  settle(*first.viewModel());
}

TEST_F(IdentifyViewTest, TheWindowsPickersAddTheirFilterAndClose) {
  IdentifyWindow window(source());
  window.show();
  // Parts first and minifigures second; the order of the filters checked at the end depends on it.
  for (bool minifig : {false, true}) {
    QPushButton* add =
        minifig ? window.view()->partsSection()->addMinifigButton() : window.view()->partsSection()->addPartButton();
    // Unlike the bare view, the window brings its own pickers, so both buttons are on from the
    // start.
    ASSERT_TRUE(add->isEnabled());
    add->click();
    auto* picker =
        qobject_cast<IdentifyPickerView*>(minifig ? window.view()->minifigPicker() : window.view()->partPicker());
    ASSERT_NE(picker, nullptr);
    picker->searchField()->setText(minifig ? QStringLiteral("pilot") : QStringLiteral("brick"));
    using State = IdentifyPickerViewModel::State;
    // The search runs apart from the typing. Finding nothing counts as an end too, because row 0
    // is there in either case.
    ASSERT_TRUE(test::waitFor(
        [&] { return picker->model()->state() == State::results || picker->model()->state() == State::empty; }, 5000));
    picker->pickRow(0);  // the typed text as a search term
  }
  const QList<PartFilter>& filters = window.viewModel()->partFilters();
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0].kind, (PartFilter::Kind{Kind::searchTerm, QStringLiteral("brick")}));
  EXPECT_EQ(filters[1].kind, (PartFilter::Kind{Kind::minifigSearchTerm, QStringLiteral("pilot")}));
  // Picking a row must also close the picker, which the test does not do itself.
  EXPECT_FALSE(window.viewModel()->showingPartPicker());
  EXPECT_FALSE(window.viewModel()->showingMinifigPicker());
  EXPECT_EQ(window.view()->partsSection()->rows().size(), 2);
  settle(*window.viewModel());
}

// Clearing while a query runs drops it: the spinner goes at once and the late answer shows nothing.
TEST_F(IdentifyViewTest, ClearingDuringAQueryDropsIt) {
  GatedCatalogSource gated(catalogPointer());
  IdentifyWindow window(gated.source());
  window.show();
  IdentifyView* view = window.view();
  view->colorChips().at(0)->click();
  // The query must really be under way before the clearing, or there would be nothing to drop.
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  EXPECT_TRUE(view->candidatesSection()->isHeaderSpinning());
  view->clearButton()->click();
  EXPECT_FALSE(window.viewModel()->isLoading());
  EXPECT_TRUE(view->candidatesSection()->isHidden());
  gated.releaseAndFinish();
  // Still empty after the late answer: it belongs to criteria that have been cleared.
  EXPECT_FALSE(window.viewModel()->candidateCount());
  EXPECT_EQ(view->candidatesSection()->shownBody(), Body::nothing);
  EXPECT_TRUE(view->candidatesSection()->cards().isEmpty());
}

// A query still running when its window closes answers into nothing: the window and its model
// are gone, and the late answer touches neither.
TEST_F(IdentifyViewTest, AWindowClosedDuringAQueryIsLeftAlone) {
  GatedCatalogSource gated(catalogPointer());
  // Made with new, because the attribute set below has the window delete itself when it closes.
  auto* window = new IdentifyWindow(gated.source());
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  // A QPointer turns null when its object is destroyed, so the checks below can ask about the two
  // without touching freed memory.
  QPointer<IdentifySetViewModel> model = window->viewModel();
  QPointer<IdentifyView> view = window->view();
  window->view()->colorChips().at(0)->click();
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  EXPECT_TRUE(model->isLoading());
  window->close();
  // close() only schedules the deletion. The test runs no event loop that would carry it out, so
  // the pending deletions are sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(model);
  EXPECT_FALSE(view);
  gated.releaseAndFinish();
  // Delivers what the late answer may have posted, so that a use of the destroyed model would show
  // up within this test.
  QCoreApplication::processEvents();
}

}  // namespace

// A form's one-line label, drawn from its kept layout, shows what a label shows: in each
// alignment, enabled and not, and where its text is wider than the label.
TEST(IdentifyTextLabel, DrawsAsALabelDraws) {
  // The white ground gives both pictures the same start. The empty flags leave out the window
  // background and any children, so only what the label draws itself is compared.
  const auto image = [](QLabel& label) {
    QImage picture(label.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    label.render(&picture, QPoint(), QRegion(), {});
    return picture;
  };
  const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter, Qt::AlignRight | Qt::AlignTop};
  for (const Qt::Alignment alignment : alignments) {
    // Three alignments, two states and two texts make twelve pairs of pictures.
    for (const bool enabled : {true, false}) {
      for (const QString& text :
           {QStringLiteral("Colour"), QStringLiteral("A much longer text than the label holds")}) {
        IdentifyTextLabel kept;
        QLabel plain;
        // Both labels are set up by the same calls through the same base pointer, so a difference
        // in the pictures can only come from how they draw.
        for (QLabel* label : {static_cast<QLabel*>(&kept), &plain}) {
          IdentifyStyle::secondaryLabel(text, textStyleFont(TextStyle::caption), label);
          label->setAlignment(alignment);
          label->setEnabled(enabled);
          // Both need the same fixed size for the pictures to match at all, and 120 is too narrow
          // for the longer text.
          label->resize(120, 30);
        }
        EXPECT_TRUE(image(kept) == image(plain))
            << int(alignment) << (enabled ? " enabled " : " disabled ") << qPrintable(text);
      }
    }
  }
}
