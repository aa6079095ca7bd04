#pragma once

#include "CancellationToken.h"

#include <QList>

#include <functional>
#include <mutex>

namespace pellworth {

// Spaces requests out: at most maxRequests inside any sliding window of `interval`
// seconds. A caller that finds the window full reserves the next free slot before it
// sleeps, so callers waiting at the same time never share one slot.
class RateLimiter {
 public:
  struct Clock {
    std::function<double()> now;                                               // monotonic seconds
    std::function<void(qint64 milliseconds, const CancellationToken&)> sleep;  // returns early when cancelled

    static Clock system();
  };

  // While it lives, the thread that made it is told of each pacing wait: its length before it
  // starts, and 0 once it is over. One piece of work uses it to say where it shows why it waits.
  class WaitNotice {
   public:
    explicit WaitNotice(std::function<void(qint64 milliseconds)> told);
    ~WaitNotice();
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

   private:
    std::function<void(qint64)> told_;
    WaitNotice* outer_;
    friend class RateLimiter;
  };

  RateLimiter(qint64 maxRequests, double interval, Clock clock = Clock::system());

  // Returns when the caller may send one request, having recorded it. A cancelled wait
  // ends early; the slot stays taken.
  void acquire(const CancellationToken& token = {});

  qint64 maxRequests() const { return maxRequests_; }
  double interval() const { return interval_; }

 private:
  const qint64 maxRequests_;
  const double interval_;
  const Clock clock_;
  std::mutex mutex_;
  QList<double> slots_;  // granted send times, oldest first; some may lie in the future
};

}  // namespace pellworth
