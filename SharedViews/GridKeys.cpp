/*
 * Turns a key press into an action that the caller carries out; no widget is touched here. Left,
 * Right, Home and End work on indexes alone, while Up and Down go through cellInNextRow, which
 * reads the cells' rectangles.
 */
#include "GridKeys.h"

#include <QKeyEvent>

#include <cstdlib>

namespace pellworth::GridKeys {

KeyAction forKey(const QKeyEvent& event, int current, int count, const CellRect& cellRect) {
  // Without a valid current cell no key is taken, not even Home or End.
  if (count <= 0 || current < 0 || current >= count) return {};
  // The keypad's arrows and Enter count like the others; with Shift, Ctrl or Alt the key is left
  // to the widget.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return {};
  const auto moveTo = [](int cell) {
    return KeyAction{cell >= 0 ? KeyAction::Kind::moveTo : KeyAction::Kind::taken, cell};
  };
  switch (event.key()) {
    case Qt::Key_Left: return moveTo(std::max(0, current - 1));
    case Qt::Key_Right: return moveTo(std::min(count - 1, current + 1));
    case Qt::Key_Home: return moveTo(0);
    case Qt::Key_End: return moveTo(count - 1);
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int cell = cellInNextRow(current, event.key() == Qt::Key_Down, count, cellRect);
      return cell >= 0 ? moveTo(cell) : KeyAction{};
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: return {KeyAction::Kind::activate, current};
    default: return {};
  }
}

int cellInNextRow(int from, bool below, int count, const CellRect& cellRect) {
  const QRect origin = cellRect(from);
  const int step = below ? 1 : -1;
  int found = -1;
  QRect foundRect;
  int foundGap = 0;
  int foundOffset = 0;
  for (int i = from + step; i >= 0 && i < count; i += step) {
    const QRect cell = cellRect(i);
    const int gap = below ? cell.top() - origin.bottom() : origin.top() - cell.bottom();
    // Cells of the same row overlap `from` in height and are skipped: with `from` spanning 0 to
    // 23, its neighbour gives 0 - 23 = -23, a row starting at 28 gives 5.
    if (gap <= 0) continue;
    // Past the row found: the cells lie in reading order, so no nearer one follows.
    if (found >= 0 && gap > foundGap && (below ? cell.top() > foundRect.bottom() : cell.bottom() < foundRect.top()))
      break;
    const int offset = std::abs(cell.center().x() - origin.center().x());
    // The smaller gap wins before the horizontal distance counts; on a full tie the cell met first
    // stays.
    if (found < 0 || gap < foundGap || (gap == foundGap && offset < foundOffset)) {
      found = i;
      foundRect = cell;
      foundGap = gap;
      foundOffset = offset;
    }
  }
  return found;
}

}  // namespace pellworth::GridKeys
