#include "Views/Identify/ColorGroupChipGrid.h"

#include "FilterChip.h"
#include "Identify/IdentifyLabels.h"
#include "Views/Identify/AdaptiveGridLayout.h"

#include <QKeyEvent>

#include <cstdlib>

namespace pellworth {

ColorGroupChipGrid::ColorGroupChipGrid(std::function<void(ColorGroup)> toggle, QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  auto* layout = new AdaptiveGridLayout(32, 4, 4, this);
  for (ColorGroup group : allCases<ColorGroup>()) {
    auto* chip = new ColorFilterChip(swatchHex(group), identifyLabel(group), group == ColorGroup::transparent, false,
                                     [toggle, group] { toggle(group); });
    chip->setObjectName(QStringLiteral("colorGroupChip"));
    layout->addWidget(chip);
    chips_.append(chip);
  }
}

void ColorGroupChipGrid::setSelected(const QSet<ColorGroup>& groups) {
  const QList<ColorGroup> cases = allCases<ColorGroup>();
  for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(groups.contains(cases[i]));
}

ColorFilterChip* ColorGroupChipGrid::chip(ColorGroup group) const {
  return chips_.value(allCases<ColorGroup>().indexOf(group));
}

void ColorGroupChipGrid::keyPressEvent(QKeyEvent* event) {
  keysPressed_ = true;
  const int last = int(chips_.size()) - 1;
  int to = -1;
  switch (event->key()) {
    case Qt::Key_Left: to = focused_ - 1; break;
    case Qt::Key_Right: to = focused_ + 1; break;
    case Qt::Key_Up: to = chipInNextRow(focused_, -1); break;
    case Qt::Key_Down: to = chipInNextRow(focused_, 1); break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (focused_ <= last) chips_[focused_]->click();
      event->accept();
      return;
    default: QWidget::keyPressEvent(event); return;
  }
  if (to >= 0 && to <= last) {
    focused_ = to;
    showRing();
  }
  event->accept();
}

void ColorGroupChipGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  showRing();
}

void ColorGroupChipGrid::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  keysPressed_ = false;
  showRing();
}

int ColorGroupChipGrid::chipInNextRow(int from, int step) const {
  const QPoint at = chips_.value(from) ? chips_[from]->geometry().center() : QPoint();
  int found = -1;
  for (int i = from + step; i >= 0 && i < chips_.size(); i += step) {
    const QPoint other = chips_[i]->geometry().center();
    if (other.y() == at.y()) continue;
    if (found >= 0 && other.y() != chips_[found]->geometry().center().y()) break;
    if (found < 0 || std::abs(other.x() - at.x()) < std::abs(chips_[found]->geometry().center().x() - at.x()))
      found = i;
  }
  return found;
}

// The ring shows once the keyboard is in use, as the style's focus frames do: not when a window
// opens with its first stop here.
void ColorGroupChipGrid::showRing() {
  const bool keyboard = keysPressed_ || window()->testAttribute(Qt::WA_KeyboardFocusChange);
  for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setFocusRingShown(keyboard && hasFocus() && i == focused_);
}

}  // namespace pellworth
