#include "Views/Identify/ColorGroupChipGrid.h"

#include "FilterChip.h"
#include "Identify/IdentifyLabels.h"
#include "Views/Identify/AdaptiveGridLayout.h"

namespace pellworth {

ColorGroupChipGrid::ColorGroupChipGrid(std::function<void(ColorGroup)> toggle, QWidget* parent) : QWidget(parent) {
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

}  // namespace pellworth
