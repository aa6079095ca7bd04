/*
 * Keeps a parts search field, filter chips, a sortable table and a two-line list in step with one
 * view model. User input is written to the model, and the model's changed signal runs update(),
 * which brings text, pages, chips and rows back into the widgets. The table reads rows_ through a
 * sorting proxy, while the list reads rows_ directly. Typed searches wait on a single-shot timer,
 * and the first show schedules a load. A selection in either view goes out through selectRow(),
 * while showSelectedPart() brings an outside selection in; signal blockers keep the two from
 * feeding each other.
 */
#include "Views/Parts/PartsCatalogListView.h"

#include "AppSymbol.h"
#include "BrickImageDelegate.h"
#include "ColorSwatch.h"
#include "ImagePreviewPopover.h"
#include "LaidOutTexts.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Parts/ChipScroller.h"
#include "Views/Parts/PartPageWidgets.h"
#include "Views/Parts/PartsBrowserTableModel.h"
#include "Views/Parts/PartsControls.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/FittedColumns.h"
#include "Views/Shell/ListedSelection.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

constexpr int kSearchPauseMs = 200;

// A list row: the part's name over its number, colour and category in small type.
class PartRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // With base.text emptied, the style draws the cell's background but no text; the delegate then
  // places its own texts around the row's middle. In a 44-high row starting at 0, rect starts at 2
  // with height 40, so the middle is 22: a 16-high name starts at 6 and the caption at 23.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect rect = option.rect.adjusted(4, 2, -4, -2);
    painter->save();
    const QFont& body = option.font;
    // The caption font is derived once per body font and kept in mutable members, since paint() is
    // const and runs for each visible row. A changed view font fails this comparison and rebuilds
    // it.
    if (body != captionOf_) {
      captionOf_ = body;
      caption_ = scaledFont(body, 0.85);
    }
    painter->setFont(body);
    painter->setPen(selected ? option.palette.highlightedText().color() : primaryForeground());
    const QStaticText name = fittedText(index.data().toString(), body, rect.width());
    painter->drawStaticText(QPointF(rect.left(), rect.top() + rect.height() / 2 - name.size().height()), name);
    painter->setFont(caption_);
    // The loop below takes index 2 for the category, so it depends on kCaptionRole listing number,
    // colour and category in that order.
    const QStringList parts = index.data(PartsBrowserTableModel::kCaptionRole).toStringList();
    qreal x = rect.left();
    const int top = rect.top() + rect.height() / 2 + 1;
    for (int i = 0; i < parts.size(); ++i) {
      // The category is a step fainter than the number and the colour.
      const QColor color = i == 2 ? tertiaryForeground() : secondaryForeground();
      painter->setPen(selected ? option.palette.highlightedText().color() : color);
      const QStaticText part = laidOutText(parts[i], caption_);
      // A caption longer than the row is cut at its end.
      if (x + part.size().width() > rect.right()) painter->setClipRect(rect, Qt::IntersectClip);
      painter->drawStaticText(QPointF(x, top), part);
      x += part.size().width() + 6;
    }
    // Also drops the clip set for an overlong caption, which would otherwise cut the cells painted
    // next.
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {200, option.fontMetrics.height() * 2 + 10};
  }

 private:
  mutable QFont captionOf_;
  mutable QFont caption_;
};

// The list's picture: a row without a picture address shows the parts icon, dimmed, in a
// 36-point square.
class PartListImageDelegate : public BrickImageDelegate {
 public:
  explicit PartListImageDelegate(QAbstractItemView* view)
      : BrickImageDelegate(PartsBrowserTableModel::kImageURLRole, BackgroundRemovalStrategy::vision, view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!index.data(PartsBrowserTableModel::kImageURLRole).toString().isEmpty())
      return BrickImageDelegate::paint(painter, option, index);
    const QRect frame(option.rect.center() - QPoint(18, 18), QSize(36, 36));
    brickIcon_.paint(painter, frame.adjusted(8, 8, -8, -8), Qt::AlignCenter, QIcon::Disabled);
  }

 private:
  // Held so that scrolling draws the icon's cached pixmap instead of reading its file per row.
  const QIcon brickIcon_ = iconImage(QStringLiteral("ic.brick"));
};

