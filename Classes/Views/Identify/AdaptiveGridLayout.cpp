/*
 * Places items row by row in equal or content-fitted columns whose number follows from the width.
 * Measuring and placing share one routine: heightForWidth runs arrange without applying,
 * setGeometry runs it with applying, so the height promised to the parent is the height used.
 * arrange asks columnWidths for the columns and then sizes each item at its column's width.
 * Setters and changes to the item list call invalidate, so that Qt asks for sizes again.
 */
#include "Views/Identify/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>

namespace pellworth {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int horizontalSpacing, int verticalSpacing,
                                       QWidget* parent)
    : QLayout(parent),
      minimumColumnWidth_(minimumColumnWidth),
      horizontalSpacing_(horizontalSpacing),
      verticalSpacing_(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items. takeAt removes each one before it is deleted and answers null once
// the list is empty, which ends the loop.
AdaptiveGridLayout::~AdaptiveGridLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

int AdaptiveGridLayout::columnCount(int width) const {
  // n columns need n minimum widths but only n - 1 gaps, so one gap is added to the width before
  // dividing. With a minimum of 32 and a gap of 4, a width of 104 gives 108 / 36 = 3 columns, and
  // 103 gives 2. A width below the minimum still gets one column.
  return std::max(1, (width + horizontalSpacing_) / (minimumColumnWidth_ + horizontalSpacing_));
}

void AdaptiveGridLayout::setMaximumColumnWidth(int width) {
  maximumColumnWidth_ = width;
  invalidate();
}

void AdaptiveGridLayout::setColumnsFitContent(bool fit) {
  columnsFitContent_ = fit;
  invalidate();
}

int AdaptiveGridLayout::columnWidth(int width) const {
  const int columns = columnCount(width);
  const int shared = std::max(1, (width - (columns - 1) * horizontalSpacing_) / columns);
  return maximumColumnWidth_ > 0 ? std::min(shared, maximumColumnWidth_) : shared;
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) {
  items_.append(item);
  invalidate();
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
  // Qt walks a layout until it gets null, so an index past the end is a normal call here, while
  // QList::takeAt needs a valid one.
  if (index < 0 || index >= items_.size()) return nullptr;
  QLayoutItem* item = items_.takeAt(index);
  invalidate();
  return item;
}

int AdaptiveGridLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  // Margins come off the width before arranging and go back onto the height after it, as arrange
  // knows nothing of them. The rectangle's height can be 0 because arrange never reads it.
  return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

// The height comes from heightForWidth at the real width; measured at the narrowest width it
// would hold a scrolling page at the height of a one-column grid, blank below the content.
QSize AdaptiveGridLayout::minimumSize() const {
  const QMargins margins = contentsMargins();
  int row = 0;
  for (QLayoutItem* item : items_) {
    if (!item->isEmpty()) row = std::max(row, item->minimumSize().height());
  }
  return {minimumColumnWidth_ + margins.left() + margins.right(), row + margins.top() + margins.bottom()};
}

QSize AdaptiveGridLayout::sizeHint() const {
  const QMargins margins = contentsMargins();
  return {minimumColumnWidth_ + margins.left() + margins.right(), heightForWidth(minimumColumnWidth_)};
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect.marginsRemoved(contentsMargins()), true);
}

QList<int> AdaptiveGridLayout::columnWidths(const QList<QLayoutItem*>& items, int width) const {
  if (!columnsFitContent_) return QList<int>(columnCount(width), columnWidth(width));
  // Tries the most columns first and drops one until the contents fit. With a minimum of 32, a gap
  // of 4, a width of 104 and hints of 50, 20 and 20, three columns need 50 + 32 + 32 + 8 = 122;
  // two need 50 + 32 + 4 = 86, and the 18 left makes them 59 and 41 wide. One column is accepted
  // even when too wide, which ends the loop.
  for (int columns = columnCount(width);; --columns) {
    QList<int> widths(columns, minimumColumnWidth_);
    for (qsizetype i = 0; i < items.size(); ++i)
      widths[i % columns] = std::max(widths[i % columns], items[i]->sizeHint().width());
    int left = width - (columns - 1) * horizontalSpacing_;
    for (int column : widths) left -= column;
    if (left < 0 && columns > 1) continue;
    for (int& column : widths) {
      column += std::max(left, 0) / columns;
      if (maximumColumnWidth_ > 0) column = std::min(column, maximumColumnWidth_);
    }
    // One column holds no more than the width.
    if (columns == 1) widths[0] = std::min(widths[0], std::max(1, width));
    return widths;
  }
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
  QList<QLayoutItem*> shown;
  for (QLayoutItem* item : items_) {
    // A hidden widget's item counts as empty: it gets no cell, and the items after it move up.
    if (!item->isEmpty()) shown.append(item);
  }
  if (shown.isEmpty()) return 0;
  const QList<int> widths = columnWidths(shown, rect.width());
  const auto columns = widths.size();
  // Height is asked for at the width the item will really get, since wrapped text grows taller as
  // it narrows. Both the measuring and the placing below must use this same size.
  auto sizeIn = [](QLayoutItem* item, int cellWidth) {
    const bool fills = item->expandingDirections() & Qt::Horizontal;
    const int width = fills ? cellWidth : std::min(cellWidth, item->sizeHint().width());
    return QSize(width, item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height());
  };
  int y = rect.y();
  for (qsizetype first = 0; first < shown.size(); first += columns) {
    const qsizetype end = std::min(shown.size(), first + columns);
    int rowHeight = 0;
    // The row's height has to be known before anything is placed, because items that fill their
    // cell are stretched to it; the others keep their own height at the top of the row.
    for (qsizetype i = first; i < end; ++i) rowHeight = std::max(rowHeight, sizeIn(shown[i], widths[i - first]).height());
    int x = rect.x();
    for (qsizetype i = first; apply && i < end; ++i) {
      const int cellWidth = widths[i - first];
      const QSize size = sizeIn(shown[i], cellWidth);
      const bool fills = shown[i]->expandingDirections() & Qt::Horizontal;
      shown[i]->setGeometry(QRect(QPoint(x + (cellWidth - size.width()) / 2, y), fills ? QSize(size.width(), rowHeight) : size));
      x += cellWidth + horizontalSpacing_;
    }
    y += rowHeight + verticalSpacing_;
  }
  // Every row adds a gap below itself, so the last one is taken off: two rows of 20 with a gap of
  // 4 end at 48 and answer 44.
  return y - verticalSpacing_ - rect.y();
}

}  // namespace pellworth
