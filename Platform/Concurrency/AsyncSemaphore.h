#pragma once

#include "CancellationToken.h"

#include <functional>
#include <memory>

namespace pellworth {

// Bounds how many tasks do one kind of work at once. Waiters are served strictly first in,
// first out; a permit that signal() returns passes straight to the oldest waiter. A waiter
// whose token is cancelled leaves the queue at once without a permit. Thread-safe.
// Every successful wait is paired with exactly one signal() when the bounded work ends.
class AsyncSemaphore {
 public:
  // Called once: with true when the caller holds a permit, with false when its token was
  // cancelled first. It runs on the thread that made that happen (the waiting thread when a
  // permit is free at once, else the one that signals or cancels), outside any lock; hand
  // longer work to a thread of its own.
  using Continuation = std::function<void(bool acquired)>;

  // No check is made on the limit: with 0 (or less) every wait queues until a signal.
  explicit AsyncSemaphore(int limit);
  ~AsyncSemaphore();  // waiters still queued are told `false` (no permit)
  AsyncSemaphore(const AsyncSemaphore&) = delete;
  AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

  int limit() const;
  int availableCount() const;
  int waitingCount() const;

  // Takes a permit without blocking the calling thread: now when one is free, else when
  // signal() hands one over.
  void wait(Continuation continuation, const CancellationToken& token = {});
  // The blocking form, for worker threads: returns true holding a permit, false when `token`
  // was cancelled first.
  bool waitBlocking(const CancellationToken& token = {});
  // Takes a permit only when one is free now; never queues.
  bool tryWait();
  // Returns a permit: to the oldest waiter, else to the pool, never above the limit.
  void signal();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace pellworth
