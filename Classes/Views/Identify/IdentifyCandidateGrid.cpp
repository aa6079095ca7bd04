#include "Views/Identify/IdentifyCandidateGrid.h"

#include "ImageLoader.h"
#include "Images/ImageCacheService.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace pellworth {

using Card = IdentifyCandidateCard;

IdentifyCandidateGrid::IdentifyCandidateGrid(QWidget* parent, ImageCacheService* images)
    : QWidget(parent), images_(images ? images : &ImageCacheService::shared()) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  spinnerTimer_.setInterval(83);
  connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
    spinnerPhase_ = (spinnerPhase_ + 1) % 12;
    for (std::size_t i = 0; i < loaders_.size(); ++i) {
      if (loaders_[i] && loaders_[i]->isLoading()) update(cardRect(int(i)));
    }
  });
}

IdentifyCandidateGrid::~IdentifyCandidateGrid() = default;

void IdentifyCandidateGrid::setCards(const QList<Card::Content>& cards) {
  if (cards == cards_) return;
  cards_ = cards;
  loaders_.clear();
  loaders_.resize(std::size_t(cards_.size()));
  pressed_ = -1;
  setFocusedCard(hasFocus() && !cards_.isEmpty() ? 0 : -1);
  updateSpinner();
  updateGeometry();
  update();
}

int IdentifyCandidateGrid::columnCount() const {
  return std::max(1, (width() + kSpacing) / (Card::kMinimumWidth + kSpacing));
}

int IdentifyCandidateGrid::columnWidth() const {
  const int columns = columnCount();
  return std::max(1, (width() - (columns - 1) * kSpacing) / columns);
}

QRect IdentifyCandidateGrid::cardRect(int index) const {
  if (index < 0 || index >= cards_.size()) return {};
  const int columns = columnCount();
  const int width = columnWidth();
  const int height = Card::height();
  return {(index % columns) * (width + kSpacing), (index / columns) * (height + kSpacing), width, height};
}

int IdentifyCandidateGrid::indexAt(const QPoint& point) const {
  if (point.x() < 0 || point.y() < 0) return -1;
  const int columns = columnCount();
  const int column = point.x() / (columnWidth() + kSpacing);
  const int index = (point.y() / (Card::height() + kSpacing)) * columns + column;
  return column < columns && index < cards_.size() && cardRect(index).contains(point) ? index : -1;
}

int IdentifyCandidateGrid::picturesAsked() const {
  return int(std::count_if(loaders_.cbegin(), loaders_.cend(), [](const auto& loader) { return bool(loader); }));
}

int IdentifyCandidateGrid::heightForWidth(int width) const {
  if (cards_.isEmpty()) return 0;
  const int columns = std::max(1, (width + kSpacing) / (Card::kMinimumWidth + kSpacing));
  const int rows = int((cards_.size() + columns - 1) / columns);
  return rows * Card::height() + (rows - 1) * kSpacing;
}

QSize IdentifyCandidateGrid::sizeHint() const { return {Card::kMinimumWidth, heightForWidth(Card::kMinimumWidth)}; }

// The height comes from heightForWidth at the real width; at the narrowest width it would hold
// a scrolling page at the height of a one-column grid.
QSize IdentifyCandidateGrid::minimumSizeHint() const {
  return {Card::kMinimumWidth, cards_.isEmpty() ? 0 : Card::height()};
}

ImageLoader& IdentifyCandidateGrid::loaderFor(int index) {
  std::unique_ptr<ImageLoader>& loader = loaders_[std::size_t(index)];
  if (loader) return *loader;
  loader = std::make_unique<ImageLoader>();
  const Card::Content& card = cards_[index];
  if (card.imageURL) {
    const QString url = *card.imageURL;
    loader->setImage(images_->cachedBackgroundRemovedImage(url, card.backgroundRemoval));
    if (loader->image().isNull()) {
      loader->start(*images_, [service = images_, url, strategy = card.backgroundRemoval] {
        return service->backgroundRemovedImage(url, strategy);
      });
    }
  }
  connect(loader.get(), &ImageLoader::changed, this, [this, index] {
    update(cardRect(index));
    updateSpinner();
  });
  return *loader;
}

