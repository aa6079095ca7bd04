#pragma once

#include <QSemaphore>

#include <atomic>

namespace pellworth {

// A counting gate for blocking worker threads: at most `limit` holders at once.
class PermitGate {
 public:
  explicit PermitGate(int limit) : limit_(limit), semaphore_(limit) {}

  void wait() {
    waiting_.fetch_add(1);
    semaphore_.acquire();
    waiting_.fetch_sub(1);
  }
  bool tryWait() { return semaphore_.tryAcquire(); }
  void signal() {
    if (semaphore_.available() < limit_) semaphore_.release();
  }

  int limit() const { return limit_; }
  int count() const { return semaphore_.available(); }
  int waiterCount() const { return waiting_.load(); }

 private:
  const int limit_;
  QSemaphore semaphore_;
  std::atomic<int> waiting_{0};
};

}  // namespace pellworth
