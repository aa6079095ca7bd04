/*
 * Searches the minifigure catalog and shows the result as a grid or a table, with pages for
 * loading, no results and the prompt before a search. Typing goes to the view model and starts a
 * pause, after which the model searches; its changed signal then runs update, which redraws
 * everything from the model. The chosen figure is handed out through the selectMinifig callback
 * and comes in through showSelectedMinifig, and its number is kept so that the table can highlight
 * it again after a reset. Owned marks are read from the store on a worker whenever the view is
 * shown or the count of owned copies changes.
 */
#include "Views/Minifigs/MinifigCatalogListView.h"

#include "AppLogger.h"
#include "AppSymbol.h"
#include "BrickImageDelegate.h"
#include "Localization.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Shell/StoreListModel.h"
#include "Views/Minifigs/MinifigCardDelegate.h"
#include "Views/Minifigs/MinifigCatalogTableModel.h"
#include "Views/Parts/PartPageWidgets.h"
#include "Views/Sets/CardGridView.h"
#include "Views/Sets/SetListTable.h"
#include "Views/Sets/SetListView.h"
#include "Views/Sets/SetTableCellDelegate.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ListedSelection.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

using Table = MinifigCatalogTableModel;

// The columns after the name give way where the table has not the room for them.
QList<SetListTable::Column> tableColumns() {
  return {{50, 50, true, false},
          {90, 120, false, false},
          {150, 250, false, false, true},
          {50, 60, false, false, false, true},
          {50, 60, false, false, false, true}};
}

// The year cell's stand-in for an unknown year reads quieter than the years around it.
class YearCellDelegate : public SetTableCellDelegate {
 public:
  using SetTableCellDelegate::SetTableCellDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base class comes first, because it fills in the option; a colour set before it could be
    // overwritten.
    SetTableCellDelegate::initStyleOption(option, index);
    if (index.data(Table::kPlaceholderRole).toBool()) option->palette.setColor(QPalette::Text, secondaryForeground());
  }
};

// Every copy that is not on the wishlist counts as owned, also one in the trash.
FetchRequest ownedCopies() {
  // Used both for the count that is watched and for the read it sets off, so the two cannot
  // disagree on what is owned.
  return FetchRequest(MinifigCollectionItem::entityName(), Predicate::fromFormat(QStringLiteral("isWishlisted == NO")));
}

// Works from an index in any column: the name comes from its own column and the rest from roles.
// The copy count and link mark keep their defaults, so a catalog card carries neither.
MinifigCard catalogCard(const QModelIndex& index) {
  const QVariant url = index.data(Table::kImageURLRole);
  MinifigCard card;
  card.item.figNum = index.data(Table::kIdRole).toString();
  card.item.name = index.siblingAtColumn(Table::nameColumn).data().toString();
  // A figure without a picture gets no address at all, which is not the same as an empty one.
  card.item.imgURL = url.isValid() ? std::optional<QString>(url.toString()) : std::nullopt;
  card.item.isOwned = index.data(Table::kOwnedRole).toBool();
  return card;
}

}  // namespace