// A colour-column cell: a small swatch before the colour name.
class ColorCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shifted = option;
    // The 15 covers the swatch's offset of 3, its width of 10 and a gap of 2: with the cell at
    // 100, the swatch spans 103 to 113 and the text's area starts at 115. sizeHint() adds the same
    // 15, and the two have to change together.
    shifted.rect.adjust(15, 0, 0, 0);
    QStyledItemDelegate::paint(painter, shifted, index);
    const QRectF swatch(option.rect.left() + 3, option.rect.center().y() - 5, 10, 10);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintColorSwatch(*painter, swatch, index.data(PartsBrowserTableModel::kHexRole).toString(), false, false);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(15, 0);
  }
};

// The table's sorted rows, which it can drop while it is hidden (its columns and their widths stay).
class TableRows : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  // Dropping makes the filter refuse every source row, so a hidden table has nothing to sort;
  // holding again lets them all through. The equality test spares a needless filter pass.
  void setHoldsRows(bool holds) {
    if (holds == holdsRows_) return;
    holdsRows_ = holds;
    invalidateRowsFilter();
  }

 protected:
  bool filterAcceptsRow(int, const QModelIndex&) const override { return holdsRows_; }

 private:
  bool holdsRows_ = true;
};

QToolButton* symbolButton(const QString& symbol, const QString& fallback, const QString& tip) {
  auto* button = new QToolButton;
  button->setIcon(iconImage(symbol));
  button->setText(fallback);
  button->setToolTip(tip);
  button->setCheckable(true);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// Builds the widgets, then the connections, then calls update() so that they start from the
// model's present state. The model is kept as a plain pointer and used without a null test, so it
// has to outlive this widget.
PartsCatalogListView::PartsCatalogListView(PartsBrowserViewModel* model, SelectPart selectPart, QWidget* parent)
    : QWidget(parent),
      model_(model),
      selectPart_(std::move(selectPart)),
      columnSort_(PartsBrowserTableModel::nameColumn, Qt::AscendingOrder) {
  setWindowTitle(localized(QStringLiteral("partsBrowser.title")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The place's heading over its search, as the sets' and the minifigures' places have.
  auto* header = new QVBoxLayout;
  header->setContentsMargins(12, 10, 12, 8);
  header->setSpacing(6);
  auto* title = new QLabel(localized(QStringLiteral("partsBrowser.title")));
  title->setObjectName(QStringLiteral("placeTitle"));
  title->setFont(textStyleFont(TextStyle::title2, true));
  header->addWidget(title);
  auto* toolbar = new QHBoxLayout;
  search_ = new QLineEdit;
  search_->setPlaceholderText(localized(QStringLiteral("partsBrowser.searchPrompt")));
  search_->setClearButtonEnabled(true);
  toolbar->addWidget(search_, 1);
  gridButton_ = symbolButton(QStringLiteral("square.grid.2x2"), QStringLiteral("\u25a6"),
                             localized(QStringLiteral("partsBrowser.viewPicker")));
  tableButton_ = symbolButton(QStringLiteral("list.bullet"), QStringLiteral("\u2630"),
                              localized(QStringLiteral("partsBrowser.viewPicker")));
  auto* picker = new QButtonGroup(this);
  picker->addButton(gridButton_);
  picker->addButton(tableButton_);
  toolbar->addWidget(gridButton_);
  toolbar->addWidget(tableButton_);
  header->addLayout(toolbar);
  layout->addLayout(header);

  pages_ = new QStackedWidget;
  layout->addWidget(pages_, 1);
  loading_ = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loading_);
  QWidget* spinner = busyIndicator(160);
  loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
  pages_->addWidget(loading_);
  searchPanel_ = new ContentUnavailableView;
  pages_->addWidget(searchPanel_);

  results_ = new QWidget;
  auto* resultsLayout = new QVBoxLayout(results_);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  resultsLayout->setSpacing(0);
  filterBar_ = new QWidget;
  auto* bar = new QHBoxLayout(filterBar_);
  bar->setContentsMargins(8, 6, 8, 6);
  bar->setSpacing(6);
  auto* chipRows = new QVBoxLayout;
  chipRows->setSpacing(6);
  // The first callback toggles one colour, the second leaves it as the only one. Both write to the
  // model before userQueryChanged goes out, so listeners find the new filter there.
  colorChips_ = PartsControls::colorChipStrip(
      shownColors_,
      [this](int id) {
        model_->toggleColor(id);
        emit userQueryChanged();
      },
      [this](int id) {
        model_->selectOnlyColor(id);
        emit userQueryChanged();
      });
  categoryChips_ = PartsControls::categoryChipStrip(
      shownCategories_,
      [this](const QString& name) {
        model_->toggleCategory(name);
        emit userQueryChanged();
      },
      [this](const QString& name) {
        model_->setSelectedCategories({name});
        emit userQueryChanged();
      });
  colorRow_ = new ChipScroller(colorChips_, 28);
  categoryRow_ = new ChipScroller(categoryChips_, 28);
  chipRows->addWidget(colorRow_);
  chipRows->addWidget(categoryRow_);
  bar->addLayout(chipRows, 1);
  clearButton_ = new QToolButton;
  clearButton_->setIcon(iconImage(QStringLiteral("xmark.circle.fill")));
  clearButton_->setText(QStringLiteral("\u2715"));
  clearButton_->setAutoRaise(true);
  clearButton_->setToolTip(localized(QStringLiteral("partsBrowser.clearFilters")));
  bar->addWidget(clearButton_, 0, Qt::AlignVCenter);
  resultsLayout->addWidget(filterBar_);
  resultsLayout->addWidget(PartsControls::divider());
  cutNote_ =
      new QLabel(localizedFormat(QStringLiteral("partsSearch.moreThan %lld"), {PartsBrowserViewModel::kBrowseLimit}));
  cutNote_->setObjectName(QStringLiteral("cutNote"));
  cutNote_->setContentsMargins(12, 4, 12, 4);
  setSecondaryForeground(cutNote_);
  resultsLayout->addWidget(cutNote_);

  resultPages_ = new QStackedWidget;
  noMatch_ = new ContentUnavailableView;
  noMatch_->setContent(QStringLiteral("line.3.horizontal.decrease.circle"),
                       localized(QStringLiteral("partsBrowser.noMatch")),
                       localized(QStringLiteral("partsBrowser.noMatchDescription")));
  resultPages_->addWidget(noMatch_);
  rows_ = new PartsBrowserTableModel(this);
  // sorted_ is declared as the Qt base class, but update() casts it to TableRows without a check,
  // so no other proxy type may be assigned.
  sorted_ = new TableRows(this);
  sorted_->setSourceModel(rows_);
  sorted_->setSortCaseSensitivity(Qt::CaseSensitive);

  table_ = new QTableView;
  table_->setModel(sorted_);
  // The picture, the number, the name that gives way, the colour and the category.
  new FittedColumns(table_, {{50, 50, true}, {60, 110}, {120, 220, false, true}, {60, 130}, {60, 130}});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  table_->setShowGrid(false);
  // The fitted header is a new one, not clickable by default.
  table_->horizontalHeader()->setSectionsClickable(true);
  table_->setSortingEnabled(true);
  table_->sortByColumn(columnSort_.first, columnSort_.second);
  table_->setItemDelegateForColumn(
      PartsBrowserTableModel::imageColumn,
      new BrickImageDelegate(PartsBrowserTableModel::kImageURLRole, BackgroundRemovalStrategy::vision, table_));
  table_->setItemDelegateForColumn(PartsBrowserTableModel::colorColumn, new ColorCellDelegate(table_));
  table_->verticalHeader()->setDefaultSectionSize(36);
  resultPages_->addWidget(table_);

  // The list shows the rows in the model's order, unsorted, one picture and two lines each.
  list_ = new QTableView;
  list_->setModel(rows_);
  list_->horizontalHeader()->hide();
  list_->verticalHeader()->hide();
  list_->setShowGrid(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The name cell's delegate draws these three values itself, from kCaptionRole.
  for (int column : {PartsBrowserTableModel::partNumColumn, PartsBrowserTableModel::colorColumn,
                     PartsBrowserTableModel::categoryColumn})
    list_->setColumnHidden(column, true);
  list_->setItemDelegateForColumn(PartsBrowserTableModel::imageColumn, new PartListImageDelegate(list_));
  // A click on a row's picture opens its larger preview, and hovering the picture shows the
  // pointing hand; a row without a picture selects as anywhere else.
  list_->viewport()->setMouseTracking(true);
  // Item views receive mouse events on their viewport, so a filter on list_ itself would miss
  // them.
  list_->viewport()->installEventFilter(this);
  list_->setItemDelegateForColumn(PartsBrowserTableModel::nameColumn, new PartRowDelegate(list_));
  list_->setColumnWidth(PartsBrowserTableModel::imageColumn, 50);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->verticalHeader()->setDefaultSectionSize(44);
  resultPages_->addWidget(list_);
  resultsLayout->addWidget(resultPages_, 1);
  pages_->addWidget(results_);

  reload_ = new QTimer(this);
  reload_->setSingleShot(true);
  reload_->setInterval(kSearchPauseMs);
  reload_->setTimerType(Qt::PreciseTimer);
  connect(reload_, &QTimer::timeout, model_, &PartsBrowserViewModel::loadResults);

  // textEdited fires for typing but not for setText(), so the text update() writes back does not
  // start another reload. The model has to hold the new text before scheduleReload(), which reads
  // it from there.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_->setSearchText(text);
    scheduleReload();
    emit userQueryChanged();
  });
  connect(gridButton_, &QToolButton::clicked, this, [this] { model_->setTableView(false); });
  connect(tableButton_, &QToolButton::clicked, this, [this] { model_->setTableView(true); });
  connect(clearButton_, &QToolButton::clicked, model_, &PartsBrowserViewModel::clearFilters);
  connect(clearButton_, &QToolButton::clicked, this, &PartsCatalogListView::userQueryChanged);
  // Selections, not the current row: giving a list the focus must not pick a part.
  for (QTableView* view : {table_, list_}) {
    // setModel() gives a view a new selection model, so these connections must come after it and
    // would be lost by a later call. selectionChanged also fires when a selection goes away; the
    // empty id then clears the chosen part.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, view] {
      const QModelIndexList selected = view->selectionModel()->selectedRows();
      selectRow(selected.isEmpty() ? QString() : selected.first().data(PartsBrowserTableModel::kIdRole).toString());
    });
  }
  // Only a click picks a column: the header's own changes of its indicator are not the user's.
  connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
    const QHeaderView* header = table_->horizontalHeader();
    // Storing the section and order the header shows lets showTableOrder() find them equal and
    // skip a second sort. columnPicked_ makes this column win over the search's order there.
    columnSort_ = {header->sortIndicatorSection(), header->sortIndicatorOrder()};
    columnPicked_ = true;
  });
  connect(model_, &PartsBrowserViewModel::changed, this, &PartsCatalogListView::update);
  update();
}

