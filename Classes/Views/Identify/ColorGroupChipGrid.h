#pragma once

#include "ColorGroup.h"

#include <QSet>
#include <QWidget>

#include <functional>

namespace pellworth {

class ColorFilterChip;

// One colour chip per colour group, in the groups' order, on an adaptive grid. The chips show
// the host's selection; a tap asks the host to toggle its group.
class ColorGroupChipGrid : public QWidget {
  Q_OBJECT

 public:
  explicit ColorGroupChipGrid(std::function<void(ColorGroup)> toggle, QWidget* parent = nullptr);

  void setSelected(const QSet<ColorGroup>& groups);
  ColorFilterChip* chip(ColorGroup group) const;

 private:
  QList<ColorFilterChip*> chips_;
};

}  // namespace pellworth
