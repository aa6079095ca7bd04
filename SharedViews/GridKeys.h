#pragma once

#include <QRect>

#include <functional>

class QKeyEvent;

namespace pellworth {

// The keys of a grid of cells, the same in every grid: Left and Right step to the cell before and
// after, Up and Down to the nearest cell of the next row by where the cells lie, Home and End to
// the first and last; Space, Return and Enter activate the current cell (a held key's repeats never
// arrive: KeyGuard). Every other key, Tab among them, is left to the widget, so Tab leaves the
// grid.
namespace GridKeys {

using CellRect = std::function<QRect(int)>;

struct KeyAction {
  enum class Kind { notOurs, taken, moveTo, activate };
  Kind kind = Kind::notOurs;
  int cell = -1;
};

KeyAction forKey(const QKeyEvent& event, int current, int count, const CellRect& cellRect);

// The cell of the next row above or below `from` (the row with the least room between it and
// `from`, and in it the cell whose middle is nearest); -1 when there is none. The cells lie in
// reading order, so the search ends one row away however many cells there are.
int cellInNextRow(int from, bool below, int count, const CellRect& cellRect);

}  // namespace GridKeys
}  // namespace pellworth