// An empty result covers a position off the rows, in another column and on a row without an
// address, so callers need just one test.
QString PartsCatalogListView::listImageAt(const QPoint& position) const {
  const QModelIndex index = list_->indexAt(position);
  if (!index.isValid() || index.column() != PartsBrowserTableModel::imageColumn) return {};
  return index.data(PartsBrowserTableModel::kImageURLRole).toString();
}

// Handles the list's viewport only. Press, double click and release of the left button on a
// picture are all consumed, so the view never sees them and the row is not selected; the preview
// opens on release alone. Other buttons, and clicks where there is no picture, go on to the view.
bool PartsCatalogListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove: {
      const bool onImage = !listImageAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isEmpty();
      if (onImage)
        list_->viewport()->setCursor(Qt::PointingHandCursor);
      else
        list_->viewport()->unsetCursor();
      break;
    }
    case QEvent::Leave: list_->viewport()->unsetCursor(); break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || listImageAt(mouse->position().toPoint()).isEmpty()) break;
      if (event->type() == QEvent::MouseButtonRelease) openImagePreview(mouse->position().toPoint());
      return true;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void PartsCatalogListView::openImagePreview(const QPoint& position) {
  // A double click brings two releases, so an earlier preview may still be open. preview_ is a
  // QPointer and turns null by itself once the popover is destroyed.
  if (preview_) preview_->close();
  const QModelIndex index = list_->indexAt(position);
  preview_ = ImagePreviewPopover::open(list_->viewport(), list_->visualRect(index), listImageAt(position),
                                       BackgroundRemovalStrategy::vision);
}