MinifigCatalogListView::MinifigCatalogListView(MinifigListViewModel* model, ManagedObjectContext* context,
                                               SelectMinifig selectMinifig, QWidget* parent, ImageCacheService* images)
    : QWidget(parent), model_(model), context_(context), selectMinifig_(std::move(selectMinifig)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QVBoxLayout;
  header->setContentsMargins(12, 10, 12, 8);
  header->setSpacing(6);
  auto* title = new QLabel(localized(QStringLiteral("minifig.catalog.title")));
  title->setFont(textStyleFont(TextStyle::title2, true));
  header->addWidget(title);
  auto* toolbar = new QHBoxLayout;
  search_ = new QLineEdit;
  search_->setPlaceholderText(localized(QStringLiteral("minifig.catalog.searchPrompt")));
  search_->setClearButtonEnabled(true);
  toolbar->addWidget(search_, 1);
  const ViewSwitch viewSwitch = makeViewSwitch(QStringLiteral("minifig.catalog.viewPicker"), this);
  gridButton_ = viewSwitch.grid;
  tableButton_ = viewSwitch.list;
  toolbar->addWidget(viewSwitch.box);
  header->addLayout(toolbar);
  layout->addLayout(header);

  pages_ = new QStackedWidget;
  layout->addWidget(pages_, 1);
  loading_ = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loading_);
  loadingLayout->addWidget(busyIndicator(160), 0, Qt::AlignCenter);
  pages_->addWidget(loading_);
  noResults_ = new ContentUnavailableView;
  pages_->addWidget(noResults_);
  prompt_ = new ContentUnavailableView;
  prompt_->setContent(iconName(SectionIcon::minifigures), localized(QStringLiteral("minifig.catalog.searchTitle")),
                      localized(QStringLiteral("minifig.catalog.searchDescription")));
  pages_->addWidget(prompt_);

  results_ = new QWidget;
  auto* resultsLayout = new QVBoxLayout(results_);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  resultsLayout->setSpacing(0);
  banner_ = new QWidget;
  banner_->setAutoFillBackground(true);
  banner_->setBackgroundRole(QPalette::AlternateBase);
  auto* bannerLayout = new QHBoxLayout(banner_);
  bannerLayout->setContentsMargins(12, 8, 12, 8);
  bannerLayout->setSpacing(6);
  auto* bannerIcon = new QLabel;
  if (const QIcon icon = iconImage(QStringLiteral("cube.box")); !icon.isNull()) bannerIcon->setPixmap(icon.pixmap(16));
  bannerLabel_ = new QLabel;
  bannerLabel_->setTextFormat(Qt::PlainText);
  setSecondaryForeground(bannerIcon);
  setSecondaryForeground(bannerLabel_);
  bannerLayout->addWidget(bannerIcon);
  bannerLayout->addWidget(bannerLabel_, 1);
  resultsLayout->addWidget(banner_);
  auto* divider = separatorLine();
  bannerDivider_ = divider;
  resultsLayout->addWidget(bannerDivider_);
  moreThanNote_ = new QLabel;
  moreThanNote_->setTextFormat(Qt::PlainText);
  moreThanNote_->setContentsMargins(12, 6, 12, 6);
  setSecondaryForeground(moreThanNote_);
  resultsLayout->addWidget(moreThanNote_);

  rows_ = new MinifigCatalogTableModel(this);
  presentations_ = new QStackedWidget;
  grid_ = new CardGridView(Table::kIdRole, new MinifigCardDelegate(catalogCard, images));
  grid_->setModel(rows_);
  // The grid shows a single column of the table's model; without this it would be column 0.
  grid_->setModelColumn(Table::nameColumn);
  presentations_->addWidget(grid_);
  table_ = new SetListTable(rows_, tableColumns(), Table::kIdRole);
  // The checkmark for an owned figure stands only in the figure number column; the other columns
  // get none, though the role answers for the whole row.
  table_->setItemDelegate(new YearCellDelegate({[](const QModelIndex& index) {
                                                 return index.column() == Table::figureNumColumn &&
                                                                index.data(Table::kOwnedRole).toBool()
                                                            ? TrailingMark::ownedCheckmark
                                                            : TrailingMark::none;
                                               }},
                                               table_));
  // A delegate set for a column goes before the one set for the whole table, so the image cells
  // are not drawn by the year delegate.
  table_->setItemDelegateForColumn(
      Table::imageColumn,
      new BrickImageDelegate(Table::kImageURLRole, BackgroundRemovalStrategy::vision, table_, images));
  presentations_->addWidget(table_);
  resultsLayout->addWidget(presentations_, 1);
  pages_->addWidget(results_);

  // Single shot, and started anew at each edit: the search runs once, when the typing has rested
  // for the interval, and not for every letter.
  searchPause_.setSingleShot(true);
  searchPause_.setInterval(kSearchPauseMs);
  searchPause_.setTimerType(Qt::PreciseTimer);
  connect(&searchPause_, &QTimer::timeout, model_, &MinifigListViewModel::searchForEditedText);
  // textEdited fires only for the user's own edits. With textChanged, the setText in update would
  // count as typing and start another search.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_->setSearchText(text);
    scheduleSearch();
    emit userQueryChanged();
  });
  connect(gridButton_, &QToolButton::clicked, model_, [this] { model_->setGridView(true); });
  connect(tableButton_, &QToolButton::clicked, model_, [this] { model_->setGridView(false); });
  // The grid knows only the key, so the whole figure is looked up in the results; one no longer
  // there is ignored. selectedFigNum_ is not set here but in selectTableRow, showSelectedMinifig
  // and settleSelection.
  connect(grid_, &CardGridView::cardClicked, this, [this](const QVariant& figNum) {
    for (const auto& figure : model_->catalogResults()) {
      if (figure.figNum != figNum.toString()) continue;
      if (selectMinifig_) selectMinifig_(figure);
      return;
    }
  });
  connect(table_, &SetListTable::selectedKeyChanged, this, &MinifigCatalogListView::selectTableRow);
  // A reset drops the table's highlight, so it is set again from the remembered number.
  connect(rows_, &QAbstractItemModel::modelReset, this, [this] { table_->setSelectedKey(selectedFigNum_); });
  // Without a context there is no store to watch, and refreshOwnedMinifigNums returns at once, so
  // the list works without reading ownership.
  if (context_) {
    ownedCount_ = new StoreCount(*context_, ownedCopies(), this);
    connect(ownedCount_, &StoreCount::valueChanged, this, &MinifigCatalogListView::refreshOwnedMinifigNums);
  }
  connect(model_, &MinifigListViewModel::changed, this, &MinifigCatalogListView::update);
  // The model may already hold a text, results or a failure, for which no signal will come.
  update();
}

