/*
 * Builds the window that ticks off the parts of one copy and prints those still missing. Input
 * goes to the view model, which holds counts, filters and orders; its change signals lead back to
 * refresh(), which writes the model's state into header, chips and content. The list-or-grid
 * choice lives in the user defaults instead. The constructor makes the widgets, then the
 * connections, and starts the load last. Printing goes in stages: order the lines on a worker,
 * fetch the pictures, build a document, paint it in the background. One flag covers the stages up
 * to the pictures, another the painting, and either keeps the print button off.
 */
#include "Views/Parts/PartsChecklistWindow.h"

#include "AppSymbol.h"
#include "BrickImage.h"
#include "CompletionRing.h"
#include "Concurrency/BackgroundWork.h"
#include "Images/ImageCacheService.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "PlatformAdjustments.h"
#include "SetNumberNormalizer.h"
#include "UserDefaults.h"
#include "Views/Parts/ChecklistSections.h"
#include "Views/Parts/MissingPartsPrefetch.h"
#include "Views/Parts/MissingPartsPrintJob.h"
#include "Views/Parts/PartLineCounts.h"
#include "Views/Parts/PartsControls.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/StackingRow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pellworth {

namespace {

using SortMode = PartsChecklistViewModel::SortMode;
using GroupMode = PartsChecklistViewModel::GroupMode;
using FilterMode = PartsChecklistViewModel::FilterMode;
using namespace PartsControls;

// The label comes back without a parent; the layout it is added to takes it over.
QLabel* symbolLabel(const QString& symbol) {
  auto* label = new QLabel;
  label->setPixmap(iconImage(symbol).pixmap(18, 18));
  return label;
}

// The eight-digit form puts alpha first, so a half-transparent black becomes "color: #80000000;"
// and keeps its transparency in the style sheet.
QString colorStyle(const QColor& colour) { return QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)); }

}  // namespace

