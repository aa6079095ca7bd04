/*
 * Takes the key presses of its cells before they do, by standing as event filter on each one. A
 * cell is known by its index in cells_, which GridKeys turns into a move, a click or nothing,
 * while Tab goes to leave(). Cells must therefore be added through addCell(), in the order they
 * are to be walked.
 */
#include "Views/SmartCollections/IconGrid.h"

#include "GridKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace pellworth {

void IconGrid::addCell(QToolButton* cell) {
  cell->setFocusPolicy(Qt::StrongFocus);
  cell->installEventFilter(this);
  cells_.append(cell);
}

void IconGrid::focusChosenCell() {
  for (QToolButton* cell : cells_) {
    if (cell->isChecked()) {
      cell->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  // With no cell checked the first one takes the keyboard; an empty grid does nothing.
  if (!cells_.isEmpty()) cells_.first()->setFocus(Qt::TabFocusReason);
}

bool IconGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  // The cast pointer is only compared, so an object that is no cell gives -1.
  const int at = int(cells_.indexOf(static_cast<QToolButton*>(watched)));
  if (at < 0) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Shift+Tab can arrive as Backtab or as Tab with Shift; both go backward.
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
    leave(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    return true;
  }
  const GridKeys::KeyAction action =
      GridKeys::forKey(*key, at, int(cells_.size()), [this](int cell) { return cells_[cell]->geometry(); });
  switch (action.kind) {
    case GridKeys::KeyAction::Kind::notOurs: return false;
    case GridKeys::KeyAction::Kind::taken: break;
    case GridKeys::KeyAction::Kind::moveTo: cells_[action.cell]->setFocus(Qt::TabFocusReason); break;
    case GridKeys::KeyAction::Kind::activate: cells_[action.cell]->click(); break;
  }
  return true;
}

// The menu closes, giving the keyboard back to the window, and the Tab goes on from the button.
void IconGrid::leave(bool forward) {
  QMenu* menu = nullptr;
  for (QWidget* up = parentWidget(); up && !menu; up = up->parentWidget()) menu = qobject_cast<QMenu*>(up);
  QWidget* opener = menu ? menu->parentWidget() : nullptr;
  if (!menu || !opener) return;
  menu->close();
  opener->setFocus(Qt::OtherFocusReason);
  QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                forward ? Qt::NoModifier : Qt::ShiftModifier);
  // Delivered before the call returns, so the event can live on the stack.
  QApplication::sendEvent(opener, &tab);
}

}  // namespace pellworth
