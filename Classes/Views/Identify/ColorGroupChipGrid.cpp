/*
 * Lays out a chip for each value of allCases and keeps them in that order, so a chip's position
 * stands for its group when selecting or looking one up. Clicks and activating keys both end in
 * the host's toggle function; the selection comes back through setSelected. The widget itself
 * holds the keyboard focus, while focused_ names the chip that wears the ring and outlives a loss
 * of focus.
 */
#include "Views/Identify/ColorGroupChipGrid.h"

#include "FilterChip.h"
#include "GridKeys.h"
#include "Identify/IdentifyLabels.h"
#include "Views/Identify/AdaptiveGridLayout.h"

#include <QKeyEvent>

namespace pellworth {

ColorGroupChipGrid::ColorGroupChipGrid(std::function<void(ColorGroup)> toggle, QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  auto* layout = new AdaptiveGridLayout(32, 4, 4, this);
  for (ColorGroup group : allCases<ColorGroup>()) {
    // The lambda holds its own copies of toggle and group, as it runs long after the constructor's
    // argument and the loop variable are gone.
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
  // A group that is not among the cases has index -1, for which value() answers null.
  return chips_.value(allCases<ColorGroup>().indexOf(group));
}

void ColorGroupChipGrid::keyPressEvent(QKeyEvent* event) {
  // Set before the key is handled, so that showRing already counts this key as keyboard use.
  keysPressed_ = true;
  const GridKeys::KeyAction outcome =
      GridKeys::forKey(*event, focused_, int(chips_.size()), [this](int index) { return chips_[index]->geometry(); });
  switch (outcome.kind) {
    // The base class ignores the event, which lets the parent have the key; returning here skips
    // the accept below.
    case GridKeys::KeyAction::Kind::notOurs: QWidget::keyPressEvent(event); return;
    case GridKeys::KeyAction::Kind::taken: break;
    case GridKeys::KeyAction::Kind::moveTo:
      focused_ = outcome.cell;
      showRing();
      break;
    case GridKeys::KeyAction::Kind::activate: chips_[outcome.cell]->click(); break;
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

// The ring shows once the keyboard is in use, as the style's focus frames do: not when a window
// opens with its first stop here.
void ColorGroupChipGrid::showRing() {
  const bool keyboard = keysPressed_ || window()->testAttribute(Qt::WA_KeyboardFocusChange);
  // Goes through all the chips so that the ring also leaves its former place.
  for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setFocusRingShown(keyboard && hasFocus() && i == focused_);
}

}  // namespace pellworth