QWidget* PartsCatalogListView::imagePreview() const { return preview_; }

void PartsCatalogListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  scheduleReload();
}

// A smart collection's rows are only narrowed in memory; an emptied search reloads at once.
void PartsCatalogListView::scheduleReload() {
  // Stopping first means a pending load cannot follow the immediate one when the text is emptied
  // during the pause. With text, the start() below begins the full pause again.
  reload_->stop();
  if (model_->isSmartCollection()) return;
  if (model_->searchText().isEmpty())
    model_->loadResults();
  else
    reload_->start();
}

// Looks the id up among the filtered rows and passes the match to the model first, then to the
// callback. An id without a match leaves `part` empty, which is how callers deselect.
void PartsCatalogListView::selectRow(const QString& id) {
  std::optional<PartsBrowserViewModel::CatalogBrowsePartResult> part;
  for (const auto& row : model_->filteredItems()) {
    if (row.id() == id) {
      part = row;
      break;
    }
  }
  model_->setSelectedPart(part);
  if (selectPart_) selectPart_(part);
}

// Takes in a selection made elsewhere: the id is remembered, handed to the tracker and highlighted
// in the list. Neither the model's selection nor the callback is touched, so nothing echoes back.
// During a load the row count is given as 0, whatever filteredItems() still holds.
void PartsCatalogListView::showSelectedPart(const std::optional<PartsBrowserViewModel::CatalogBrowsePartResult>& part) {
  listSelectionID_ = part ? part->id() : QString();
  const auto& rows = model_->filteredItems();
  selection_.shown(
      part ? std::optional(part->id()) : std::nullopt, model_->isLoading() ? 0 : int(rows.size()),
      [&rows](int row) { return rows.at(row).id(); }, model_->searchText());
  highlightListRow();
}