// Null for images means the shared picture cache. The model must not be null, since it is read at
// once for the title and the widgets.
PartsChecklistWindow::PartsChecklistWindow(std::unique_ptr<PartsChecklistViewModel> model, UserDefaults& defaults,
                                           ImageCacheService* images, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      defaults_(defaults),
      images_(images ? images : &ImageCacheService::shared()),
      chooseDevice_([this](QWidget* parent) {
        // The title is worked out when the chooser is called, not when the window is made.
        return chooseMissingPartsPrinter(parent, model_->brickSet() ? windowTitleFor(*model_->brickSet()) : QString());
      }) {
  // Closing destroys the window together with the model it owns, so a pointer to either must not
  // be kept past the close.
  setAttribute(Qt::WA_DeleteOnClose);
  if (model_->brickSet()) setWindowTitle(windowTitleFor(*model_->brickSet()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Where the copy went, when it left the collection while the window is open.
  copyNote_ = new QLabel;
  copyNote_->setObjectName(QStringLiteral("checklistCopyNote"));
  copyNote_->setTextFormat(Qt::PlainText);
  copyNote_->setWordWrap(true);
  copyNote_->setContentsMargins(16, 8, 16, 0);
  copyNote_->hide();
  layout->addWidget(copyNote_);
  layout->addWidget(makeHeaderRow());
  layout->addWidget(PartsControls::divider());
  layout->addWidget(makeControlsRow());
  layout->addWidget(PartsControls::divider());
  layout->addWidget(makeChipRows());
  layout->addWidget(PartsControls::divider());
  // The stretch gives the spare height to the lines; the rows above keep their own.
  layout->addWidget(makeContentArea(), 1);

  // The connections come after the building above because refresh() uses the labels, buttons and
  // pickers without checking that they exist.
  connect(model_.get(), &PartsChecklistViewModel::loadingChanged, this, &PartsChecklistWindow::refresh);
  connect(model_.get(), &PartsChecklistViewModel::copyStateChanged, this, &PartsChecklistWindow::refresh);
  // The lines of a load arrive before its counts; the end of the load refreshes everything once.
  connect(model_.get(), &PartsChecklistViewModel::itemsChanged, this, [this] {
    // The positions belong to the old lines and could lead a click to the wrong part. Emptied
    // here, they are made again by the next itemWithID().
    itemPositions_.clear();
    lines_->setLines(model_->items());
    if (!model_->isLoading()) refresh();
  });
  connect(model_.get(), &PartsChecklistViewModel::viewSettingsChanged, this, &PartsChecklistWindow::refresh);
  connect(model_.get(), &PartsChecklistViewModel::revisionChanged, this, &PartsChecklistWindow::refresh);
  connect(model_.get(), &PartsChecklistViewModel::saveFailed, this, [this](const QString& message) {
    showInformation(this, localized(QStringLiteral("detail.parts.saveFailedTitle")), message);
  });
  connect(model_.get(), &PartsChecklistViewModel::readFailed, this, [this](const QString& message) {
    showInformation(this, localized(QStringLiteral("detail.parts.readFailedTitle")), message);
  });
  // One list-or-grid choice for every checklist window.
  connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
    // A choice made in another window arrives here; other keys are ignored, as they would lay the
    // lines out again for nothing.
    if (key == AppSettingsKeys::kChecklistIsGridView) refresh();
  });
  // Shows the model's state once before the load. load() stays last, so that whatever it signals,
  // even at once, finds its receivers connected.
  refresh();
  model_->load();
}

PartsChecklistWindow::~PartsChecklistWindow() = default;

// Joins two parts with a space. A missing or empty name is replaced by the raw number, so such a
// title holds the number twice, once in its display form and once as stored.
QString PartsChecklistWindow::windowTitleFor(const BrickSet& copy) {
  const auto set = copy.catalogSet();
  if (!set) return {};
  QStringList parts;
  if (const auto number = set->setNumber()) parts.append(SetNumberNormalizer::displayNumber(*number));
  if (const auto name = set->name(); name && !name->isEmpty()) {
    parts.append(*name);
  } else if (const auto number = set->setNumber()) {
    parts.append(*number);
  }
  // Drops empty parts before joining: an empty display number beside "Harbour" would otherwise
  // give " Harbour" with a leading space.
  parts.removeAll(QString());
  return parts.join(u' ');
}

bool PartsChecklistWindow::isGridView() const {
  // A choice never stored counts as the list.
  return defaults_.get<bool>(AppSettingsKeys::kChecklistIsGridView).value_or(false);
}

void PartsChecklistWindow::setGridView(bool grid) {
  // Clicking the form already shown neither writes the setting nor lays out the lines.
  if (grid == isGridView()) return;
  defaults_.set(AppSettingsKeys::kChecklistIsGridView, grid);
  refresh();
}

// Describes which lines are shown and in which form; refreshContent() compares it with the last
// one to tell new content from an update of the same. Colours 11 and 5 with the category "Plate"
// in the list start it as "list-5,11-Plate-", followed by the filter's raw value, a dash and the
// search text. Sorting and grouping are left out, so changing them does not count as new content.
QString PartsChecklistWindow::contentIdentity() const {
  // The selection is a set, whose order is not fixed. Without the sorting here and for the
  // categories below, one selection could give two different identities.
  QList<int> colors(model_->selectedColors().cbegin(), model_->selectedColors().cend());
  std::sort(colors.begin(), colors.end());
  QStringList colorTexts;
  for (int id : colors) colorTexts.append(QString::number(id));
  QStringList categories(model_->selectedCategories().cbegin(), model_->selectedCategories().cend());
  std::sort(categories.begin(), categories.end(), PartLines::plainLess);
  return (isGridView() ? QStringLiteral("grid-") : QStringLiteral("list-")) + colorTexts.join(u',') + u'-' +
         categories.join(u',') + u'-' + rawValue(model_->filterMode()) + u'-' + model_->searchText();
}

// ---- building ----

QWidget* PartsChecklistWindow::makeHeaderRow() {
  // The set and its counts, then the search and the actions; in a narrow window (a small screen, a
  // large scale) the actions go under the counts rather than widen the window.
  auto* header = new QWidget;
  auto* margins = new QVBoxLayout(header);
  margins->setContentsMargins(16, 12, 16, 12);
  // Takes two widgets, the counts and the actions, which is why each half is built inside a widget
  // of its own instead of a bare layout.
  auto* row = new StackingRow;
  row->setSpacing(16);
  margins->addWidget(row);
  auto* counts = new QWidget;
  auto* layout = new QHBoxLayout(counts);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  const auto set = model_->brickSet() ? model_->brickSet()->catalogSet() : nullptr;
  // The picture's address is read once, here; no refresh changes it later.
  setPicture_ = new BrickImage(set ? set->imageURL() : std::nullopt, BrickImage::DisplaySize::thumbnail(), {},
                               BackgroundRemovalStrategy::floodFill, counts, images_);
  layout->addWidget(setPicture_);
  ring_ = new CompletionRing(0, 44, counts);
  layout->addWidget(ring_);

  auto* summary = new QHBoxLayout;
  summary->setSpacing(12);
  const QFont bold = textStyleFont(TextStyle::title2, true);
  partsSummary_ = new QLabel;
  piecesSummary_ = new QLabel;
  percentage_ = new QLabel;
  for (QLabel* label : {partsSummary_, piecesSummary_, percentage_}) label->setFont(bold);
  summary->addWidget(symbolLabel(QStringLiteral("checkmark.circle")));
  summary->addWidget(partsSummary_);
  summary->addWidget(symbolLabel(QStringLiteral("square.grid.3x3")));
  summary->addWidget(piecesSummary_);
  summary->addWidget(percentage_);
  layout->addLayout(summary);
  layout->addStretch(1);
  row->addWidget(counts);

  auto* actionsGroup = new QWidget;
  // From here on the variable stands for the right half of the row, no longer for the counts.
  layout = new QHBoxLayout(actionsGroup);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  // Pushes the search field and the buttons to the right edge when the group is wider than they
  // need.
  layout->addStretch(1);
  search_ = new QLineEdit;
  search_->setPlaceholderText(localized(QStringLiteral("detail.parts.searchPrompt")));
  search_->setClearButtonEnabled(true);
  search_->setMaximumWidth(200);
  // The field keeps room for its prompt and the spinner its place while hidden: a print waiting for
  // its pictures once squeezed the field to "Sear…".
  const QFontMetrics metrics(search_->font());
  // Room for the prompt plus two line heights, capped at the maximum width set above so that the
  // minimum never passes it. A prompt of 90 pixels in a font 16 high gives 122; one of 190 would
  // give 222 and is held at 200.
  search_->setMinimumWidth(std::min(200, metrics.horizontalAdvance(search_->placeholderText()) + 2 * metrics.height()));
  connect(search_, &QLineEdit::textChanged, model_.get(), &PartsChecklistViewModel::setSearchText);
  layout->addWidget(search_);

  printSpinner_ = new QProgressBar;
  // An empty range makes the bar run without an end, as the wait has no known length here.
  printSpinner_->setRange(0, 0);
  printSpinner_->setFixedSize(40, 10);
  QSizePolicy keepsPlace = printSpinner_->sizePolicy();
  keepsPlace.setRetainSizeWhenHidden(true);
  printSpinner_->setSizePolicy(keepsPlace);
  printSpinner_->hide();
  layout->addWidget(printSpinner_);
  printButton_ = new QToolButton;
  printButton_->setText(localized(QStringLiteral("detail.parts.printMissing")));
  printButton_->setIcon(iconImage(QStringLiteral("printer")));
  printButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  printButton_->setToolTip(localized(QStringLiteral("detail.parts.printMissingHelp")));
  connect(printButton_, &QToolButton::clicked, this, &PartsChecklistWindow::printMissingParts);
  layout->addWidget(printButton_);

  auto* actions = new QToolButton;
  actions->setText(localized(QStringLiteral("detail.parts.actions")));
  actions->setIcon(iconImage(QStringLiteral("ellipsis.circle")));
  actions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  actions->setPopupMode(QToolButton::InstantPopup);
  actions->setAutoRaise(true);
  auto* menu = new QMenu(actions);
  markAll_ = menu->addAction(localized(QStringLiteral("detail.parts.markAllComplete")));
  resetAll_ = menu->addAction(localized(QStringLiteral("detail.parts.resetAll")));
  connect(markAll_, &QAction::triggered, model_.get(), &PartsChecklistViewModel::markAllComplete);
  connect(resetAll_, &QAction::triggered, model_.get(), &PartsChecklistViewModel::resetAll);
  actions->setMenu(menu);
  layout->addWidget(actions);
  row->addWidget(actionsGroup, 1);
  return header;
}

QWidget* PartsChecklistWindow::makeControlsRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 6, 16, 6);
  layout->setSpacing(12);

  auto* status = new QWidget;
  status->setFixedWidth(240);
  status->setToolTip(localized(QStringLiteral("detail.parts.status")));
  auto* statusLayout = new QHBoxLayout(status);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  statusLayout->setSpacing(0);
  // The group is exclusive, as Qt makes it by default: checking one button in refreshHeader()
  // unchecks the one before.
  statusButtons_ = new QButtonGroup(row);
  for (FilterMode mode : allCases<FilterMode>()) {
    auto* button = new QToolButton;
    button->setText(rawValue(mode));
    button->setCheckable(true);
    // The buttons share the fixed 240 pixels between them, so a further filter mode makes each one
    // narrower.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The mode's number is the button's id, used by the click below and by refreshHeader() to find
    // the button again. No mode may have the value -1, for which Qt picks an id itself.
    statusButtons_->addButton(button, int(mode));
    statusLayout->addWidget(button);
  }
  // idClicked comes from clicks alone, not from setChecked(), so refreshHeader() can check a
  // button without setting the filter again.
  connect(statusButtons_, &QButtonGroup::idClicked, this, [this](int id) { model_->setFilterMode(FilterMode(id)); });
  layout->addWidget(status);
  layout->addStretch(1);

  groupPicker_ = new QComboBox;
  groupPicker_->setToolTip(localized(QStringLiteral("detail.parts.group")));
  groupPicker_->setFixedWidth(120);
  // Filled before the connection is made: adding the first entry changes the current index, which
  // would otherwise overwrite the model's grouping with that entry. The sort picker below keeps
  // the same order.
  fillPicker(groupPicker_, allCases<GroupMode>());
  connect(groupPicker_, &QComboBox::currentIndexChanged, this,
          [this] { model_->setGroupBy(pickedValue<GroupMode>(groupPicker_)); });
  layout->addWidget(groupPicker_);

  sortPicker_ = new QComboBox;
  sortPicker_->setToolTip(localized(QStringLiteral("detail.parts.sort")));
  sortPicker_->setFixedWidth(140);
  fillPicker(sortPicker_, allCases<SortMode>());
  connect(sortPicker_, &QComboBox::currentIndexChanged, this,
          [this] { model_->setSortBy(pickedValue<SortMode>(sortPicker_)); });
  layout->addWidget(sortPicker_);

  QWidget* form = formPicker(formButtons_, row);
  // formPicker() gives the grid button the id 1 and the list button 0; refreshHeader() relies on
  // the same numbers.
  connect(formButtons_, &QButtonGroup::idClicked, this, [this](int id) { setGridView(id == 1); });
  layout->addWidget(form);
  return row;
}

