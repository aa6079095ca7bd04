#include "Views/Shell/WindowPlacement.h"

#include "Concurrency/ServiceThreads.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVariant>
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

// The size a window asked for before it was fitted for a frame not yet known.
constexpr char kWantedSize[] = "pellworth.wantedSize";

// Whether the window manager has put its frame around `window` (the frame is known then).
bool isFramed(const QWidget* window) {
  return window->testAttribute(Qt::WA_WState_Created) && window->frameGeometry() != window->geometry();
}

QScreen* screenOf(const QWidget* window) { return screenOf(window, window->geometry()); }

// A maximized or full-screen window is the window manager's to place: sized here, it would leave
// that state at the size it had before.
bool fillsTheScreen(const QWidget* window) {
  return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

// Moves `window` inside the available area of its screen at the size it has, smaller only where it
// is larger than that area.
void keepInside(QWidget* window) {
  QScreen* target = screenOf(window);
  if (target == nullptr || fillsTheScreen(window)) return;
  const QRect inner = fitted(window->geometry(), frameMargins(window), target->availableGeometry());
  if (inner != window->geometry()) window->setGeometry(inner);
}

// Keeps its window inside the screen after it was placed, for as long as the window lives:
// - fits it to the screen again once the window manager has framed it, which happens after the
//   window is shown, when the window manager gets to it. Qt learns the frame without an event to
//   the window, so the watch looks at each move, resize and paint and, for two seconds after the
//   window shows (or after the watch is made, for a window already shown), every 50 ms;
// - moves it back inside (and shrinks it to the screen, where it is larger) when its content grows
//   it past the screen's edge: its layout's least size grows as the content fills in. Resizes by
//   the window manager, the user's own, are left as they are.
class ScreenWatch final : public QObject {
 public:
  static constexpr char kName[] = "pellworth.screenWatch";

  explicit ScreenWatch(QWidget* window)
      : QObject(window),
        window_(window),
        framed_((window->windowFlags() & Qt::FramelessWindowHint) || isFramed(window)) {
    setObjectName(QString::fromLatin1(kName));
    window->installEventFilter(this);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (++ticks_ > 40) return timer_.stop();
      lookForFrame();
    });
    if (!framed_ && window->isVisible()) timer_.start();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show:
        if (!framed_ && !timer_.isActive()) timer_.start();
        break;
      case QEvent::Move:
      case QEvent::Paint: lookForFrame(); break;
      case QEvent::Resize:
        lookForFrame();
        if (!event->spontaneous() && grewToLeastSize(*static_cast<QResizeEvent*>(event))) keepInsideSoon();
        break;
      default: break;
    }
    return false;
  }

 private:
  void lookForFrame() {
    if (framed_ || !window_->isVisible() || !isFramed(window_)) return;
    framed_ = true;
    timer_.stop();
    fitToScreen(window_);
  }
  // What a window's content filling in does: its layout's least size grows and pushes the window's
  // size up with it. A size asked for is the asker's to fit.
  bool grewToLeastSize(const QResizeEvent& resize) const {
    const QSize size = resize.size();
    const QSize old = resize.oldSize();
    const QSize least = window_->minimumSize();
    return (size.width() > old.width() && size.width() == least.width()) ||
           (size.height() > old.height() && size.height() == least.height());
  }
  // Not from within the resize: a layout growing the window is still at work.
  void keepInsideSoon() {
    if (fitting_) return;
    fitting_ = true;
    postToMainThread(this, [this] {
      fitting_ = false;
      if (window_->isVisible()) keepInside(window_);
    });
  }

  QWidget* window_;
  QTimer timer_;
  int ticks_ = 0;
  bool framed_;
  bool fitting_ = false;
};

}  // namespace

QRect fitted(const QRect& geometry, const QRect& available) {
  QRect fitted(geometry.topLeft(), geometry.size().boundedTo(available.size()));
  if (fitted.right() > available.right()) fitted.moveRight(available.right());
  if (fitted.bottom() > available.bottom()) fitted.moveBottom(available.bottom());
  if (fitted.left() < available.left()) fitted.moveLeft(available.left());
  if (fitted.top() < available.top()) fitted.moveTop(available.top());
  return fitted;
}

QRect fitted(const QRect& inner, const QMargins& frame, const QRect& available) {
  return fitted(inner.marginsAdded(frame), available).marginsRemoved(frame);
}

QRect centredOn(QSize size, const QMargins& frame, const QRect& origin, const QRect& available) {
  QRect placed(QPoint(), size.grownBy(frame));
  placed.moveCenter(origin.center());
  return fitted(placed.marginsRemoved(frame), frame, available);
}

QMargins frameMargins(const QWidget* window) {
  if (window->windowFlags() & Qt::FramelessWindowHint) return {};
  if (isFramed(window)) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
  }
  return kTypicalFrame;
}

namespace {

void fitToTheScreen(QWidget* window, const QScreen& target) {
  // Until the frame is known the window gives up room for a typical frame; once it is known, the
  // window takes back what the real frame leaves of the size it asked for.
  const bool framed = isFramed(window);
  QSize wanted = window->property(kWantedSize).toSize();
  if (!wanted.isValid()) wanted = window->size();
  // A shown window is never smaller than its layout's least size: placed for a smaller one, it would
  // grow past the screen's edge.
  wanted = wanted.expandedTo(window->minimumSize());
  const QRect inner =
      fitted(QRect(window->geometry().topLeft(), wanted), frameMargins(window), target.availableGeometry());
  if (inner != window->geometry()) window->setGeometry(inner);
  window->setProperty(kWantedSize, framed ? QVariant() : QVariant(wanted));
}

}  // namespace

// A geometry stored on a larger screen, or at a smaller scale factor, would reach past the edges of
// the screen; so would a default size on a small screen or at a large scale, and a window placed by
// its inner area alone would have its title bar above the screen.
void fitToScreen(QWidget* window) {
  QScreen* target = screenOf(window);
  if (target == nullptr) return;
  if (fillsTheScreen(window)) {
    window->setProperty(kWantedSize, QVariant());
  } else {
    fitToTheScreen(window, *target);
  }
  if (window->findChild<QObject*>(QString::fromLatin1(ScreenWatch::kName), Qt::FindDirectChildrenOnly) == nullptr)
    new ScreenWatch(window);
}

void placeOver(QWidget* window, const QWidget* origin) {
  if (origin == nullptr) origin = defaultOrigin(window);
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  const QRect over = origin ? origin->frameGeometry() : QRect();
  QScreen* target = origin ? screenOf(origin, over) : QGuiApplication::primaryScreen();
  if (target == nullptr) return;
  const QRect available = target->availableGeometry();
  if (!window->property(kWantedSize).isValid()) window->setProperty(kWantedSize, window->size());
  window->setGeometry(centredOn(window->size(), frameMargins(window), origin ? over : available, available));
}

}  // namespace pellworth::WindowPlacement
