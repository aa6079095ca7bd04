/*
 * Shows the identify-a-set form and keeps it in step with the view model, which holds the criteria
 * and results. A click changes the model, and the model's signals bring the change back:
 * showCriteria() resets the controls, showResults() the candidate cards, and showPickers() opens
 * or closes the two picker dialogs. The click handlers here therefore never select a chip
 * themselves. Where this code calls a criteria setter it calls refresh() after it, while reset and
 * the toggles are single calls. The constructor builds the sections before it connects these
 * signals and fills the form for the first time.
 */
#include "Views/Identify/IdentifyView.h"

#include "DisplayFormatters.h"

#include "AppSymbol.h"
#include "ButtonGridKeys.h"
#include "ColorGroup.h"
#include "FilterChip.h"
#include "Identify/IdentifyLabels.h"
#include "Identify/IdentifyPieceBucket.h"
#include "Identify/IdentifyTriState.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "SetNumberNormalizer.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyCandidatesSection.h"
#include "Views/Identify/IdentifyPartFiltersSection.h"
#include "Views/Identify/IdentifyResultSheet.h"
#include "Views/Identify/IdentifySection.h"
#include "Views/Identify/IdentifySelectionChip.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"
#include "Views/Identify/IdentifyYearMenu.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pellworth {

namespace {

// The same width in each details row, so that the controls line up in a column.
constexpr int kLabelWidth = 90;

// A details row: its label in a fixed column, then its controls.
QHBoxLayout* detailsRow(QVBoxLayout* section, const QString& labelKey, int spacing) {
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  QLabel* label = IdentifyStyle::secondaryLabel(localized(labelKey), IdentifyViewStyle::calloutFont());
  label->setFixedWidth(kLabelWidth);
  row->addWidget(label);
  auto* controls = new QHBoxLayout;
  controls->setSpacing(spacing);
  row->addLayout(controls);
  row->addStretch();
  // The row joins the section before its controls layout is returned, so widgets the caller adds
  // to that layout later get their parent from it.
  section->addLayout(row);
  return controls;
}

bool isMinifigFilter(const RebrickableCatalog::IdentifyPartFilter& filter) { return filter.kind.isMinifig(); }

}  // namespace

IdentifyView::IdentifyView(IdentifySetViewModel* model, QWidget* parent, Services services)
    : QWidget(parent), model_(model), services_(services) {
  setWindowTitle(localized(QStringLiteral("identify.title")));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea;
  setUpPageScroll(scroll_);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll_);

  auto* page = new QWidget;
  auto* centring = new QHBoxLayout(page);
  centring->setContentsMargins(0, 0, 0, 0);
  form_ = new QWidget;
  form_->setMaximumWidth(kMaximumFormWidth);
  centring->addStretch();
  // The form takes the width up to kMaximumFormWidth; what is left beyond that goes to the two
  // stretches, half each, which centres it.
  centring->addWidget(form_, 1000);
  centring->addStretch();
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(20);
  column->addWidget(makeIntro());
  column->addWidget(makeColors());
  column->addWidget(makeDetails());
  parts_ = new IdentifyPartFiltersSection(model_);
  column->addWidget(parts_);
  candidates_ = new IdentifyCandidatesSection(
      {QStringLiteral("identify.candidates.title"), QStringLiteral("identify.candidates.count %lld"),
       QStringLiteral("identify.candidates.none"), QStringLiteral("identify.candidates.tooMany"),
       QStringLiteral("identify.candidates.moreThan %lld"), QStringLiteral("identify.candidates.cut %lld"),
       QStringLiteral("identify.candidates.cutMore")},
      nullptr, services_.images);
  column->addWidget(candidates_);
  column->addStretch();
  scroll_->setWidget(page);

  connect(candidates_, &IdentifyCandidatesSection::cardPicked, this, &IdentifyView::previewCandidate);
  connect(model_, &IdentifySetViewModel::criteriaChanged, this, &IdentifyView::showCriteria);
  // Count, list and loading state arrive by separate signals, and each one redraws the results
  // whole, so their order does not matter.
  connect(model_, &IdentifySetViewModel::candidateCountChanged, this, &IdentifyView::showResults);
  connect(model_, &IdentifySetViewModel::candidatesChanged, this, &IdentifyView::showResults);
  connect(model_, &IdentifySetViewModel::loadingChanged, this, &IdentifyView::showResults);
  connect(model_, &IdentifySetViewModel::pickersChanged, this, &IdentifyView::showPickers);
  // Needs parts_ in place. With no factories both add buttons start turned off, and a picker flag
  // already up in the model is put down.
  setPickers({});
  showCriteria();
  showResults();
}