QWidget* PartsChecklistWindow::makeChipRows() {
  auto* rows = new QWidget;
  auto* layout = new QVBoxLayout(rows);
  layout->setContentsMargins(16, 6, 16, 6);
  layout->setSpacing(6);
  // The chip callbacks keep the bare pointer. It stays good because the window holds this one
  // model for its whole life and owns the strips as well.
  PartsChecklistViewModel* model = model_.get();
  // The strip reports a chip by its index and looks it up in shownColors_ at the moment of the
  // click. The member is passed by reference and must match the chips on screen, which
  // showColorChips() sees to.
  colorChips_ = colorChipStrip(
      shownColors_, [model](int id) { model->toggleColor(id); }, [model](int id) { model->selectOnlyColor(id); });
  layout->addWidget(chipRow(QStringLiteral("detail.parts.colors"), colorChips_, clearColors_));
  // An empty selection means no colour filter; the refresh that follows hides this button again.
  connect(clearColors_, &QToolButton::clicked, this, [this] { model_->setSelectedColors({}); });
  categoryChips_ = categoryChipStrip(
      shownCategories_, [model](const QString& c) { model->toggleCategory(c); },
      [model](const QString& c) { model->selectOnlyCategory(c); });
  categoryRow_ = chipRow(QStringLiteral("detail.parts.category"), categoryChips_, clearCategories_);
  connect(clearCategories_, &QToolButton::clicked, this, [this] { model_->setSelectedCategories({}); });
  layout->addWidget(categoryRow_);
  return rows;
}

