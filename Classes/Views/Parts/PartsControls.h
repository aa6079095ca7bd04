#pragma once

#include "StoredEnum.h"
#include "ViewModels/Parts/PartLineQueries.h"

#include <QComboBox>

#include <functional>

class QButtonGroup;
class QFrame;
class QToolButton;
class QWidget;

namespace pellworth {

class FilterChipStrip;

// The controls that the checklist window and the parts tab share.
namespace PartsControls {

QFrame* divider();
// A chip row: its title, `strip` in a ChipScroller and its clear button.
QWidget* chipRow(const QString& titleKey, FilterChipStrip* strip, QToolButton*& clear);
// A strip of colour (category) chips whose click runs `toggle` and long press `selectOnly` with the
// chip's entry of `shown`: the offer that showColorChips (showCategoryChips) keeps for the strip,
// which outlives it.
FilterChipStrip* colorChipStrip(const QList<PartColorInfo>& shown, const std::function<void(int)>& toggle,
                                const std::function<void(int)>& selectOnly);
FilterChipStrip* categoryChipStrip(const QStringList& shown, const std::function<void(const QString&)>& toggle,
                                   const std::function<void(const QString&)>& selectOnly);
// Offers `colors` in the strip (anew only when the offer changed) and marks the selected ones.
void showColorChips(FilterChipStrip* strip, QList<PartColorInfo>& shown, const QList<PartColorInfo>& colors,
                    const QSet<int>& selected);
void showCategoryChips(FilterChipStrip* strip, QStringList& shown, const QStringList& categories,
                       const QSet<QString>& selected);
// The two-segment grid (id 1) or list (id 0) picker, 80 points wide.
QWidget* formPicker(QButtonGroup*& buttons, QObject* owner);

template <typename E>
void fillPicker(QComboBox* picker, const QList<E>& values) {
  picker->clear();
  for (E value : values) picker->addItem(rawValue(value), rawValue(value));
}

template <typename E>
E pickedValue(const QComboBox* picker) {
  return fromRawValue<E>(picker->currentData().toString()).value_or(allCases<E>().first());
}

}  // namespace PartsControls
}  // namespace pellworth
