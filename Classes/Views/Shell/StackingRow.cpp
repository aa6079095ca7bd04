#include "Views/Shell/StackingRow.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include <algorithm>

namespace pellworth {

int leastWidth(const QWidget* widget) {
  return widget->minimumWidth() > 0 ? widget->minimumWidth() : widget->minimumSizeHint().width();
}

StackingRow::StackingRow(QWidget* parent) : QWidget(parent), box_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
  box_->setContentsMargins(0, 0, 0, 0);
  // Its least width is its widest widget's, wherever it stands: the row's minimum side by side must
  // not hold it wider.
  box_->setSizeConstraint(QLayout::SetNoConstraint);
}

void StackingRow::addWidget(QWidget* widget, int stretch) { box_->addWidget(widget, stretch); }

void StackingRow::addStretch(int stretch) { box_->addStretch(stretch); }

void StackingRow::setSpacing(int spacing) { box_->setSpacing(spacing); }

bool StackingRow::isStacked() const { return box_->direction() == QBoxLayout::TopToBottom; }

int StackingRow::rowWidth() const {
  int width = 0;
  int shown = 0;
  for (int index = 0; index < box_->count(); ++index) {
    const QWidget* widget = box_->itemAt(index)->widget();
    if (widget == nullptr || widget->isHidden()) continue;
    // A text that wraps could be squeezed to a word a line: side by side, each keeps its own width.
    width += std::max(leastWidth(widget), widget->sizeHint().width());
    ++shown;
  }
  return width + box_->spacing() * std::max(shown - 1, 0);
}

QSize StackingRow::minimumSizeHint() const {
  int width = 0;
  for (int index = 0; index < box_->count(); ++index) {
    if (const QWidget* widget = box_->itemAt(index)->widget(); widget && !widget->isHidden())
      width = std::max(width, leastWidth(widget));
  }
  return {width, box_->minimumSize().height()};
}

void StackingRow::setPrefersOneLine(bool prefers) {
  prefersOneLine_ = prefers;
  updateGeometry();
}

QSize StackingRow::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  if (prefersOneLine_) hint.setWidth(std::max(hint.width(), rowWidth()));
  return hint;
}

void StackingRow::fit(int width) {
  const QBoxLayout::Direction fits = width >= rowWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (fits == box_->direction()) return;
  box_->setDirection(fits);
  updateGeometry();
}

// A widget shown or hidden changes the width the row needs.
bool StackingRow::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) fit(width());
  return QWidget::event(event);
}

void StackingRow::resizeEvent(QResizeEvent* event) {
  fit(event->size().width());
  QWidget::resizeEvent(event);
}

}  // namespace pellworth
