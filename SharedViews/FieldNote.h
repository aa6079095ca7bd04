#pragma once

#include <QString>

class QKeyEvent;
class QLabel;
class QWidget;

namespace pellworth {

// A short note under a field on what became of the text typed there (a text refused whole, for
// one): a floating label that takes no focus and goes after kShownMs, when the field clears it, or
// with the field. A tool tip would not do: Qt hides one at the next key press or focus change.
namespace FieldNote {

inline constexpr int kShownMs = 6000;

// Shows `text` under `field`, in place of a note it shows already.
void show(QWidget* field, const QString& text);
// Makes `note`, a label the caller has laid out under the field, the field's note from now on:
// it takes its own room in the layout instead of floating over the fields below. Hidden until
// there is something to say.
void giveRoom(QWidget* field, QLabel* note);
void clear(QWidget* field);
// The note shown under `field` now; empty when none.
QString shown(const QWidget* field);
// Whether `event` is an Escape over a note shown under `field`, which it then clears: the field
// puts its own text back and takes the key, so the form's Escape waits for the next one.
bool clearedByEscape(QWidget* field, const QKeyEvent* event);
// The same for an Escape that reached `window` with the keyboard away from the field: it clears
// every note shown in the window, so the window's own Escape (its Cancel or Close) waits for the
// next one.
bool clearedInWindowByEscape(QWidget* window, const QKeyEvent* event);

}  // namespace FieldNote
}  // namespace pellworth