QWidget* IdentifyView::makeIntro() {
  auto* intro = new QWidget;
  auto* row = new QHBoxLayout(intro);
  row->setContentsMargins(0, 0, 0, 0);
  auto* title = new IdentifyTextLabel(localized(QStringLiteral("identify.intro.title")));
  title->setFont(textStyleFont(TextStyle::title2, true));
  row->addWidget(title, 0, Qt::AlignBaseline);
  row->addStretch();
  clear_ = new QPushButton(iconImage(QStringLiteral("arrow.counterclockwise")),
                           localized(QStringLiteral("identify.clearFilters")));
  clear_->setFont(textStyleFont(TextStyle::caption));
  // In a dialog, Enter could otherwise press this button and clear the form.
  clear_->setAutoDefault(false);
  connect(clear_, &QPushButton::clicked, model_, &IdentifySetViewModel::reset);
  row->addWidget(clear_, 0, Qt::AlignBaseline);
  return intro;
}

QWidget* IdentifyView::makeColors() {
  auto* section = new IdentifySection(QStringLiteral("identify.colors.title"), 10);
  colorGrid_ = new ColorGroupChipGrid([this](ColorGroup group) { model_->toggleColorGroup(group); });
  for (ColorGroup group : allCases<ColorGroup>()) {
    ColorFilterChip* chip = colorGrid_->chip(group);
    chip->setToolTip(identifyLabel(group));
    chip->setAccessibleName(identifyLabel(group));
    colorChips_.append(chip);
  }
  section->body()->addWidget(colorGrid_);
  return section;
}

QWidget* IdentifyView::makeDetails() {
  auto* section = new IdentifySection(QStringLiteral("identify.details.title"), 14);
  QHBoxLayout* pieces = detailsRow(section->body(), QStringLiteral("identify.details.pieces"), 6);
  for (IdentifyPieceBucket bucket : allIdentifyPieceBuckets()) {
    auto* chip = new IdentifySelectionChip(label(bucket));
    connect(chip, &IdentifySelectionChip::clicked, model_, [this, bucket] { model_->togglePieceBucket(bucket); });
    pieces->addWidget(chip);
    pieceChips_.append(chip);
  }
  new ButtonGridKeys({pieceChips_.begin(), pieceChips_.end()});

  QHBoxLayout* years = detailsRow(section->body(), QStringLiteral("identify.details.year"), 6);
  minYear_ = new IdentifyYearMenu;
  maxYear_ = new IdentifyYearMenu;
  connect(minYear_, &IdentifyYearMenu::yearChosen, this, [this](std::optional<int> year) { chooseYear(true, year); });
  connect(maxYear_, &IdentifyYearMenu::yearChosen, this, [this](std::optional<int> year) { chooseYear(false, year); });
  years->addWidget(minYear_);
  years->addWidget(IdentifyStyle::secondaryLabel(localized(QStringLiteral("identify.year.separator")),
                                                 textStyleFont(TextStyle::caption)));
  years->addWidget(maxYear_);

  QHBoxLayout* minifigs = detailsRow(section->body(), QStringLiteral("identify.details.minifigs"), 4);
  for (int count : kMinifigCounts) {
    auto* chip = new IdentifySelectionChip(minifigCountLabel(count));
    connect(chip, &IdentifySelectionChip::clicked, this, [this, count] { tapMinifigChip(count); });
    minifigs->addWidget(chip);
    minifigChips_.append(chip);
  }
  new ButtonGridKeys({minifigChips_.begin(), minifigChips_.end()});

  // Builds a yes/no row for one property, reached through its getter and setter. Clicking the
  // selected chip goes back to dontKnow: from yes, a click on yes gives dontKnow and a click on no
  // gives no. The click handler copies get and set, since it runs long after this function has
  // returned, when references to them would dangle.
  const auto triStateRow = [&](const QString& labelKey, QList<IdentifySelectionChip*>& chips,
                               IdentifyTriState (IdentifySetViewModel::*get)() const,
                               void (IdentifySetViewModel::*set)(IdentifyTriState)) {
    QHBoxLayout* row = detailsRow(section->body(), labelKey, 4);
    // showCriteria() selects these chips by index, so yes has to stay before no.
    for (IdentifyTriState state : {IdentifyTriState::yes, IdentifyTriState::no}) {
      auto* chip = new IdentifySelectionChip(label(state));
      connect(chip, &IdentifySelectionChip::clicked, this, [this, state, get, set] {
        const IdentifyTriState current = (model_->*get)();
        const IdentifyTriState next = current == state ? IdentifyTriState::dontKnow : state;
        if (next == current) return;
        (model_->*set)(next);
        model_->refresh();
      });
      row->addWidget(chip);
      chips.append(chip);
    }
    new ButtonGridKeys({chips.begin(), chips.end()});
  };
  triStateRow(QStringLiteral("identify.details.stickers"), stickerChips_, &IdentifySetViewModel::stickers,
              &IdentifySetViewModel::setStickers);
  triStateRow(QStringLiteral("identify.details.animals"), animalChips_, &IdentifySetViewModel::animals,
              &IdentifySetViewModel::setAnimals);
  return section;
}

