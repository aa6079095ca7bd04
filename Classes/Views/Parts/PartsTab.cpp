/*
 * Shows the parts of one set or minifigure out of a view model that the tab owns. Showing the
 * widget asks the model to load; the model's signals then hand the rows to the lines view and run
 * refresh(), which rewrites summary, controls, chips and content from the model's state. User
 * input goes the other way, into the model or into the stored grid setting. The sections given to
 * the lines view hold positions in allRows(), so they make sense only together with the rows set
 * last.
 */
#include "Views/Parts/PartsTab.h"

#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "PlatformAdjustments.h"
#include "UserDefaults.h"
#include "Views/Parts/PartLineCounts.h"
#include "Views/Parts/PartsControls.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/StackingRow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace pellworth {

namespace {

using namespace PartsControls;
using GroupMode = PartsTabViewModel::GroupMode;
using SortMode = PartsTabViewModel::SortMode;

// Turns rows back into the positions that a section wants. The order is kept, so sorted rows give
// a sorted section.
QList<qsizetype> positions(const QList<PartLine>& rows) {
  QList<qsizetype> result;
  result.reserve(rows.size());
  for (const auto& row : rows) result.append(row.position);
  return result;
}

// Asks for the least room of the page it shows, not of its largest page: the lines need less height
// than the no-data note, and a set's page on a screen of 500 points (1000 pixels at scale 2) has
// none to spare.
class ShownPageStack : public QStackedWidget {
 public:
  // A page change alters the hint below, so the parent layout is told to ask again; it could
  // otherwise go on using the previous page's minimum.
  ShownPageStack() { connect(this, &QStackedWidget::currentChanged, this, &QWidget::updateGeometry); }
  QSize minimumSizeHint() const override {
    const QWidget* page = currentWidget();
    if (page == nullptr) return QStackedWidget::minimumSizeHint();
    const QMargins frame = contentsMargins();
    // A plain widget without a layout hints (-1, -1). Expanding that to its minimum size, (0, 0)
    // unless one was set, gives a usable size and also honours a minimum set by hand.
    return page->minimumSizeHint().expandedTo(page->minimumSize()).grownBy(frame);
  }
};

QLabel* styled(QLabel* label, TextStyle style, bool bold, const QColor& colour) {
  label->setFont(textStyleFont(style, bold));
  // The name is written with its alpha, as the default form of name() drops it and would turn a
  // translucent text colour opaque.
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
  return label;
}

}  // namespace

PartsTab::PartsTab(const QString& setNum, UserDefaults& defaults, CatalogSource catalog, ImageCacheService* images,
                   QWidget* parent)
    : QWidget(parent), model_(setNum, std::move(catalog)), defaults_(defaults) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeHeader());
  layout->addWidget(PartsControls::divider());
  layout->addWidget(makeChipRows());
  chipsDivider_ = divider();
  layout->addWidget(chipsDivider_);

  content_ = new ShownPageStack;
  noData_ = new ContentUnavailableView;
  noData_->setContent(QStringLiteral("square.grid.3x3"), localized(QStringLiteral("detail.parts.noData")),
                      localized(QStringLiteral("detail.parts.noDataShort")));
  content_->addWidget(noData_);
  lines_ = new PartLinesView(nullptr, images);
  content_->addWidget(lines_);
  layout->addWidget(content_, 1);

  // The rows themselves go to the view only here. The refresh() connected below sends sections,
  // which are lists of positions into these rows.
  connect(&model_, &PartsTabViewModel::inventoryChanged, this, [this] { lines_->setLines(model_.allRows()); });
  connect(&model_, &PartsTabViewModel::changed, this, &PartsTab::refresh);
  connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
    if (key == AppSettingsKeys::kPartsTabIsGridView) refresh();
  });
  // Comes last because it touches the widgets made above. It also gives the sort picker its first
  // entries, which makeHeader() leaves empty.
  refresh();
}

// Building a tab starts no load; that waits for the first show. The event comes again at each
// later show, so loadParts() is called repeatedly.
void PartsTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_.loadParts();
}

bool PartsTab::isGridView() const { return defaults_.get<bool>(AppSettingsKeys::kPartsTabIsGridView).value_or(false); }

void PartsTab::setGridView(bool grid) {
  // A click on the segment already chosen also arrives here, and ends without a write or a
  // rebuild.
  if (grid == isGridView()) return;
  defaults_.set(AppSettingsKeys::kPartsTabIsGridView, grid);
  refresh();
}

