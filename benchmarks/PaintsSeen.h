#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <utility>

namespace pellworth::benchmark {

// Which widgets were painted since `restart()`, seen through the application's events: a widget
// made and painted within one turn of the event loop counts too, though nothing could watch it
// before it was made. A step ends when the window has painted what the user waits for, in its
// own paint events: a grab paints the window once more, into a picture, and leaves the window's
// own paint to a later step or to none.
class PaintsSeen : public QObject {
 public:
  PaintsSeen() { QCoreApplication::instance()->installEventFilter(this); }

  // From now on, counting only the paints made while `counts` holds (every paint without it).
  void restart(std::function<bool()> counts = {}) {
    painted_.clear();
    counts_ = std::move(counts);
    window_ = nullptr;
    windowPaints_ = 0;
    lastChecked_ = -1;
  }
  bool seen(const QWidget* widget) const { return painted_.contains(widget); }

  // A step's done-check, made before the step runs: `state` holds, `window` (or a widget in it;
  // any widget when null) has painted while it held, and the turn since painted no more of it, so
  // the window shows what the step changed. A step that changed nothing on the screen ends
  // `kNothingPaintedMs` after `state` held, with a warning.
  std::function<bool()> painted(QWidget* window, std::function<bool()> state = {}) {
    restart(state);
    window_ = window;
    return [this, state = std::move(state), held = QElapsedTimer()]() mutable {
      if (state && !state()) {
        held.invalidate();
        return false;
      }
      if (!held.isValid()) held.start();
      const int paints = windowPaints_;
      if (paints == 0 && held.elapsed() >= kNothingPaintedMs) {
        std::fprintf(stderr, "a step painted nothing within %d ms of its end\n", kNothingPaintedMs);
      } else if (paints == 0 || std::exchange(lastChecked_, paints) != paints) {
        return false;
      }
      restart([] { return false; });  // the step is over: its state may not outlive it
      return true;
    };
  }
  static constexpr int kNothingPaintedMs = 500;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || !object->isWidgetType() || (counts_ && !counts_())) return false;
    painted_.insert(object);
    const auto* widget = static_cast<const QWidget*>(object);
    if (!window_ || widget == window_ || window_->isAncestorOf(widget)) ++windowPaints_;
    return false;
  }

 private:
  QSet<const QObject*> painted_;
  std::function<bool()> counts_;
  QPointer<QWidget> window_;
  int windowPaints_ = 0;
  int lastChecked_ = -1;
};

}  // namespace pellworth::benchmark
