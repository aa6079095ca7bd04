#include "Views/Sets/SetListTable.h"

#include "PlatformAdjustments.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>

#include <algorithm>
#include <numeric>

namespace pellworth {

namespace {

// Measures a hidden column's title too, so that deciding which columns fit hides and shows none.
class ColumnHeader : public QHeaderView {
 public:
  ColumnHeader() : QHeaderView(Qt::Horizontal) {}
  int titleWidth(int section) const {
    return std::clamp(sectionSizeFromContents(section).width(), minimumSectionSize(), maximumSectionSize());
  }
};

}  // namespace

SetListTable::SetListTable(QAbstractItemModel* model, QList<Column> columns, int selectionKeyRole, QWidget* parent)
    : QTableView(parent), columns_(std::move(columns)), keyRole_(selectionKeyRole) {
  setHorizontalHeader(new ColumnHeader);
  setModel(model);
  applyPlatformBorderedListStyle(this);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setSortingEnabled(false);  // the list model sorts; the header only shows its sort
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(36);

  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(20);
  // Column contents are measured over the rows in view: cheap at any number of rows.
  header->setResizeContentsPrecision(0);
  applyColumnWidths(0);
  // Sections a model adds later (an empty model has none) start at their ideal width too.
  connect(header, &QHeaderView::sectionCountChanged, this, [this](int oldCount, int) { applyColumnWidths(oldCount); });
  connect(header, &QHeaderView::sectionClicked, this, &SetListTable::headerClicked);
  connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { showSortIndicator(); });
  connect(header, &QHeaderView::sectionResized, this, &SetListTable::keepMinimumWidth);
  // New rows bring new contents, and so do rows whose data comes later (a theme's name, the owned
  // mark, a price).
  connect(model, &QAbstractItemModel::modelReset, this, &SetListTable::requestFit);
  connect(model, &QAbstractItemModel::dataChanged, this, &SetListTable::requestFit);
  connect(model, &QAbstractItemModel::layoutChanged, this, &SetListTable::requestFit);
  connect(model, &QAbstractItemModel::rowsInserted, this, &SetListTable::requestFit);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!applyingSelection_) emit selectedKeyChanged(selectedKey());
  });
  showSortIndicator();
}

void SetListTable::applyColumnWidths(int firstSection) {
  QHeaderView* header = horizontalHeader();
  {
    const QScopedValueRollback sizing(sizingColumns_, true);
    for (int section = firstSection; section < std::min<int>(int(columns_.size()), header->count()); ++section) {
      const Column& column = columns_[section];
      header->resizeSection(section, column.ideal);
      if (column.fixed) header->setSectionResizeMode(section, QHeaderView::Fixed);
    }
  }
  requestFit();
}

int SetListTable::contentWidth(int section) const {
  return std::max(static_cast<const ColumnHeader*>(horizontalHeader())->titleWidth(section),
                  sizeHintForColumn(section));
}

// A place being shown resets its rows, gets its size and shows in one turn, and each measures the
// rows in view: the columns are fitted once, after them, and at the latest before the rows are drawn.
void SetListTable::requestFit() {
  if (fitPending_) return;
  fitPending_ = true;
  QMetaObject::invokeMethod(this, &SetListTable::fitPendingColumns, Qt::QueuedConnection);
}

void SetListTable::fitPendingColumns() {
  if (fitPending_) fitColumns();
}

