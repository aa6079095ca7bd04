#include "DrawnCardsWidget.h"

#include "ImageLoader.h"
#include "Images/ImageCacheService.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace pellworth {

DrawnCardsWidget::DrawnCardsWidget(QWidget* parent, ImageCacheService* images)
    : QWidget(parent), images_(images ? images : &ImageCacheService::shared()) {
  spinnerTimer_.setInterval(83);
  connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
    spinnerPhase_ = (spinnerPhase_ + 1) % 12;
    for (std::size_t i = 0; i < loaders_.size(); ++i) {
      if (loaders_[i] && loaders_[i]->isLoading()) update(pictureRect(int(i)));
    }
  });
}

DrawnCardsWidget::~DrawnCardsWidget() = default;

int DrawnCardsWidget::picturesAsked() const {
  return int(std::count_if(loaders_.cbegin(), loaders_.cend(), [](const auto& loader) { return bool(loader); }));
}

void DrawnCardsWidget::resetCards(int focused) {
  loaders_.clear();
  loaders_.resize(std::size_t(std::max(0, cardCount())));
  pressed_ = -1;
  setFocusedCard(focused);
  updateSpinner();
}

ImageLoader& DrawnCardsWidget::loaderFor(int index) {
  std::unique_ptr<ImageLoader>& loader = loaders_[std::size_t(index)];
  if (loader) return *loader;
  loader = std::make_unique<ImageLoader>();
  const PictureSource source = pictureSource(index);
  if (source.url) {
    const QString url = *source.url;
    loader->setImage(images_->cachedBackgroundRemovedImage(url, source.backgroundRemoval));
    if (loader->image().isNull()) {
      loader->start(*images_, [service = images_, url, strategy = source.backgroundRemoval] {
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

void DrawnCardsWidget::updateSpinner() {
  const bool loading = isVisible() && std::any_of(loaders_.cbegin(), loaders_.cend(),
                                                  [](const auto& loader) { return loader && loader->isLoading(); });
  if (loading && !spinnerTimer_.isActive()) spinnerTimer_.start();
  if (!loading) spinnerTimer_.stop();
}

void DrawnCardsWidget::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
  if (pressed_ < 0) QWidget::mousePressEvent(event);
}

void DrawnCardsWidget::mouseReleaseEvent(QMouseEvent* event) {
  const int index = std::exchange(pressed_, -1);
  if (index >= 0 && event->button() == Qt::LeftButton && indexAt(event->position().toPoint()) == index) {
    activate(index);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void DrawnCardsWidget::keyPressEvent(QKeyEvent* event) {
  if (focused_ < 0 || focused_ >= cardCount()) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: activate(focused_); return;
    case Qt::Key_Left: setFocusedCard(std::max(0, focused_ - 1)); return;
    case Qt::Key_Right: setFocusedCard(std::min(cardCount() - 1, focused_ + 1)); return;
    default: QWidget::keyPressEvent(event);
  }
}

void DrawnCardsWidget::setFocusedCard(int index) {
  update(cardRect(focused_));
  focused_ = index;
  update(cardRect(focused_));
  focusedCardChanged();
}

void DrawnCardsWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (cardCount() == 0) return;
  setFocusedCard(event->reason() == Qt::BacktabFocusReason ? cardCount() - 1 : std::max(0, focused_));
}

void DrawnCardsWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  setFocusedCard(-1);
}

// Tab goes from card to card before it leaves the widget.
bool DrawnCardsWidget::focusNextPrevChild(bool next) {
  const int target = focused_ + (next ? 1 : -1);
  if (hasFocus() && focused_ >= 0 && target >= 0 && target < cardCount()) {
    setFocusedCard(target);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

// Loads under way stop; their cards ask again when they are drawn next.
void DrawnCardsWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  for (std::unique_ptr<ImageLoader>& loader : loaders_) {
    if (loader && loader->isLoading()) loader.reset();
  }
  updateSpinner();
}

}  // namespace pellworth
