#include "Views/Sets/CardGridView.h"

#include "Views/Sets/CardDelegate.h"
#include "Views/Sets/CardPictures.h"

#include <QHash>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

namespace pellworth {

CardGridView::CardGridView(int selectionKeyRole, CardDelegate* delegate, QWidget* parent)
    : QListView(parent), keyRole_(selectionKeyRole), delegate_(delegate) {
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setSpacing(0);
  setSelectionMode(QAbstractItemView::NoSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  // Cards in the control background stand on the window background, margins included.
  viewport()->setBackgroundRole(QPalette::Window);
  setMouseTracking(false);
  delegate_->setParent(this);
  delegate_->setSelectionTest(
      [this](const QModelIndex& index) { return selectedKey_.isValid() && index.data(keyRole_) == selectedKey_; });
  setItemDelegate(delegate_);
  connect(delegate_->pictures(), &CardPictures::arrived, viewport(), qOverload<>(&QWidget::update));
  connect(this, &QListView::clicked, this,
          [this](const QModelIndex& index) { emit cardClicked(index.data(keyRole_)); });
  updateColumns();
}

void CardGridView::setSelectedKey(const QVariant& key) {
  if (key == selectedKey_) return;
  selectedKey_ = key;
  viewport()->update();
}

void CardGridView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  updateColumns();
}

void CardGridView::keyPressEvent(QKeyEvent* event) {
  static const QHash<int, CursorAction> moves{{Qt::Key_Left, MoveLeft},     {Qt::Key_Right, MoveRight},
                                              {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},
                                              {Qt::Key_Home, MoveHome},     {Qt::Key_End, MoveEnd},
                                              {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown}};
  const auto move = moves.constFind(event->key());
  if (move == moves.cend() || !model()) return QListView::keyPressEvent(event);
  // A move starts from the selected card, wherever it was chosen; with none (or one not shown
  // here) it reaches the first card.
  if (!selectedKey_.isValid() || currentIndex().data(keyRole_) != selectedKey_) {
    const QModelIndexList selected =
        selectedKey_.isValid()
            ? model()->match(model()->index(0, 0, rootIndex()), keyRole_, selectedKey_, 1, Qt::MatchExactly)
            : QModelIndexList();
    selectionModel()->setCurrentIndex(selected.value(0), QItemSelectionModel::NoUpdate);
  }
  event->accept();
  const QModelIndex reached = moveCursor(*move, event->modifiers());
  if (!reached.isValid()) return;
  selectionModel()->setCurrentIndex(reached, QItemSelectionModel::NoUpdate);
  scrollTo(reached);
  if (reached.data(keyRole_) != selectedKey_) emit cardClicked(reached.data(keyRole_));
}

// Each card is centred in a grid cell that holds the spacing after it. The list lays the cells
// out in the viewport's width less a vertical scroll bar (shown or not), wrapping a cell that would
// pass its last pixel; so the margins narrow the viewport to the cells plus that pixel and the
// scroll bar's room, and hold the padding that centres the row.
void CardGridView::updateColumns() {
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  const int total = contentsRect().width() - scrollBar;
  const GridMetrics metrics = adaptiveGridMetrics(total - 2 * kGridPadding - 1);
  const int needed = metrics.columns * (metrics.columnWidth + kGridPadding) + 1;
  const int left = kGridPadding + metrics.leadingInset - kGridPadding / 2;
  const int right = std::max(0, total - left - needed);
  if (metrics == metrics_ && left == leftMargin_ && right == rightMargin_) return;
  metrics_ = metrics;
  leftMargin_ = left;
  rightMargin_ = right;
  delegate_->setCardWidth(metrics.columnWidth);
  setGridSize(delegate_->cardSize(metrics.columnWidth) + QSize(kGridPadding, kGridPadding));
  setViewportMargins(left, kGridPadding, right, 0);
  doItemsLayout();
}

}  // namespace pellworth
