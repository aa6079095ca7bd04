#include "Views/Parts/ChipScroller.h"

#include "FilterChipStrip.h"
#include "SidewaysWheel.h"

#include <QScrollBar>

namespace pellworth {

ChipScroller::ChipScroller(FilterChipStrip* strip, int height, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // The strip is the row's one Tab stop: the area as a stop of its own took the first Tab with no
  // ring in sight, and the next set the strip at its middle.
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setWidget(strip);
  // The scroll area fills what it holds; the strip shows what the scroll area shows behind it.
  strip->setAutoFillBackground(false);
  setFixedHeight(height);
  SidewaysWheel::install(this);
  connect(strip, &FilterChipStrip::focusMoved, this, [this](const QRect& chip) {
    ensureVisible(chip.center().x(), chip.center().y(),
                  chip.width() / 2 + FilterChipStrip::kSpacing + FilterChipStrip::kFadeWidth, 0);
  });
}

// A wider or narrower view shows more or less of the row: its fading sides move.
void ChipScroller::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (QWidget* strip = widget()) strip->update();
}

}  // namespace pellworth