// Runs each time the view comes back into sight. The owned figures are read anew, and the model's
// text is searched for again: at once if empty, else after the pause.
void MinifigCatalogListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refreshOwnedMinifigNums();
  scheduleSearch();
}

// A smart collection's figures stay as the window loaded them; an emptied field searches at once.
void MinifigCatalogListView::scheduleSearch() {
  // Stopped before anything else, so that an earlier edit's search cannot still fire. Type a
  // letter and delete it within the pause, and only the search for the empty text runs.
  searchPause_.stop();
  if (model_->isSmartCollection()) return;
  if (model_->searchText().isEmpty())
    model_->searchForEditedText();
  else
    searchPause_.start();
}

// Read on a worker: the numbers of thousands of copies would hold the window for a frame or more.
void MinifigCatalogListView::refreshOwnedMinifigNums() {
  if (!context_) return;
  // The reading function captures nothing of this view; it fills a set of its own and hands it
  // over by value, so the worker shares no data with the window.
  ownedReads_.run(withWorkerContext(*context_,
                                    [](ManagedObjectContext& reader) -> std::optional<QSet<QString>> {
                                      QSet<QString> figNums;
                                      try {
                                        // Only the figure numbers: no object is made for a copy.
                                        reader.fetchValues(ownedCopies(), {QStringLiteral("figNum")},
                                                           [&](const ObjectID&, const QVariantList& values) {
                                                             // Copies without a number are passed over, and the
                                                             // set folds copies of one figure together: three
                                                             // copies of the same figure give one entry.
                                                             if (values.first().isValid())
                                                               figNums.insert(values.first().toString());
                                                           });
                                      } catch (const ObjectStoreError& error) {
                                        qCWarning(AppLogger::persistence())
                                            << "[Minifigs] owned figures could not be read:" << error.what();
                                        // Kept apart from an empty set, which is a good answer,
                                        // that nothing is owned, and does clear the marks.
                                        return std::nullopt;
                                      }
                                      return figNums;
                                    }),
                  [this](std::optional<QSet<QString>> figNums) {
                    // A failed read keeps the marks as they were rather than clearing them.
                    if (figNums) model_->setOwnedMinifigNums(*figNums);
                  });
}

// Called with an invalid key when the table has no row selected; the callback then gets nothing,
// as it does for a number the results do not hold. The number is noted before the callback runs,
// so a reset it sets off restores the right row.
void MinifigCatalogListView::selectTableRow(const QVariant& figNum) {
  selectedFigNum_ = figNum;
  std::optional<CatalogMinifigResult> chosen;
  if (figNum.isValid()) {
    for (const auto& figure : model_->catalogResults()) {
      if (figure.figNum != figNum.toString()) continue;
      chosen = figure;
      break;
    }
  }
  if (selectMinifig_) selectMinifig_(chosen);
}

