#include "Views/Sets/CardGridView.h"

#include "GridKeys.h"
#include "Views/Sets/CardDelegate.h"
#include "Views/Sets/CardPictures.h"

#include <QKeyEvent>
#include <QPainter>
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

// The keys walk the grid as every grid's do (GridKeys), from the selected card, wherever it was
// chosen; with none (or one not shown here) an arrow reaches the first card. The selection model's
// current card follows, and Page Up and Page Down stay the list's own.
void CardGridView::keyPressEvent(QKeyEvent* event) {
  if (!model()) return QListView::keyPressEvent(event);
  const int from = selectedRow();
  const bool page = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
  QModelIndex reached;
  if (page) {
    selectionModel()->setCurrentIndex(from < 0 ? QModelIndex() : model()->index(from, 0, rootIndex()),
                                      QItemSelectionModel::NoUpdate);
    reached = moveCursor(event->key() == Qt::Key_PageUp ? MovePageUp : MovePageDown, event->modifiers());
  } else {
    const GridKeys::KeyAction action =
        GridKeys::forKey(*event, std::max(from, 0), model()->rowCount(rootIndex()),
                         [this](int row) { return visualRect(model()->index(row, 0, rootIndex())); });
    switch (action.kind) {
      case GridKeys::KeyAction::Kind::notOurs: return QListView::keyPressEvent(event);
      case GridKeys::KeyAction::Kind::taken: break;
      case GridKeys::KeyAction::Kind::moveTo: {
        const bool end = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
        reached = model()->index(from < 0 && !end ? 0 : action.cell, 0, rootIndex());
        break;
      }
      case GridKeys::KeyAction::Kind::activate: {
        const QModelIndex card = model()->index(action.cell, 0, rootIndex());
        selectionModel()->setCurrentIndex(card, QItemSelectionModel::NoUpdate);
        if (card.data(keyRole_) != selectedKey_) emit cardClicked(card.data(keyRole_));
        emit activated(card);
        break;
      }
    }
  }
  event->accept();
  if (!reached.isValid()) return;
  selectionModel()->setCurrentIndex(reached, QItemSelectionModel::NoUpdate);
  scrollTo(reached);
  if (reached.data(keyRole_) != selectedKey_) emit cardClicked(reached.data(keyRole_));
}

int CardGridView::selectedRow() const {
  if (!model() || !selectedKey_.isValid()) return -1;
  const QModelIndexList selected =
      model()->match(model()->index(0, 0, rootIndex()), keyRole_, selectedKey_, 1, Qt::MatchExactly);
  return selected.isEmpty() ? -1 : selected.first().row();
}

// The ring stands in the room between cards, so a selected card keeps its own border inside it.
void CardGridView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (!hasFocus() || !model() || model()->rowCount(rootIndex()) == 0) return;
  const QRect card = visualRect(model()->index(std::max(selectedRow(), 0), 0, rootIndex()));
  if (!card.intersects(event->rect())) return;
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.setBrush(Qt::NoBrush);
  constexpr int kRingGap = 4;
  constexpr qreal kRadius = SetCardGeometry::kCornerRadius + kRingGap;
  painter.drawRoundedRect(QRectF(card).adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap), kRadius, kRadius);
}

void CardGridView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  viewport()->update();
}

void CardGridView::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  viewport()->update();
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
