#pragma once

#include <QScrollArea>

namespace pellworth {

class FilterChipStrip;

// The horizontally scrolling area, `height` points high and without scroll bars, that shows a
// strip of chips in one row: the strip fades out at a side where the row goes on, it takes the
// wheel as every sideways row does (SidewaysWheel), and the chip that takes the focus comes into
// view clear of the fade.
class ChipScroller : public QScrollArea {
  Q_OBJECT

 public:
  ChipScroller(FilterChipStrip* strip, int height, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace pellworth
