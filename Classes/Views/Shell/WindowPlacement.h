#pragma once

#include <QRect>

class QWidget;

namespace pellworth::WindowPlacement {

// `geometry` made to fit inside `available`: smaller where it is larger, then moved inside.
QRect fitted(const QRect& geometry, const QRect& available);

// A window of `size` centred on `origin`, fitted inside `available`.
QRect centredOn(QSize size, const QRect& origin, const QRect& available);

// Moves and shrinks `window`, frame included once it has one, into the available area of the
// screen it stands on.
void fitToScreen(QWidget* window);

// Places a window that is about to open centred on the window it came from (`origin`: by default
// the active window, else the first visible main window, else the screen), inside the available
// area of that window's screen. A window that was never sized takes its layout's size first.
void placeOver(QWidget* window, const QWidget* origin = nullptr);

}  // namespace pellworth::WindowPlacement
