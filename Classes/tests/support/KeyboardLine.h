#pragma once

#include "Views/Parts/PartLinesAccessible.h"
#include "Views/Parts/PartLinesView.h"

#include <QAccessible>

namespace pellworth::test {

// The line with the keyboard as a screen reader finds it (the list's focused child); empty while
// the view does not have the keyboard.
inline QString keyboardLine(PartLinesView& view) {
  auto* lines = dynamic_cast<PartLinesAccessible*>(QAccessible::queryAccessibleInterface(view.viewport()));
  QAccessibleInterface* focused = lines ? lines->focusChild() : nullptr;
  if (!focused) return {};
  for (const QString& id : view.lineIDs()) {
    if (lines->element(PartLinesAccessible::Kind::line, id) == focused && focused->state().focused) return id;
  }
  return {};
}

}  // namespace pellworth::test
