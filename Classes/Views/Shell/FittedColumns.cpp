#include "Views/Shell/FittedColumns.h"

#include "Concurrency/ServiceThreads.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>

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

 protected:
  // Qt leaves room for the sort indicator beside every title; only the sorted column draws it.
  QSize sectionSizeFromContents(int section) const override {
    QSize size = QHeaderView::sectionSizeFromContents(section);
    if (isSortIndicatorShown() && section != sortIndicatorSection()) size.rwidth() -= sortIndicatorRoom();
    return size;
  }

 private:
  int sortIndicatorRoom() const {
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.fontMetrics = fontMetrics();
    option.text = QStringLiteral("M");
    const int without = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).width();
    option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).width() - without;
  }
};

}  // namespace

FittedColumns::FittedColumns(QTableView* table, QList<Column> columns)
    : QObject(table), table_(table), columns_(std::move(columns)) {
  setObjectName(QStringLiteral("fittedColumns"));
  auto* header = new ColumnHeader;
  table->setHorizontalHeader(header);
  table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(20);
  // Column contents are measured over the rows in view: cheap at any number of rows.
  header->setResizeContentsPrecision(0);
  applyColumnWidths(0);
  // Sections a model adds later (an empty model has none) start at their ideal width too.
  connect(header, &QHeaderView::sectionCountChanged, this, [this](int oldCount, int) { applyColumnWidths(oldCount); });
  connect(header, &QHeaderView::sectionResized, this, &FittedColumns::keepMinimumWidth);
  // The sorted column's title takes the indicator's room too.
  connect(header, &QHeaderView::sortIndicatorChanged, this, &FittedColumns::requestFit);
  // New rows bring new contents, and so do rows whose data comes later (a theme's name, the owned
  // mark, a price).
  if (QAbstractItemModel* model = table->model()) {
    connect(model, &QAbstractItemModel::modelReset, this, &FittedColumns::requestFit);
    connect(model, &QAbstractItemModel::dataChanged, this, &FittedColumns::requestFit);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FittedColumns::requestFit);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FittedColumns::requestFit);
  }
  // Rows scrolled into view may hold a wider content than those measured.
  connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &FittedColumns::requestCutCheck);
  table->installEventFilter(this);
  table->viewport()->installEventFilter(this);
}

const FittedColumns* FittedColumns::of(const QTableView* table) {
  return table->findChild<FittedColumns*>(QStringLiteral("fittedColumns"), Qt::FindDirectChildrenOnly);
}

void FittedColumns::setWidthsHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  if (!held_) requestFit();
}

