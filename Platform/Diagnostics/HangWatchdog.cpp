/*
 * Detects a blocked event loop by the age of a timestamp. A timer on the owner's thread refreshes
 * lastAnswerMs_, and watch() compares it with the clock on a second thread, calling onHang_ there.
 * stop() must finish before the members go away, so the destructor calls it.
 */
#include "Diagnostics/HangWatchdog.h"

#include <QTimer>

namespace pellworth {

HangWatchdog::HangWatchdog(std::chrono::milliseconds threshold, Report onHang, QObject* parent)
    : QObject(parent), threshold_(threshold), onHang_(std::move(onHang)) {}

HangWatchdog::~HangWatchdog() { stop(); }

qint64 HangWatchdog::nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void HangWatchdog::start() {
  if (running_.exchange(true)) return;
  // Set before the thread starts, so the first silence is not measured from zero.
  lastAnswerMs_ = nowMs();
  // The heartbeat only runs while the main loop turns; a blocked loop leaves it stale.
  heartbeat_ = new QTimer(this);
  heartbeat_->setInterval(std::max<int>(10, int(threshold_.count() / 8)));
  connect(heartbeat_, &QTimer::timeout, this, [this] { lastAnswerMs_ = nowMs(); });
  heartbeat_->start();
  thread_ = std::thread([this] { watch(); });
}

void HangWatchdog::stop() {
  // Taking sleepMutex_ briefly before notifying keeps the wake-up from falling between watch()'s
  // test of running_ and its sleep.
  if (!running_.exchange(false)) return;
  { std::lock_guard lock(sleepMutex_); }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  delete heartbeat_;
  heartbeat_ = nullptr;
}

void HangWatchdog::watch() {
  const auto step = std::max(std::chrono::milliseconds(5), threshold_ / 8);
  bool hanging = false;
  qint64 hangStart = 0;
  while (running_) {
    {
      std::unique_lock lock(sleepMutex_);
      wake_.wait_for(lock, step, [this] { return !running_; });
    }
    if (!running_) break;
    const qint64 last = lastAnswerMs_;
    const qint64 silence = nowMs() - last;
    if (!hanging && silence >= threshold_.count()) {
      hanging = true;
      hangStart = last;
      onHang_(false, std::chrono::milliseconds(silence));
    } else if (hanging && last > hangStart) {
      hanging = false;
      onHang_(true, std::chrono::milliseconds(last - hangStart));
    }
  }
}

}  // namespace pellworth