// Makes the four pages of the stack: spinner, no data, no match and the lines. refreshContent()
// picks the one to show.
QWidget* PartsChecklistWindow::makeContentArea() {
  content_ = new QStackedWidget;
  spinner_ = new QWidget;
  auto* spinnerLayout = new QVBoxLayout(spinner_);
  auto* bar = new QProgressBar;
  bar->setRange(0, 0);
  bar->setFixedWidth(120);
  spinnerLayout->addStretch(1);
  spinnerLayout->addWidget(bar, 0, Qt::AlignCenter);
  spinnerLayout->addStretch(1);
  content_->addWidget(spinner_);

  noData_ = new ContentUnavailableView;
  noData_->setContent(QStringLiteral("square.grid.3x3"), localized(QStringLiteral("detail.parts.noData")),
                      localized(QStringLiteral("detail.parts.noDataDescription")));
  content_->addWidget(noData_);

  noMatchPage_ = new QWidget;
  auto* noMatchLayout = new QVBoxLayout(noMatchPage_);
  noMatch_ = new ContentUnavailableView;
  noMatch_->setContent(QStringLiteral("line.3.horizontal.decrease.circle"),
                       localized(QStringLiteral("detail.parts.noMatch")),
                       localized(QStringLiteral("detail.parts.noMatchDescription")));
  clearFilters_ = new QToolButton;
  clearFilters_->setText(localized(QStringLiteral("detail.parts.clearFilters")));
  connect(clearFilters_, &QToolButton::clicked, model_.get(), &PartsChecklistViewModel::clearFilters);
  noMatchLayout->addWidget(noMatch_, 1);
  noMatchLayout->addWidget(clearFilters_, 0, Qt::AlignHCenter);
  noMatchLayout->addStretch(1);
  content_->addWidget(noMatchPage_);

  // Needs no parent here, as the stack adopts the view when it is added below.
  lines_ = new PartLinesView(nullptr, images_);
  // A line's count is found by its key: a paint asks it of every shown line, and needs no item.
  lines_->setCounting({[this](const PartLine& line) {
                         const QHash<QString, PartsChecklistViewModel::StoredCount>& counts = model_->storedCounts();
                         const auto stored = counts.constFind(line.id);
                         // A line without a stored entry counts as 0 owned.
                         return stored == counts.cend() ? 0 : stored->quantityOwned;
                       },
                       [this](const PartLine& line) {
                         // The click is passed on with the model's own item, found by id. A line
                         // whose id has left the model is dropped silently, here and in the
                         // decrement below.
                         if (const PartLine* item = itemWithID(line.id)) model_->increment(*item);
                       },
                       [this](const PartLine& line) {
                         if (const PartLine* item = itemWithID(line.id)) model_->decrement(*item);
                       }});
  content_->addWidget(lines_);
  return content_;
}