QWidget* PartsTab::makeHeader() {
  auto* header = new QWidget;
  auto* layout = new QVBoxLayout(header);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(8);

  // In a narrow column the counts, the search field and the pickers go one under the other.
  auto* summary = new StackingRow;
  auto* counts = new StackingRow;
  loadingSpinner_ = new QProgressBar;
  // An empty range makes the bar a busy indicator, as the length of the load is not known.
  loadingSpinner_->setRange(0, 0);
  loadingSpinner_->setFixedSize(40, 10);
  counts->addWidget(loadingSpinner_);
  loadingLabel_ = styled(new QLabel(localized(QStringLiteral("detail.parts.loading"))), TextStyle::caption, false,
                         secondaryForeground());
  counts->addWidget(loadingLabel_);
  // refreshSummary() addresses these by index: 0 the part lines, 1 all pieces, 2 the spare pieces,
  // 3 the minifigure pieces. A label added or moved here must be matched there.
  summary_ = {styled(new QLabel, TextStyle::body, true, primaryForeground()),
              styled(new QLabel, TextStyle::body, false, secondaryForeground()),
              styled(new QLabel, TextStyle::caption, false, tertiaryForeground()),
              styled(new QLabel, TextStyle::caption, false, tertiaryForeground())};
  for (QLabel* label : summary_) counts->addWidget(label);
  summary->addWidget(counts);
  summary->addStretch(1);
  search_ = new QLineEdit;
  search_->setPlaceholderText(localized(QStringLiteral("detail.parts.filterPrompt")));
  search_->setClearButtonEnabled(true);
  search_->setMaximumWidth(200);
  connect(search_, &QLineEdit::textChanged, &model_, &PartsTabViewModel::setSearchText);
  summary->addWidget(search_);
  layout->addWidget(summary);

  auto* controls = new StackingRow;
  controls_ = controls;
  groupPicker_ = new QComboBox;
  groupPicker_->setToolTip(localized(QStringLiteral("detail.parts.group")));
  groupPicker_->setFixedWidth(130);
  // Filled before the connection is made, as the first item added becomes current and would
  // otherwise be reported to the model as a choice.
  fillPicker(groupPicker_, allCases<GroupMode>());
  connect(groupPicker_, &QComboBox::currentIndexChanged, this,
          [this] { model_.setGroupBy(pickedValue<GroupMode>(groupPicker_)); });
  controls->addWidget(groupPicker_);
  sortPicker_ = new QComboBox;
  sortPicker_->setToolTip(localized(QStringLiteral("detail.parts.sort")));
  sortPicker_->setFixedWidth(130);
  connect(sortPicker_, &QComboBox::currentIndexChanged, this, [this] {
    // An empty picker has index -1, which pickedValue() would read as the first sort mode,
    // replacing the one the model holds.
    if (sortPicker_->currentIndex() >= 0) model_.setSortBy(pickedValue<SortMode>(sortPicker_));
  });
  controls->addWidget(sortPicker_);
  controls->addStretch(1);
  // formPicker() sets formButtons_ through its reference parameter, so the connection has to
  // follow it.
  controls->addWidget(formPicker(formButtons_, controls_));
  // idClicked comes from clicks and not from setChecked(), so refreshControls() can mark the
  // current form without coming back here.
  connect(formButtons_, &QButtonGroup::idClicked, this, [this](int id) { setGridView(id == 1); });
  layout->addWidget(controls_);
  return header;
}

QWidget* PartsTab::makeChipRows() {
  chips_ = new QWidget;
  auto* layout = new QVBoxLayout(chips_);
  layout->setContentsMargins(16, 6, 16, 6);
  layout->setSpacing(6);
  PartsTabViewModel* model = &model_;
  colorChips_ = colorChipStrip(
      shownColors_, [model](int id) { model->toggleColor(id); }, [model](int id) { model->selectOnlyColor(id); });
  // chipRow() makes the clear button and stores it in clearColors_; the connection below needs it
  // set.
  layout->addWidget(chipRow(QStringLiteral("detail.parts.colors"), colorChips_, clearColors_));
  connect(clearColors_, &QToolButton::clicked, &model_, &PartsTabViewModel::clearColorSelection);
  categoryChips_ = categoryChipStrip(
      shownCategories_, [model](const QString& c) { model->toggleCategory(c); },
      [model](const QString& c) { model->selectOnlyCategory(c); });
  categoryRow_ = chipRow(QStringLiteral("detail.parts.category"), categoryChips_, clearCategories_);
  connect(clearCategories_, &QToolButton::clicked, &model_, &PartsTabViewModel::clearCategorySelection);
  layout->addWidget(categoryRow_);
  return chips_;
}

void PartsTab::refresh() {
  refreshSummary();
  refreshControls();
  refreshChips();
  refreshContent();
}

// A minifigure's parts are few and offer no chips.
bool PartsTab::offersChips() const { return !model_.setNum().startsWith(QStringLiteral("fig-")); }

void PartsTab::refreshSummary() {
  const bool loading = model_.isLoading();
  loadingSpinner_->setVisible(loading);
  loadingLabel_->setVisible(loading);
  for (QLabel* label : summary_) label->setVisible(!loading);
  // The labels are hidden by now, and their old texts stay until the load is over.
  if (loading) return;
  const qsizetype regular = model_.regularPositions().size();
  // Counts in the locale's grouping ("1,067"), as the checklist writes them.
  const QLocale locale;
  const auto count = [&](const char* key, qint64 number) {
    return localizedFormat(QString::fromLatin1(key), {locale.toString(number)});
  };
  summary_[0]->setText(PartLineCounts::lines(regular));
  summary_[1]->setText(count("detail.parts.totalPieces.%lld", model_.totalPieces()));
  summary_[2]->setText(count("detail.parts.sparePieces.%lld", model_.sparePieces()));
  // The loop above has shown all four labels, so the spare and minifigure figures are hidden again
  // where there are none.
  summary_[2]->setVisible(!model_.sparePositions().isEmpty());
  summary_[3]->setText(count("detail.parts.minifigPieces.%lld", model_.minifigPieces()));
  summary_[3]->setVisible(!model_.minifigGroups().isEmpty());
}

