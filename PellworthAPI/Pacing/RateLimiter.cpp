/*
 * Grants send times under a lock and sleeps outside it, so a waiting caller never blocks others
 * from reserving theirs. The slot is fixed before the wait, and the waiting thread's innermost
 * notice hears of the wait's start and end.
 */
#include "Pacing/RateLimiter.h"

#include "HTTP/HTTPClient.h"

#include <mutex>

#include <algorithm>
#include <chrono>
#include <thread>

namespace pellworth {

RateLimiter::Clock RateLimiter::Clock::system() {
  return Clock{steadySeconds, [](qint64 milliseconds, const CancellationToken& token) {
                 using namespace std::chrono;
                 const auto until = steady_clock::now() + std::chrono::milliseconds(milliseconds);
                 while (!token.isCancelled()) {
                   const auto left = until - steady_clock::now();
                   if (left <= steady_clock::duration::zero()) return;
                   // Sleeping in slices of at most 50 ms lets a cancellation end the wait soon.
                   std::this_thread::sleep_for(std::min<steady_clock::duration>(left, 50ms));
                 }
               }};
}

namespace {
thread_local RateLimiter::WaitNotice* currentNotice = nullptr;
}  // namespace

RateLimiter::WaitNotice::WaitNotice(std::function<void(qint64 milliseconds)> told)
    : told_(std::move(told)), outer_(currentNotice) {
  // Notices nest: the newest one hears the waits and its destructor restores the outer one, so
  // they must end in reverse order on their own thread.
  currentNotice = this;
}

RateLimiter::WaitNotice::~WaitNotice() { currentNotice = outer_; }

RateLimiter::RateLimiter(qint64 maxRequests, double interval, Clock clock)
    : maxRequests_(std::max<qint64>(maxRequests, 1)), interval_(interval), clock_(std::move(clock)) {}

void RateLimiter::acquire(const CancellationToken& token) {
  double slot = 0;
  double now = 0;
  {
    std::lock_guard lock(mutex_);
    now = clock_.now();
    // A slot exactly `interval` old has left the window.
    slots_.erase(slots_.begin(),
                 std::find_if(slots_.begin(), slots_.end(), [&](double granted) { return now - granted < interval_; }));
    slot = now;
    if (slots_.size() >= maxRequests_) {
      // The window that ends at the new slot may hold only maxRequests - 1 earlier ones.
      slot = std::max(now, slots_[slots_.size() - maxRequests_] + interval_);
    }
    slots_.append(slot);
  }
  const double wait = slot - now;
  if (wait <= 0) return;
  const qint64 milliseconds = static_cast<qint64>(wait * 1000.0);
  WaitNotice* const notice = currentNotice;
  if (notice) notice->told_(milliseconds);
  clock_.sleep(milliseconds, token);
  if (notice) notice->told_(0);
}

}  // namespace pellworth
