#pragma once

#include <QObject>

#include <functional>

namespace pellworth {

// What the first window of a process pays once (the font engines and glyphs of the text styles,
// the style's drawing of the common controls, the picture plugin of the symbols) is paid while
// the main window is idle instead: one small step per turn of the event loop, so no step holds a
// frame. `done` runs after the last step; nothing more runs once `owner` is gone.
void warmUpFirstOpenings(QObject* owner, std::function<void()> done = {});

}  // namespace pellworth