// ---- refreshing ----

void PartsChecklistWindow::refresh() {
  // Header and chips are brought up to date even during a load; refreshContent() alone stops at
  // the spinner.
  refreshHeader();
  refreshChips();
  refreshContent();
}

// Writes the model's state into the header and the controls without sending it back as user input.
// The printing steps call it by itself, since they change only the button and its spinner.
void PartsChecklistWindow::refreshHeader() {
  const PartsChecklistViewModel& m = *model_;
  // Taken once and used for the ring, the labels and the print button, so that they agree with
  // each other.
  const PartsChecklistViewModel::Completion completion = m.completion();
  const double fraction = completion.fraction();
  const QColor colour = completionTextColour(fraction);
  ring_->setFraction(fraction);
  const QLocale locale;
  partsSummary_->setText(PartLineCounts::completeLines(completion.completeLines, m.items().size()));
  piecesSummary_->setText(localizedFormat(QStringLiteral("detail.parts.completionPieces.%@.%@"),
                                          {locale.toString(completion.owned), locale.toString(completion.required)}));
  percentage_->setText(CompletionRing::percentageText(fraction));
  // A style sheet set again polishes the label again, on every count.
  if (const QString style = colorStyle(colour); percentage_->styleSheet() != style) percentage_->setStyleSheet(style);
  using CopyState = PartsChecklistViewModel::CopyState;
  const CopyState state = m.copyState();
  // Any state but owned and trashed takes the "gone" text. For an owned copy the old text may
  // stay, because the note is hidden below.
  if (state != CopyState::owned)
    copyNote_->setText(localized(state == CopyState::trashed ? QStringLiteral("detail.parts.copyTrashed")
                                                             : QStringLiteral("detail.parts.copyGone")));
  copyNote_->setVisible(state != CopyState::owned);
  markAll_->setEnabled(state == CopyState::owned);
  resetAll_->setEnabled(state == CopyState::owned);
  // Follows the same condition as the two menu actions above; a new action that changes counts
  // belongs here too.
  lines_->setCountsLocked(state != CopyState::owned);
  // On from the click until the pictures are in, and again while the pages are painted.
  const bool printBusy = isPrefetchingForPrint_ || isPrinting_;
  // A checklist whose every line is complete has nothing to print, without a second pass.
  const bool missing = completion.completeLines < m.items().size() && m.hasMissingItemsForPrint();
  printButton_->setEnabled(!printBusy && missing);
  printSpinner_->setVisible(printBusy);

  if (QAbstractButton* status = statusButtons_->button(int(m.filterMode()))) status->setChecked(true);
  // Setting a picker's index from code also emits currentIndexChanged, which would call the
  // model's setter from inside a refresh. The blockers hold until the end of this function.
  const QSignalBlocker groupBlock(groupPicker_);
  // The entry is found by the mode's raw value, not its position, so the picker's order may change
  // freely. A value not among the entries gives -1 and leaves the picker blank.
  groupPicker_->setCurrentIndex(groupPicker_->findData(rawValue(m.groupBy())));
  const QSignalBlocker sortBlock(sortPicker_);
  sortPicker_->setCurrentIndex(sortPicker_->findData(rawValue(m.sortBy())));
  formButtons_->button(isGridView() ? 1 : 0)->setChecked(true);
  // Setting the text moves the cursor to the end, which would disturb typing in the middle of a
  // word. Text just typed has already reached the model and compares equal, so only a change made
  // elsewhere gets through.
  if (search_->text() != m.searchText()) search_->setText(m.searchText());
}