// Until the user sizes a column, each column is as wide as its content (a fixed one keeps its
// width), and where the table has not the room the columns of long names give way toward their
// minimums (the one with the most to give first); where even that is not enough, the columns that
// give way are hidden, the last first. What room is left goes to the first name.
void SetListTable::fitColumns() {
  fitPending_ = false;
  if (resizedByUser_ || !isVisible() || sizingColumns_) return;
  const QScopedValueRollback sizing(sizingColumns_, true);
  QHeaderView* header = horizontalHeader();
  const int count = std::min<int>(int(columns_.size()), header->count());
  const int room = viewport()->width();
  QList<int> widths;
  QList<int> least;
  for (int section = 0; section < count; ++section) {
    const Column& column = columns_[section];
    const int content = column.fixed ? column.ideal : contentWidth(section);
    widths.append(column.elides ? std::max(content, column.minimum) : content);
    least.append(column.elides ? column.minimum : widths.last());
  }
  QList<bool> shown(count, true);
  int needed = std::accumulate(least.cbegin(), least.cend(), 0);
  for (int section = count - 1; section >= 0 && needed > room; --section) {
    if (!columns_[section].givesWay) continue;
    shown[section] = false;
    needed -= least[section];
  }
  int excess = -room;
  int first = -1;
  for (int section = 0; section < count; ++section) {
    if (!shown[section]) continue;
    excess += widths[section];
    if (columns_[section].elides && first < 0) first = section;
  }
  while (excess > 0) {
    int giving = -1;
    int slack = 0;
    for (int section = 0; section < count; ++section) {
      if (shown[section] && widths[section] - least[section] > slack) {
        slack = widths[section] - least[section];
        giving = section;
      }
    }
    if (giving < 0) break;
    const int taken = std::min(excess, slack);
    widths[giving] -= taken;
    excess -= taken;
  }
  if (excess < 0 && first >= 0) widths[first] -= excess;
  for (int section = 0; section < count; ++section) {
    if (header->isSectionHidden(section) == shown[section]) header->setSectionHidden(section, !shown[section]);
    if (shown[section] && header->sectionSize(section) != widths[section])
      header->resizeSection(section, widths[section]);
  }
}

// Rows that changed while the table was hidden (another list form, another place) are measured
// when it shows.
void SetListTable::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  requestFit();
}

void SetListTable::hideEvent(QHideEvent* event) {
  QTableView::hideEvent(event);
  painted_ = false;
}

// The viewport narrows with the table and when the vertical scroll bar appears. A table on screen
// follows its width at once, before its scroll bars are placed for the old widths; one being shown
// is fitted once for its size and its rows.
bool SetListTable::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) {
    fitPendingColumns();
    painted_ = true;
  }
  const bool handled = QTableView::viewportEvent(event);
  if (event->type() == QEvent::Resize) {
    if (painted_) {
      fitColumns();
    } else {
      requestFit();
    }
  }
  return handled;
}

void SetListTable::setSortIndicator(const SortIndicator& indicator) {
  indicator_ = indicator;
  showSortIndicator();
}

void SetListTable::showSortIndicator() {
  QHeaderView* header = horizontalHeader();
  const int section = indicator_ ? indicator_->first : -1;
  const Qt::SortOrder order = indicator_ ? indicator_->second : Qt::AscendingOrder;
  header->setSortIndicatorShown(indicator_.has_value());
  if (header->sortIndicatorSection() != section || header->sortIndicatorOrder() != order)
    header->setSortIndicator(section, order);
}

void SetListTable::headerClicked(int section) {
  // The header may have moved its indicator on the click; it shows the model's sort only.
  showSortIndicator();
  if (section >= 0 && section < columns_.size() && columns_[section].sortable) emit sortableHeaderClicked(section);
}

// A column the user sizes keeps its minimum (a fixed one its width); the fitting above may make a
// column narrower than that when its content is. Once the user sizes one, the widths are theirs.
void SetListTable::keepMinimumWidth(int section, int, int newSize) {
  if (section < 0 || section >= columns_.size() || sizingColumns_) return;
  if (!resizedByUser_) {
    // The table scrolls sideways from now on: the columns that gave way come back.
    resizedByUser_ = true;
    const QScopedValueRollback sizing(sizingColumns_, true);
    for (int other = 0; other < horizontalHeader()->count(); ++other) horizontalHeader()->showSection(other);
  }
  const Column& column = columns_[section];
  const int least = column.fixed ? column.ideal : column.minimum;
  if (newSize < least || (column.fixed && newSize != least)) horizontalHeader()->resizeSection(section, least);
}

void SetListTable::setSelectedKey(const QVariant& key) {
  applyingSelection_ = true;
  int found = -1;
  if (key.isValid()) {
    for (int row = 0; row < model()->rowCount(); ++row) {
      if (model()->index(row, 0).data(keyRole_) == key) {
        found = row;
        break;
      }
    }
  }
  if (found < 0) {
    selectionModel()->clearSelection();
  } else {
    const QModelIndex index = model()->index(found, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
  }
  applyingSelection_ = false;
}

QVariant SetListTable::selectedKey() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? QVariant() : rows.first().data(keyRole_);
}

}  // namespace pellworth