void IdentifyCandidateGrid::updateSpinner() {
  const bool loading = isVisible() && std::any_of(loaders_.cbegin(), loaders_.cend(),
                                                  [](const auto& loader) { return loader && loader->isLoading(); });
  if (loading && !spinnerTimer_.isActive()) spinnerTimer_.start();
  if (!loading) spinnerTimer_.stop();
}

void IdentifyCandidateGrid::paintEvent(QPaintEvent* event) {
  if (cards_.isEmpty()) return;
  QPainter painter(this);
  const int columns = columnCount();
  const int rowStep = Card::height() + kSpacing;
  const int firstRow = std::max(0, event->rect().top() / rowStep);
  const int lastRow = event->rect().bottom() / rowStep;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int index = row * columns + column;
      if (index >= cards_.size()) break;
      const QRect card = cardRect(index);
      if (!event->region().intersects(card)) continue;
      const ImageLoader& loader = loaderFor(index);
      const Card::Picture picture{loader.image(), loader.isLoading(), spinnerPhase_};
      Card::paint(painter, card, cards_[index], picture, hasFocus() && index == focused_);
    }
  }
  updateSpinner();
}

bool IdentifyCandidateGrid::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = indexAt(help->pos());
    if (index < 0) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), cards_[index].name, this, cardRect(index));
    }
    return true;
  }
  return QWidget::event(event);
}

void IdentifyCandidateGrid::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
  if (pressed_ < 0) QWidget::mousePressEvent(event);
}

void IdentifyCandidateGrid::mouseReleaseEvent(QMouseEvent* event) {
  const int index = std::exchange(pressed_, -1);
  if (index >= 0 && event->button() == Qt::LeftButton && indexAt(event->position().toPoint()) == index) {
    emit cardPicked(index);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void IdentifyCandidateGrid::keyPressEvent(QKeyEvent* event) {
  if (focused_ < 0 || focused_ >= cards_.size()) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: emit cardPicked(focused_); return;
    case Qt::Key_Left: setFocusedCard(std::max(0, focused_ - 1)); return;
    case Qt::Key_Right: setFocusedCard(std::min(int(cards_.size()) - 1, focused_ + 1)); return;
    default: QWidget::keyPressEvent(event);
  }
}

void IdentifyCandidateGrid::setFocusedCard(int index) {
  update(cardRect(focused_));
  focused_ = index;
  update(cardRect(focused_));
  // The cards are not widgets of their own: a screen reader hears the card that has the focus
  // as the grid's name.
  const bool onCard = focused_ >= 0 && focused_ < cards_.size();
  setAccessibleName(onCard ? cards_[focused_].name : QString());
  setAccessibleDescription(onCard ? cards_[focused_].caption : QString());
}

void IdentifyCandidateGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (cards_.isEmpty()) return;
  setFocusedCard(event->reason() == Qt::BacktabFocusReason ? int(cards_.size()) - 1 : std::max(0, focused_));
}

void IdentifyCandidateGrid::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  setFocusedCard(-1);
}

// Tab goes from card to card before it leaves the grid.
bool IdentifyCandidateGrid::focusNextPrevChild(bool next) {
  const int target = focused_ + (next ? 1 : -1);
  if (hasFocus() && focused_ >= 0 && target >= 0 && target < cards_.size()) {
    setFocusedCard(target);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

// Loads under way stop; their cards ask again when they are drawn next.
void IdentifyCandidateGrid::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  for (std::unique_ptr<ImageLoader>& loader : loaders_) {
    if (loader && loader->isLoading()) loader.reset();
  }
  updateSpinner();
}

}  // namespace pellworth