void PartsChecklistWindow::refreshChips() {
  const PartsChecklistViewModel& m = *model_;
  showColorChips(colorChips_, shownColors_, m.availableColors(), m.selectedColors());
  const QStringList categories = m.availableCategories();
  showCategoryChips(categoryChips_, shownCategories_, categories, m.selectedCategories());
  // With fewer than two categories there is nothing to choose between. The button that clears them
  // sits in this row and disappears with it.
  categoryRow_->setVisible(categories.size() >= 2);
  clearColors_->setVisible(!m.selectedColors().isEmpty());
  clearCategories_->setVisible(!m.selectedCategories().isEmpty());
}

// Picks the page by the first case that fits: loading, no lines at all, no line passing the
// filters, lines to show. Loading must be asked first, because an empty list during a load does
// not yet mean that there is no data.
void PartsChecklistWindow::refreshContent() {
  const PartsChecklistViewModel& m = *model_;
  if (m.isLoading()) {
    content_->setCurrentWidget(spinner_);
    return;
  }
  if (m.items().isEmpty()) {
    content_->setCurrentWidget(noData_);
    return;
  }
  // These are positions in items(), not copies of lines, so they hold only as long as that list
  // stays as it is.
  const QList<qsizetype> visible = m.filteredPositions();
  if (visible.isEmpty()) {
    content_->setCurrentWidget(noMatchPage_);
    // Makes the next lines count as new content. After a search for "xyz" without a match,
    // clearing the field gives the identity shown before it, which would otherwise pass for a mere
    // update.
    shownIdentity_.clear();
    return;
  }
  const PartLinesView::Form form = isGridView() ? PartLinesView::Form::grid : PartLinesView::Form::list;
  const QString identity = contentIdentity();
  lines_->setForm(form);
  // In groups by colour the heading already names the colour, and likewise for categories; with
  // another grouping both flags are false.
  lines_->setHiddenDetails(m.groupBy() == GroupMode::color, m.groupBy() == GroupMode::category);
  // The last argument is true when form, filters or search differ from what was shown last. A
  // changed count leaves the identity as it was and passes false.
  lines_->setSections(checklistSections(m.items(), visible, m.groupBy(), form), identity != shownIdentity_);
  shownIdentity_ = identity;
  content_->setCurrentWidget(lines_);
}