// Zero is worded as an exact number, as "at least 0" would leave no set out.
QString IdentifyView::minifigCountLabel(int count) {
  return count == 0 ? localizedFormat(QStringLiteral("identify.range.exactly %lld"), {count})
                    : localizedFormat(QStringLiteral("identify.range.atLeast %lld"), {count});
}

IdentifyCandidateCard::Content IdentifyView::cardContent(const CatalogSetResult& set) {
  IdentifyCandidateCard::Content content;
  content.imageURL = set.imgURL;
  content.backgroundRemoval = BackgroundRemovalStrategy::floodFill;
  content.name = set.name;
  content.caption = SetNumberNormalizer::displayNumber(set.setNum);
  // An unknown year is left out with its separator, so the caption is then the number alone.
  if (isKnownSetFact(set.year)) content.caption += QStringLiteral(" · ") + formatSetYear(set.year);
  return content;
}

// Tapping the selected count clears the minimum. No minimum and a minimum of 0 are different: with
// nothing set, tapping 0 stores 0, and tapping it again stores nullopt.
void IdentifyView::tapMinifigChip(int count) {
  const std::optional<int> current = model_->minMinifigCount();
  const std::optional<int> next = current == count ? std::nullopt : std::optional<int>(count);
  if (next == current) return;
  model_->setMinMinifigCount(next);
  model_->refresh();
}

void IdentifyView::chooseYear(bool minimum, std::optional<int> year) {
  if ((minimum ? model_->minYear() : model_->maxYear()) == year) return;
  if (minimum)
    model_->setMinYear(year);
  else
    model_->setMaxYear(year);
  model_->refresh();
}

// Copies the model's whole criteria state to the controls, whatever changed, so it can run at any
// time once the sections are built.
void IdentifyView::showCriteria() {
  clear_->setVisible(model_->hasActiveCriteria());
  colorGrid_->setSelected(model_->selectedColorGroups());
  const QList<IdentifyPieceBucket> buckets = allIdentifyPieceBuckets();
  // Chip i stands for bucket i because makeDetails() built the chips from the same list in the
  // same order; the minifigure chips pair with kMinifigCounts in the same way.
  for (qsizetype i = 0; i < pieceChips_.size(); ++i)
    pieceChips_[i]->setSelected(model_->selectedPieceBuckets().contains(buckets[i]));
  minYear_->setYear(model_->minYear());
  maxYear_->setYear(model_->maxYear());
  const bool hasMinifigFilter =
      std::any_of(model_->partFilters().cbegin(), model_->partFilters().cend(), isMinifigFilter);
  for (qsizetype i = 0; i < minifigChips_.size(); ++i) {
    const int count = kMinifigCounts[i];
    // With no minimum set the comparison is false for each count, so no chip is selected, not even
    // the one for 0.
    minifigChips_[i]->setSelected(model_->minMinifigCount() == count);
    // "No minifigures" contradicts a minifigure filter.
    const bool disabled = count == 0 && hasMinifigFilter;
    minifigChips_[i]->setEnabled(!disabled);
    minifigChips_[i]->setToolTip(disabled ? localized(QStringLiteral("identify.minifigs.zeroDisabledHint"))
                                          : QString());
    minifigChips_[i]->update();
  }
  const IdentifyTriState states[] = {IdentifyTriState::yes, IdentifyTriState::no};
  for (int i = 0; i < 2; ++i) {
    stickerChips_[i]->setSelected(model_->stickers() == states[i]);
    animalChips_[i]->setSelected(model_->animals() == states[i]);
  }
  parts_->showFilters();
  // Hides the candidates while nothing is asked for; showResults() still fills them meanwhile.
  candidates_->setVisible(model_->hasActiveCriteria());
}