// Once the rows have landed: a figure they no longer hold takes the selection with it.
void MinifigCatalogListView::settleSelection() {
  // While the catalog loads, the results are not final and a figure missing from them may yet
  // return. A hidden list leaves the choice alone, since another page may be using it.
  if (!selectMinifig_ || model_->isLoadingCatalog() || !isVisible()) return;
  const std::optional<QString> chosen =
      selectedFigNum_.isValid() ? std::optional(selectedFigNum_.toString()) : std::nullopt;
  const QList<CatalogMinifigResult>& rows = model_->catalogResults();
  const auto keyAt = [&rows](int row) { return rows.at(row).figNum; };
  // The tracker gives back the choice to keep. The same number means nothing to do, and so do two
  // empty values when nothing was chosen.
  if (selection_.afterRowsLanded(chosen, int(rows.size()), keyAt, false, model_->searchText()) == chosen) return;
  // Cleared before the callback, so that code it calls back into here finds no stale number to
  // restore.
  selectedFigNum_ = QVariant();
  selectMinifig_(std::nullopt);
}

// For a choice made outside this view: it marks the figure in both presentations and does not
// itself call selectMinifig_. The tracker is also given the search text, which settleSelection
// passes again when later rows arrive.
void MinifigCatalogListView::showSelectedMinifig(const std::optional<CatalogMinifigResult>& minifig) {
  const QVariant key = minifig ? QVariant(minifig->figNum) : QVariant();
  selectedFigNum_ = key;
  const QList<CatalogMinifigResult>& rows = model_->catalogResults();
  selection_.shown(
      minifig ? std::optional(minifig->figNum) : std::nullopt, int(rows.size()),
      [&rows](int row) { return rows.at(row).figNum; }, model_->searchText());
  grid_->setSelectedKey(key);
  table_->setSelectedKey(key);
}

// Read from the page on show rather than from the model, so it tells what update last decided;
// what is none of the first three is the prompt.
MinifigCatalogListView::Page MinifigCatalogListView::page() const {
  if (pages_->currentWidget() == loading_) return Page::loading;
  if (pages_->currentWidget() == results_) return Page::results;
  if (pages_->currentWidget() == noResults_) return Page::noResults;
  return Page::prompt;
}

// Rebuilds the view from the model and may run at any time. It hides QWidget::update, so calling
// update() on this class refreshes the contents and does not merely ask for a repaint.
void MinifigCatalogListView::update() {
  // Set only when it differs, because setText moves the cursor to the end and clears the undo
  // history, which would disturb the user in the middle of a word.
  if (search_->text() != model_->searchText()) search_->setText(model_->searchText());
  gridButton_->setChecked(model_->isGridView());
  tableButton_->setChecked(!model_->isGridView());
  rows_->showListing(*model_);
  settleSelection();
  // The order decides: loading goes before everything, and a missing query before empty results,
  // so that a list never searched shows the prompt and not the no-results page.
  if (model_->isLoadingCatalog())
    pages_->setCurrentWidget(loading_);
  else if (!model_->hasActiveQuery())
    pages_->setCurrentWidget(prompt_);
  else if (model_->catalogResults().isEmpty()) {
    // A failed load comes here only with no results to show, and its message is passed along with
    // the plain texts.
    noResults_->setContentOrFailure(model_->catalogLoadFailure(), QStringLiteral("magnifyingglass"),
                                    localized(QStringLiteral("minifig.catalog.noResults")),
                                    localized(QStringLiteral("minifig.catalog.noResultsDescription")));
    pages_->setCurrentWidget(noResults_);
  } else
    pages_->setCurrentWidget(results_);
  const std::optional<QString>& setName = model_->matchedSetName();
  // The label is written only when there is a set name; otherwise it keeps its old text, which
  // cannot be seen as the banner and its divider are hidden.
  banner_->setVisible(setName.has_value());
  bannerDivider_->setVisible(setName.has_value());
  if (setName) bannerLabel_->setText(localizedFormat(QStringLiteral("minifig.catalog.inSet.%@"), {*setName}));
  const std::optional<int>& moreThan = model_->catalogMoreThan();
  moreThanNote_->setVisible(moreThan.has_value());
  if (moreThan) moreThanNote_->setText(localizedFormat(QStringLiteral("minifig.catalog.moreThan %lld"), {*moreThan}));
  // Set whichever outer page is on show, so the right presentation is in place when the results
  // page appears.
  presentations_->setCurrentWidget(model_->isGridView() ? static_cast<QWidget*>(grid_) : table_);
}

}  // namespace pellworth