// Finds a line through an index built on the first call after the lines changed, so that a click
// needs no search through the list. Should an id occur twice, the later line wins. The pointer
// leads into the model's list and must not be kept beyond the call that uses it; null means the id
// is unknown.
const PartLine* PartsChecklistWindow::itemWithID(const QString& id) {
  const QList<PartLine>& items = model_->items();
  if (itemPositions_.isEmpty()) {
    itemPositions_.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) itemPositions_.insert(items[i].id, i);
  }
  const auto found = itemPositions_.constFind(id);
  return found == itemPositions_.cend() ? nullptr : &items[*found];
}

QWidget* PartsChecklistWindow::currentContent() const { return content_->currentWidget(); }

// ---- printing ----

// The lines are ordered on a worker; the button stays off from the click until the printout ends.
void PartsChecklistWindow::printMissingParts() {
  // The disabled button stops a second click, but this method is public and can be called
  // directly.
  if (isPrefetchingForPrint_ || isPrinting_) return;
  PartsChecklistViewModel::MissingLines missing = model_->missingLinesForPrint();
  // Leaves before the flag is set; otherwise nothing would clear it and the button would stay off.
  if (missing.lines.isEmpty()) return;
  // Must be set before refreshHeader(), which reads it to turn the button off and show the
  // spinner.
  isPrefetchingForPrint_ = true;
  refreshHeader();
  // The missing lines are moved into the worker's function, so the ordering works on its own data
  // and does not read the model.
  runInBackground(
      this, [missing = std::move(missing)]() mutable { return missingPartsPrintOrder(std::move(missing).ordered()); },
      [this](QList<PartLine> lines) { startPrintJob(std::move(lines)); });
}

void PartsChecklistWindow::startPrintJob(QList<PartLine> lines) {
  const auto set = model_->brickSet() ? model_->brickSet()->catalogSet() : nullptr;
  const std::optional<QString> setImageURL = set ? set->imageURL() : std::nullopt;
  // Both are the window's: closing it stops the downloads.
  auto* prefetch = new MissingPartsPrefetch(*images_, setImageURL, lines, this);
  auto* progress = new QProgressDialog(this);
  progress->setWindowModality(Qt::WindowModal);
  progress->setLabelText(localized(QStringLiteral("detail.parts.fetchingPictures")));
  progress->setCancelButtonText(localized(QStringLiteral("general.cancel")));
  // The dialog must not close or reset itself when the bar is full; end() decides when it goes.
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  // The bar is set directly: the dialog's own setValue turns the event loop while it is modal.
  auto* bar = new QProgressBar(progress);
  bar->setRange(0, prefetch->total());
  bar->setValue(0);
  progress->setBar(bar);
  progress->hide();
  // Pictures already kept arrive at once; the dialog shows only when the network makes them wait.
  auto* showLater = new QTimer(progress);
  showLater->setSingleShot(true);
  // The guarded pointer turns null if the fetch is deleted before the timer fires, and a fetch
  // already done no longer brings up the dialog.
  connect(showLater, &QTimer::timeout, progress, [progress, prefetch = QPointer(prefetch)] {
    if (prefetch && prefetch->isRunning()) progress->show();
  });
  showLater->start(kPrefetchProgressDelayMs);
  // The box ends with its work: a show or a deletion left pending would come due inside the print
  // dialog's own event loop and put the box over it.
  const auto end = [this, prefetch, progress, showLater] {
    showLater->stop();
    progress->hide();
    // Deleted later, not at once: end() runs inside a signal of the fetch when it finishes, and
    // inside one of the dialog when the user cancels, and a sender must outlive its own signal.
    prefetch->deleteLater();
    progress->deleteLater();
    isPrefetchingForPrint_ = false;
    refreshHeader();
  };
  connect(prefetch, &MissingPartsPrefetch::progressed, bar, &QProgressBar::setValue);
  connect(progress, &QProgressDialog::canceled, prefetch, [prefetch, end] {
    prefetch->cancel();
    end();
  });
  connect(prefetch, &MissingPartsPrefetch::finished, this,
          [this, lines, progress, end](const QImage& setImage, const QHash<QString, QImage>& parts) {
            end();
            delete progress;  // not this signal's sender: gone before the print dialog opens
            // The lines are the ones captured at the start of the job, even if the model has
            // changed since; their counts are read anew in printDocument().
            print(printDocument(lines, setImage, parts));
          });
}