// Once the rows have landed: a part they no longer hold (a search, a filter) takes the selection
// with it.
void PartsCatalogListView::settleSelection() {
  // During a load the rows are not final, and a hidden browser must not drop a part chosen
  // elsewhere; with no id there is nothing to lose.
  if (model_->isLoading() || !isVisible() || listSelectionID_.isEmpty()) return;
  const std::optional<QString> chosen = listSelectionID_;
  const auto& rows = model_->filteredItems();
  const auto keyAt = [&rows](int row) { return rows.at(row).id(); };
  if (selection_.afterRowsLanded(chosen, int(rows.size()), keyAt, false, model_->searchText()) == chosen) return;
  // Cleared before selectRow(), so an update() set off by that call would stop at the guard above.
  listSelectionID_.clear();
  selectRow(QString());
}

void PartsCatalogListView::highlightListRow() {
  // Without the blocker this highlight would come back through selectionChanged into selectRow()
  // and be reported as a user's choice.
  const QSignalBlocker blocker(list_->selectionModel());
  list_->selectionModel()->clearSelection();
  if (listSelectionID_.isEmpty()) return;
  for (int row = 0; row < rows_->rowCount(); ++row) {
    const QModelIndex index = rows_->index(row, PartsBrowserTableModel::nameColumn);
    if (index.data(PartsBrowserTableModel::kIdRole).toString() != listSelectionID_) continue;
    list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The view learns of selection changes through the blocked signal, so the repaint is asked for
    // by hand.
    list_->viewport()->update();
    return;
  }
}