void IdentifyView::showResults() {
  QList<IdentifyCandidateCard::Content> cards;
  cards.reserve(model_->candidates().size());
  // The cards keep the order of candidates(), because a picked card comes back to
  // previewCandidate() as an index into that list.
  for (const CatalogSetResult& set : model_->candidates()) cards.append(cardContent(set));
  candidates_->showResults(model_->isLoading(), model_->candidateCount(), model_->moreThanCandidateCount(), cards);
}

void IdentifyView::previewCandidate(int index) {
  if (index < 0 || index >= model_->candidates().size()) return;
  // Closing emits finished at once, and its handler resets previewedSet_. The new set must
  // therefore be stored after this line, or it would be cleared again.
  if (sheet_) sheet_->close();
  previewedSet_ = model_->candidates().at(index);
  auto* sheet = new IdentifyResultSheet(*previewedSet_, this, services_.notifications, services_.images);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  connect(sheet, &QDialog::finished, this, [this, sheet] {
    // If a newer sheet has already taken over, the end of this one must leave the newer set alone.
    if (sheet_ == sheet) previewedSet_.reset();
  });
  sheet_ = sheet;
  sheet->open();
}

// A button works only while there is a factory behind it. The closing showPickers() acts at once
// on a request that is already up in the model.
void IdentifyView::setPickers(Pickers pickers) {
  pickers_ = std::move(pickers);
  parts_->addPartButton()->setEnabled(bool(pickers_.part));
  parts_->addMinifigButton()->setEnabled(bool(pickers_.minifig));
  showPickers();
}

// Brings the dialogs in line with the model's two flags: a raised flag without a dialog opens one,
// a lowered flag with a dialog closes it. Where flag and dialog agree nothing happens, so a call
// that comes back here after a failed opening, which lowers its flag, does not try again.
void IdentifyView::showPickers() {
  if (model_->showingPartPicker() && !partPicker_) openPicker(false);
  if (model_->showingMinifigPicker() && !minifigPicker_) openPicker(true);
  if (!model_->showingPartPicker() && partPicker_) partPicker_->close();
  if (!model_->showingMinifigPicker() && minifigPicker_) minifigPicker_->close();
}

void IdentifyView::openPicker(bool minifig) {
  const PickerFactory& factory = minifig ? pickers_.minifig : pickers_.part;
  // The filter callback holds the model weakly: a filter delivered after the model is gone is
  // dropped.
  QDialog* picker = factory
                        ? factory(this,
                                  [model = QPointer<IdentifySetViewModel>(model_)](const IdentifyPartFilter& filter) {
                                    if (model) model->addPartFilter(filter);
                                  })
                        : nullptr;
  if (picker == nullptr) {
    // Nothing to show: the flag goes down again so the button works next time.
    if (minifig)
      model_->setShowingMinifigPicker(false);
    else
      model_->setShowingPartPicker(false);
    return;
  }
  picker->setAttribute(Qt::WA_DeleteOnClose);
  (minifig ? minifigPicker_ : partPicker_) = picker;
  // Accepting and cancelling both end here, so the flag goes down either way and can be raised
  // again. The model is the context object, so the connection ends with it.
  connect(picker, &QDialog::finished, model_, [model = model_, minifig] {
    if (minifig)
      model->setShowingMinifigPicker(false);
    else
      model->setShowingPartPicker(false);
  });
  picker->open();
}

}  // namespace pellworth