MissingPartsDocument PartsChecklistWindow::printDocument(const QList<PartLine>& lines, QImage setImage,
                                                         QHash<QString, QImage> partImages) const {
  const auto set = model_->brickSet() ? model_->brickSet()->catalogSet() : nullptr;
  MissingPartsDocument document;
  if (set) {
    // A set without a name is titled with its raw number, and without that the title stays empty.
    document.setTitle = set->name().value_or(set->setNumber().value_or(QString()));
    document.setNumber = SetNumberNormalizer::displayNumber(set->setNumber().value_or(QString()));
  }
  document.referenceID = model_->brickSet()->referenceID();
  document.setImage = std::move(setImage);
  document.partImages = std::move(partImages);
  // The counts as they are now: the pages may be painted off the main thread, away from the model.
  QHash<QString, qint32> owned;
  for (const auto& line : lines) owned.insert(line.id, model_->quantityOwned(line));
  // The closure carries its own copy of the counts, so it stays usable after this function
  // returns. An id that is not among the lines gives 0.
  document.quantityOwned = [owned](const PartLine& item) { return owned.value(item.id); };
  document.lines = lines;
  return document;
}

// Ends in one of three ways: a runner that was set takes the document, a cancelled chooser drops
// it, or the background job paints it on the chosen device.
void PartsChecklistWindow::print(MissingPartsDocument document) {
  if (printRunner_) {
    printRunner_(this, document);
    return;
  }
  std::shared_ptr<QPagedPaintDevice> device = chooseDevice_(this);
  if (!device) return;
  isPrinting_ = true;
  refreshHeader();
  // Where the printout goes, said once it is there: a file, or a printer by its name.
  const auto* printer = dynamic_cast<const QPrinter*>(device.get());
  const bool toFile = printer && printer->outputFormat() == QPrinter::PdfFormat;
  // Read before the device is moved into the job below. A chooser may return a device that is no
  // QPrinter; the destination is then empty, and a successful printout ends without a message.
  const QString destination = !printer ? QString() : toFile ? printer->outputFileName() : printer->printerName();
  // A window closed meanwhile is never called back; the job holds the printer and the document.
  printMissingPartsInBackground(
      this, std::move(device), std::move(document), [this, toFile, destination](bool printed) {
        // Cleared and shown before any message, so the button comes back whether the printout
        // worked or not.
        isPrinting_ = false;
        refreshHeader();
        if (!printed) {
          showInformation(this, localized(QStringLiteral("detail.parts.printFailedTitle")),
                          localized(QStringLiteral("detail.parts.printFailed")));
        } else if (toFile) {
          showWrittenFile(this, localized(QStringLiteral("detail.parts.printSavedTitle")), destination);
        } else if (!destination.isEmpty()) {
          showInformation(this, localized(QStringLiteral("detail.parts.printSentTitle")),
                          localizedFormat(QStringLiteral("detail.parts.printSent %@"), {destination}));
        }
      });
}

// ---- opening ----

QWidget* makePartsChecklistWindow(const ObjectID& brickSet, ManagedObjectContext& viewContext) {
  // An id without an object and an object that is not a BrickSet both end as null here.
  const auto copy = std::dynamic_pointer_cast<BrickSet>(viewContext.objectIfExists(brickSet));
  if (!copy) return nullptr;
  auto model = std::make_unique<PartsChecklistViewModel>(copy, viewContext);
  // The window has no parent and deletes itself when closed, so the caller may show it but must
  // not delete it after that.
  return new PartsChecklistWindow(std::move(model), UserDefaults::standard());
}

}  // namespace pellworth
