#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace pellworth::WindowPlacement {

// What a window manager's frame typically adds around a window before it has framed it: a title
// bar above and a thin border.
inline constexpr QMargins kTypicalFrame{2, 32, 2, 2};

// `geometry` made to fit inside `available`: smaller where it is larger, then moved inside.
QRect fitted(const QRect& geometry, const QRect& available);

// The inner area of a window whose frame adds `frame` around it, placed so that the whole frame
// fits inside `available`.
QRect fitted(const QRect& inner, const QMargins& frame, const QRect& available);

// A window of inner `size` whose frame adds `frame`, its frame centred on `origin` and fitted
// inside `available`; its inner area.
QRect centredOn(QSize size, const QMargins& frame, const QRect& origin, const QRect& available);

// What the frame adds around `window`: its own once the window manager has framed it, else
// kTypicalFrame (a frameless window has none).
QMargins frameMargins(const QWidget* window);

// Moves and shrinks `window`, frame included, into the available area of the screen it stands on.
// Until the window manager has framed it the frame is taken as typical, and once the frame is
// known the window is fitted again, from the size it asked for. From then on, a window its content
// grows past the screen's edge is moved back inside.
void fitToScreen(QWidget* window);

// Places a window that is about to open centred on the window it came from (`origin`: by default
// the active window, else the first visible main window, else the screen), inside the available
// area of that window's screen, frame included. A window that was never sized takes its layout's
// size first.
void placeOver(QWidget* window, const QWidget* origin = nullptr);

}  // namespace pellworth::WindowPlacement
