#include "Views/Parts/ChipScroller.h"

#include "FilterChipStrip.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace pellworth {

ChipScroller::ChipScroller(FilterChipStrip* strip, int height, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setWidget(strip);
  // The scroll area fills what it holds; the strip shows what the scroll area shows behind it.
  strip->setAutoFillBackground(false);
  setFixedHeight(height);
  connect(strip, &FilterChipStrip::focusMoved, this, [this](const QRect& chip) {
    ensureVisible(chip.center().x(), chip.center().y(),
                  chip.width() / 2 + FilterChipStrip::kSpacing + FilterChipStrip::kFadeWidth, 0);
  });
}

// The row scrolls only sideways: a horizontal scroll bar takes the ordinary wheel's turns too, and
// leaves the turns it cannot use (at the row's end) to the page around.
void ChipScroller::wheelEvent(QWheelEvent* event) { QCoreApplication::sendEvent(horizontalScrollBar(), event); }

// A wider or narrower view shows more or less of the row: its fading sides move.
void ChipScroller::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (QWidget* strip = widget()) strip->update();
}

}  // namespace pellworth