void PartsTab::refreshControls() {
  controls_->setVisible(!model_.isLoading());
  // Setting the index by code would otherwise call the model's setter from within a refresh that
  // the model itself may have caused.
  const QSignalBlocker groupBlock(groupPicker_);
  groupPicker_->setCurrentIndex(groupPicker_->findData(rawValue(model_.groupBy())));
  // fillPicker() clears the list, and the first mode added becomes current. Without the blocker
  // that mode would be set in the model before sortBy() is read below, and the user's sorting
  // would be lost.
  const QSignalBlocker sortBlock(sortPicker_);
  fillPicker(sortPicker_, model_.availableSortModes());
  sortPicker_->setCurrentIndex(sortPicker_->findData(rawValue(model_.sortBy())));
  formButtons_->button(isGridView() ? 1 : 0)->setChecked(true);
}

void PartsTab::refreshChips() {
  const bool shown = !model_.isLoading() && offersChips();
  chips_->setVisible(shown);
  chipsDivider_->setVisible(shown);
  // Hidden chips keep their last offer; it is brought up to date when the rows show again.
  if (!shown) return;
  showColorChips(colorChips_, shownColors_, model_.availableColors(), model_.selectedColors());
  const QStringList categories = model_.availableCategories();
  showCategoryChips(categoryChips_, shownCategories_, categories, model_.selectedCategories());
  // With fewer than two categories there is nothing to choose between.
  categoryRow_->setVisible(categories.size() >= 2);
  clearColors_->setVisible(!model_.selectedColors().isEmpty());
  clearCategories_->setVisible(!model_.selectedCategories().isEmpty());
}

// Lists the regular groups first, then the spare parts, then one section for each minifigure. The
// form matters for the headers: an ungrouped list gets a title, while an ungrouped grid keeps the
// section's default header.
QList<PartLineSection> PartsTab::sections(PartLinesView::Form form) const {
  QList<PartLineSection> result;
  const bool list = form == PartLinesView::Form::list;
  for (const auto& [key, lines] : model_.groupedRegularPositions()) {
    PartLineSection section;
    switch (model_.groupBy()) {
      case GroupMode::none:
        if (list) {
          section.header = PartLineSection::Header::title;
          section.title = localized(QStringLiteral("detail.parts.parts"));
        }
        break;
      case GroupMode::color:
        section.header = PartLineSection::Header::color;
        section.title = key;
        // The first line stands for the whole group in colour and transparency, so a group must
        // hold at least one line.
        section.colorHex = model_.allRows()[lines.first()].colorHex;
        section.isTransparent = model_.allRows()[lines.first()].isTransparent;
        break;
      case GroupMode::category:
        section.header = PartLineSection::Header::title;
        section.title = list ? key : localized(key);
        break;
    }
    section.lines = lines;
    result.append(section);
  }
  const QList<qsizetype>& spares = model_.sparePositions();
  if (!spares.isEmpty()) {
    // The fifth value is the quantity, which a figure's section below fills in; spare parts have
    // none and pass 0.
    result.append(
        {PartLineSection::Header::title, localized(QStringLiteral("detail.parts.spareParts")), {}, false, 0, spares});
  }
  for (const auto& group : model_.filteredMinifigGroups()) {
    // A figure's parts come as rows and not as positions, so they are sorted by the model first
    // and then converted.
    result.append({PartLineSection::Header::figure,
                   group.name,
                   {},
                   false,
                   group.quantity,
                   positions(model_.sortRows(group.parts))});
  }
  return result;
}

void PartsTab::refreshContent() {
  // The note waits for the load to end, so an inventory still on its way is not reported as
  // missing. A set with minifigures but no parts of its own still gets the lines view.
  if (!model_.isLoading() && model_.parts().isEmpty() && model_.minifigGroups().isEmpty()) {
    content_->setCurrentWidget(noData_);
    return;
  }
  const PartLinesView::Form form = isGridView() ? PartLinesView::Form::grid : PartLinesView::Form::list;
  lines_->setForm(form);
  // A detail that the group headers already give is not repeated on the lines: colour when grouped
  // by colour, category when grouped by category.
  lines_->setHiddenDetails(model_.groupBy() == GroupMode::color, model_.groupBy() == GroupMode::category);
  lines_->setSections(sections(form), false);
  content_->setCurrentWidget(lines_);
}

QWidget* PartsTab::currentContent() const { return content_->currentWidget(); }

QStringList PartsTab::summaryTexts() const {
  QStringList texts;
  for (QLabel* label : summary_) {
    // isHidden() tells whether the label itself was hidden. isVisible() would be false for every
    // label as long as the window is not on screen.
    if (!label->isHidden()) texts.append(label->text());
  }
  return texts;
}

}  // namespace pellworth