// Hides QWidget::update(), so in this class the name means a sync from the model, not a repaint.
// The order matters: rows are replaced first, then settleSelection() judges the remembered id
// against them, then highlightListRow() restores the highlight a reset removed.
void PartsCatalogListView::update() {
  // Writing only a differing text keeps the cursor where it is while the user types.
  if (search_->text() != model_->searchText()) search_->setText(model_->searchText());
  gridButton_->setChecked(!model_->isTableView());
  tableButton_->setChecked(model_->isTableView());
  if (model_->isLoading())
    pages_->setCurrentWidget(loading_);
  else if (model_->catalogResults().isEmpty()) {
    // Rows found for a text and none there: the search ran and matched nothing.
    if (model_->rowsText() && !model_->rowsText()->isEmpty())
      searchPanel_->setContentOrFailure(
          model_->catalogLoadFailure(), QStringLiteral("magnifyingglass"),
          localized(QStringLiteral("partsBrowser.noMatch")),
          localizedFormat(QStringLiteral("partsBrowser.noMatchForText %@"), {*model_->rowsText()}));
    else
      searchPanel_->setContentOrFailure(model_->catalogLoadFailure(), QStringLiteral("ic.brick"),
                                        localized(QStringLiteral("partsBrowser.searchTitle")),
                                        localized(QStringLiteral("partsBrowser.searchDescription")));
    pages_->setCurrentWidget(searchPanel_);
  } else
    pages_->setCurrentWidget(results_);
  rebuildChips();
  clearButton_->setVisible(model_->hasActiveFilters());
  cutNote_->setVisible(model_->isCut());
  {
    // Rows leaving a view could otherwise report a lost selection and deselect the part.
    const QSignalBlocker tableSignals(table_->selectionModel());
    const QSignalBlocker listSignals(list_->selectionModel());
    // New rows reach a hidden table only once it shows: a load is not sorted for nobody.
    auto* tableRows = static_cast<TableRows*>(sorted_);
    // A hidden table gives up its rows only when they are about to change; with equal rows it
    // keeps any sorted ones it holds, and switching back needs no new sort.
    if (!model_->isTableView() && rows_->rows() != model_->filteredItems()) tableRows->setHoldsRows(false);
    // The order is set before the new rows arrive, so they are not sorted first by the old order
    // and then again.
    showTableOrder();
    rows_->setRows(model_->filteredItems());
    if (model_->isTableView()) tableRows->setHoldsRows(true);
  }
  settleSelection();
  highlightListRow();
  if (model_->filteredItems().isEmpty())
    resultPages_->setCurrentWidget(noMatch_);
  else
    resultPages_->setCurrentWidget(model_->isTableView() ? static_cast<QWidget*>(table_) : list_);
}

// Rows a text chose show in the search's order, the meant part first, until a column is picked;
// rows for another text show their own order again.
void PartsCatalogListView::showTableOrder() {
  // A smart collection is narrowed by the typed text at once, so that text counts. Otherwise it is
  // the text the present rows were loaded for, since the typed one may be ahead of them during the
  // pause or a load.
  const QString text =
      model_->isSmartCollection() ? model_->searchText().trimmed() : model_->rowsText().value_or(QString());
  if (text != orderedText_) {
    orderedText_ = text;
    columnPicked_ = false;
  }
  // Example: a search starts in its own order; clicking the colour header gives, say, (3,
  // ascending) and keeps it for that text. The next text resets columnPicked_ and uses the
  // search's order again, and an empty text returns to (3, ascending), as columnSort_ is not reset
  // here.
  const bool searchOrder = !text.isEmpty() && !columnPicked_;
  // Column -1 makes the proxy return to the source model's order and hides the sort indicator.
  const std::pair<int, Qt::SortOrder> order = searchOrder ? std::pair(-1, Qt::AscendingOrder) : columnSort_;
  const QHeaderView* header = table_->horizontalHeader();
  if (header->sortIndicatorSection() != order.first || header->sortIndicatorOrder() != order.second)
    table_->sortByColumn(order.first, order.second);
}

void PartsCatalogListView::rebuildChips() {
  // The chips are made again only when the offer changed; otherwise only their marks change.
  PartsControls::showColorChips(colorChips_, shownColors_, model_->availableColors(), model_->selectedColors());
  colorRow_->setVisible(!model_->availableColors().isEmpty());
  PartsControls::showCategoryChips(categoryChips_, shownCategories_, model_->availableCategories(),
                                   model_->selectedCategories());
  // One colour is enough to show the colour row, but categories need two: a single category leaves
  // this row hidden.
  categoryRow_->setVisible(model_->availableCategories().size() >= 2);
}

}  // namespace pellworth
