#pragma once

#include "StoredEnum.h"
#include "ViewModels/Parts/PartLineQueries.h"

#include <QComboBox>

#include <functional>

class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QWidget;

namespace pellworth {

// The controls that the checklist window and the parts tab share.
namespace PartsControls {

// The chips a strip adds in one turn of the event loop after its first, which fills its width; a
// window's strips take these turns in turn.
inline constexpr qsizetype kChipsPerTurn = 24;

QFrame* divider();
// A chip row: its title, a scrolling strip (its row layout in `row`) and its clear button.
QWidget* chipRow(const QString& titleKey, QHBoxLayout*& row, QToolButton*& clear);
// Refills a strip with colour chips (when the offer changed) and marks the selected ones.
void showColorChips(QHBoxLayout* row, QList<PartColorInfo>& shown, const QList<PartColorInfo>& colors,
                    const QSet<int>& selected, const std::function<void(int)>& toggle,
                    const std::function<void(int)>& selectOnly);
void showCategoryChips(QHBoxLayout* row, QStringList& shown, const QStringList& categories,
                       const QSet<QString>& selected, const std::function<void(const QString&)>& toggle,
                       const std::function<void(const QString&)>& selectOnly);
QList<QWidget*> chips(QHBoxLayout* row);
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
