#include "Views/Shell/ReflowGrid.h"

#include "Views/Shell/StackingRow.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace pellworth {

ReflowGrid::ReflowGrid(int maxColumns, int spacing, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)), maxColumns_(std::max(maxColumns, 1)), columns_(maxColumns_) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(spacing);
  // Its least width is its widest widget's, wherever it stands: the grid's minimum for the columns
  // it has now must not hold it wider.
  grid_->setSizeConstraint(QLayout::SetNoConstraint);
}

// Only the new widget is placed: laying every cell out again costs a re-add (and a re-polish)
// of each one for each widget added.
void ReflowGrid::addWidget(QWidget* widget) {
  const qsizetype index = cells_.size();
  cells_.append(widget);
  if (index == 0) {
    place(columns_);  // the column stretches too
    return;
  }
  grid_->addWidget(widget, int(index / columns_), int(index % columns_));
  updateGeometry();
}

int ReflowGrid::cellWidth() const {
  int width = 0;
  for (const QWidget* cell : cells_) width = std::max(width, leastWidth(cell));
  return width;
}

QSize ReflowGrid::minimumSizeHint() const { return {cellWidth(), grid_->minimumSize().height()}; }

void ReflowGrid::place(int columns) {
  columns_ = columns;
  for (QWidget* cell : cells_) grid_->removeWidget(cell);
  for (qsizetype index = 0; index < cells_.size(); ++index)
    grid_->addWidget(cells_[index], int(index / columns), int(index % columns));
  for (int column = 0; column < maxColumns_; ++column) grid_->setColumnStretch(column, column < columns ? 1 : 0);
  updateGeometry();
}

void ReflowGrid::resizeEvent(QResizeEvent* event) {
  const int spacing = grid_->horizontalSpacing();
  const int fits = (event->size().width() + spacing) / std::max(cellWidth() + spacing, 1);
  const int columns = std::clamp(fits, 1, std::min<int>(maxColumns_, std::max<int>(int(cells_.size()), 1)));
  if (columns != columns_) place(columns);
  QWidget::resizeEvent(event);
}

}  // namespace pellworth
