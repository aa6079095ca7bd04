#include "Views/Shell/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace pellworth::WindowPlacement {

namespace {

const QWidget* defaultOrigin(const QWidget* window) {
  if (QWidget* active = QApplication::activeWindow(); active && active != window) return active;
  for (QWidget* candidate : QApplication::topLevelWidgets()) {
    if (candidate != window && candidate->isVisible() && qobject_cast<QMainWindow*>(candidate)) return candidate;
  }
  return nullptr;
}

QScreen* screenOf(const QWidget* widget, const QRect& area) {
  QScreen* screen = QGuiApplication::screenAt(area.center());
  if (screen == nullptr && widget) screen = widget->screen();
  return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

QRect fitted(const QRect& geometry, const QRect& available) {
  QRect fitted(geometry.topLeft(), geometry.size().boundedTo(available.size()));
  if (fitted.right() > available.right()) fitted.moveRight(available.right());
  if (fitted.bottom() > available.bottom()) fitted.moveBottom(available.bottom());
  if (fitted.left() < available.left()) fitted.moveLeft(available.left());
  if (fitted.top() < available.top()) fitted.moveTop(available.top());
  return fitted;
}

QRect centredOn(QSize size, const QRect& origin, const QRect& available) {
  QRect placed(QPoint(), size.boundedTo(available.size()));
  placed.moveCenter(origin.center());
  return fitted(placed, available);
}

// A geometry stored on a larger screen, or at a smaller scale factor, would reach past the edges of
// the screen; so would a default size on a small screen or at a large scale. The frame counts too,
// once the window has one.
void fitToScreen(QWidget* window) {
  QScreen* target = screenOf(window, window->geometry());
  if (target == nullptr) return;
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  const QMargins decoration(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                            frame.bottom() - inner.bottom());
  if (const QRect fittedFrame = fitted(frame, target->availableGeometry()); fittedFrame != frame)
    window->setGeometry(fittedFrame.marginsRemoved(decoration));
}

void placeOver(QWidget* window, const QWidget* origin) {
  if (origin == nullptr) origin = defaultOrigin(window);
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  const QRect over = origin ? origin->frameGeometry() : QRect();
  QScreen* target = origin ? screenOf(origin, over) : QGuiApplication::primaryScreen();
  if (target == nullptr) return;
  const QRect available = target->availableGeometry();
  window->setGeometry(centredOn(window->size(), origin ? over : available, available));
}

}  // namespace pellworth::WindowPlacement
