/*
 * Shows one picture in a popup and keeps it beside the anchor's area. open builds the popover,
 * sizes it and places it before it is shown; resizeEvent calls placeBeside again whenever the size
 * changes.
 */
#include "ImagePreviewPopover.h"

#include "BrickImage.h"

#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace pellworth {

namespace {

constexpr int kGap = 4;

}  // namespace

ImagePreviewPopover* ImagePreviewPopover::open(QWidget* anchor, const QRect& area, const QString& url,
                                               std::optional<BackgroundRemovalStrategy> backgroundRemoval,
                                               ImageCacheService* service) {
  auto* popover = new ImagePreviewPopover(anchor, url, backgroundRemoval, service);
  popover->anchor_ = anchor;
  popover->area_ = area;
  // Sized first, because placeBeside reckons with the popover's width and height.
  popover->adjustSize();
  popover->placeBeside();
  popover->show();
  return popover;
}

ImagePreviewPopover::ImagePreviewPopover(QWidget* anchor, const QString& url,
                                         std::optional<BackgroundRemovalStrategy> backgroundRemoval,
                                         ImageCacheService* service)
    : QFrame(anchor, Qt::Popup) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new BrickImage(url, BrickImage::DisplaySize::preview(), {}, backgroundRemoval, this, service));
}

void ImagePreviewPopover::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  placeBeside();
}

void ImagePreviewPopover::placeBeside() {
  QWidget* anchor = anchor_.data();
  // The anchor is null until open has set it, so a resize before that moves nothing.
  if (!anchor) return;
  const QRect global(anchor->mapToGlobal(area_.topLeft()), area_.size());
  // An area spanning 1800 to 1839 puts the popover at 1843. If it is 300 wide and the screen ends
  // at 1919, it does not fit there and goes to 1800 - 4 - 300 = 1496.
  QPoint origin(global.right() + kGap, global.center().y() - height() / 2);
  const QScreen* screen = anchor->screen();
  if (!screen) return move(origin);
  const QRect available = screen->availableGeometry();
  // Where the trailing side has no room, the leading side is next best.
  if (origin.x() + width() > available.right() && global.left() - kGap - width() >= available.left())
    origin.setX(global.left() - kGap - width());
  // With room on neither side it covers the picture rather than leave the screen.
  origin.setX(std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() + 1 - width())));
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow; a popover taller than the screen then starts at its top.
  origin.setY(std::clamp(origin.y(), available.top(), std::max(available.top(), available.bottom() + 1 - height())));
  move(origin);
}

}  // namespace pellworth