void FittedColumns::applyColumnWidths(int firstSection) {
  QHeaderView* header = table_->horizontalHeader();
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

int FittedColumns::contentWidth(int section) const {
  // QTableView keeps its measure protected; the view's own is public.
  const QAbstractItemView* view = table_;
  return std::max(static_cast<const ColumnHeader*>(table_->horizontalHeader())->titleWidth(section),
                  view->sizeHintForColumn(section));
}

// A place being shown resets its rows, gets its size and shows in one turn, and each measures the
// rows in view: the columns are fitted once, after them, and at the latest before the rows are drawn.
void FittedColumns::requestFit() {
  if (fitPending_) return;
  fitPending_ = true;
  postToMainThread(this, [this] { fitPendingColumns(); });
}

// Once per turn of scrolling: rows scrolled into view that a column that does not elide would cut
// have the columns fitted again.
void FittedColumns::requestCutCheck() {
  if (cutCheckPending_) return;
  cutCheckPending_ = true;
  postToMainThread(this, [this] {
    cutCheckPending_ = false;
    if (resizedByUser_ || !table_->isVisible()) return;
    const QHeaderView* header = table_->horizontalHeader();
    for (int section = 0; section < std::min<int>(int(columns_.size()), header->count()); ++section) {
      const Column& column = columns_[section];
      if (column.fixed || column.elides || header->isSectionHidden(section)) continue;
      if (header->sectionSize(section) < contentWidth(section)) return requestFit();
    }
  });
}

void FittedColumns::fitPendingColumns() {
  if (fitPending_) fitColumns();
}

void FittedColumns::fitColumns() {
  fitPending_ = false;
  if (resizedByUser_ || !table_->isVisible() || sizingColumns_) return;
  const QScopedValueRollback sizing(sizingColumns_, true);
  QHeaderView* header = table_->horizontalHeader();
  const int count = std::min<int>(int(columns_.size()), header->count());
  const int room = table_->viewport()->width();
  QList<int> widths;
  QList<int> least;
  const bool keep = held_ && measured_.size() == count;
  if (!keep) measured_.clear();
  for (int section = 0; section < count; ++section) {
    const Column& column = columns_[section];
    int content = keep ? measured_[section] : column.fixed ? column.ideal : contentWidth(section);
    // Held, a column that does not elide may still grow: a mark or a price that arrives meanwhile
    // is never cut.
    if (keep && !column.fixed && !column.elides) content = std::max(content, contentWidth(section));
    if (keep) measured_[section] = content;
    if (!keep) measured_.append(content);
    widths.append(column.elides ? std::max(content, column.minimum) : content);
    least.append(column.elides ? column.minimum : widths.last());
  }
  noteNeededWidth(std::accumulate(widths.cbegin(), widths.cend(), 0) + table_->width() - table_->viewport()->width());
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
  // Without a name, the last column takes the room left, as a stretched last section would.
  if (first < 0) {
    for (int section = count - 1; section >= 0 && first < 0; --section) {
      if (shown[section] && !columns_[section].fixed) first = section;
    }
  }
  if (excess < 0 && first >= 0) widths[first] -= excess;
  for (int section = 0; section < count; ++section) {
    if (header->isSectionHidden(section) == shown[section]) header->setSectionHidden(section, !shown[section]);
    if (shown[section] && header->sectionSize(section) != widths[section])
      header->resizeSection(section, widths[section]);
  }
}

void FittedColumns::noteNeededWidth(int width) {
  if (width == neededWidth_) return;
  neededWidth_ = width;
  emit neededWidthChanged();
}

// Rows that changed while the table was hidden (another list form, another place) are measured
// when it shows. The viewport narrows with the table and when the vertical scroll bar appears: a
// table on screen follows its width at once, one being shown is fitted once for its size and rows.
bool FittedColumns::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_) {
    if (event->type() == QEvent::Show) requestFit();
    if (event->type() == QEvent::Hide) painted_ = false;
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) emit neededWidthChanged();
  } else if (watched == table_->viewport()) {
    if (event->type() == QEvent::Paint) {
      fitPendingColumns();
      painted_ = true;
    } else if (event->type() == QEvent::Resize) {
      // A resize from inside a fit (the width it noted moved the list's column) is fitted after
      // that fit, which measured the old room.
      if (painted_ && !sizingColumns_) {
        fitColumns();
      } else {
        requestFit();
      }
    }
  }
  return false;
}

// A column the user sizes keeps its minimum (a fixed one its width); the fitting above may make a
// column narrower than that when its content is. Once the user sizes one, the widths are theirs.
void FittedColumns::keepMinimumWidth(int section, int, int newSize) {
  if (section < 0 || section >= columns_.size() || sizingColumns_) return;
  QHeaderView* header = table_->horizontalHeader();
  if (!resizedByUser_) {
    // The table scrolls sideways from now on: the columns that gave way come back.
    resizedByUser_ = true;
    const QScopedValueRollback sizing(sizingColumns_, true);
    for (int other = 0; other < header->count(); ++other) header->showSection(other);
  }
  const Column& column = columns_[section];
  const int least = column.fixed ? column.ideal : column.minimum;
  if (newSize < least || (column.fixed && newSize != least)) header->resizeSection(section, least);
}

}  // namespace pellworth
