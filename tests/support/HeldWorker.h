#pragma once

#include "TimeBounds.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pellworth::test {

// A worker thread that stops inside an operation until released (or after kLongestHoldMs, so a
// main thread that waits for it ends the test instead of hanging it). `hold` runs on the worker
// and calls `wait` where it is to stop; the constructor returns once it stopped there.
class HeldWorker {
 public:
  static constexpr int kLongestHoldMs = timeBound(10'000);
  using Hold = std::function<void(const std::function<void()>& wait)>;

  explicit HeldWorker(Hold hold) : thread_([this, hold = std::move(hold)] { hold([this] { waitForRelease(); }); }) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(kLongestHoldMs), [this] { return holding_; });
  }
  ~HeldWorker() { finish(); }
  HeldWorker(const HeldWorker&) = delete;
  HeldWorker& operator=(const HeldWorker&) = delete;

  // Whether the worker is still inside its operation, not let go by its time limit.
  bool holds() {
    std::lock_guard lock(mutex_);
    return holding_ && !gaveUp_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Releases the worker and waits until its operation has ended.
  void finish() {
    release();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void waitForRelease() {
    std::unique_lock lock(mutex_);
    holding_ = true;
    changed_.notify_all();
    gaveUp_ = !changed_.wait_for(lock, std::chrono::milliseconds(kLongestHoldMs), [this] { return released_; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool released_ = false;
  bool gaveUp_ = false;
  std::thread thread_;
};

}  // namespace pellworth::test
