#include "ViewModels/Inventory/TrashClock.h"

namespace pellworth {

TrashClock& TrashClock::shared() {
  static TrashClock clock;
  return clock;
}

TrashClock::TrashClock() {
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &TrashClock::tick);
}

QDateTime TrashClock::now() const {
  // Nothing follows: nothing shows the time either, so it is read afresh.
  return timer_.isActive() ? now_ : QDateTime::currentDateTime();
}

// The followers are counted by their `destroyed`, not by connectNotify/disconnectNotify: those
// run under the lock of the connections, which asking about them again would wait for forever.
void TrashClock::follow(QObject* receiver, std::function<void()> tell) {
  connect(this, &TrashClock::ticked, receiver, std::move(tell));
  if (followers_++ == 0) {
    now_ = QDateTime::currentDateTime();
    timer_.start();
  }
  connect(receiver, &QObject::destroyed, this, [this] {
    if (--followers_ == 0) timer_.stop();
  });
}

void TrashClock::tick() {
  now_ = QDateTime::currentDateTime();
  emit ticked();
}

}  // namespace pellworth
