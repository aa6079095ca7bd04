#pragma once

#include "ColorGroup.h"

#include <QSet>
#include <QWidget>

#include <functional>

namespace pellworth {

class ColorFilterChip;

// One colour chip per colour group, in the groups' order, on an adaptive grid. The chips show
// the host's selection; a tap asks the host to toggle its group.
//
// The grid is one stop of the Tab chain: the arrows, Home and End move a ring among the chips,
// and Space or Return toggles the chip with the ring, as a click does. A click leaves the
// keyboard where it was.
class ColorGroupChipGrid : public QWidget {
  Q_OBJECT

 public:
  explicit ColorGroupChipGrid(std::function<void(ColorGroup)> toggle, QWidget* parent = nullptr);

  void setSelected(const QSet<ColorGroup>& groups);
  ColorFilterChip* chip(ColorGroup group) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void showRing();

  QList<ColorFilterChip*> chips_;
  int focused_ = 0;
  bool keysPressed_ = false;
};

}  // namespace pellworth
