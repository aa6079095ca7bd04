/*
 * Hands out a bounded number of permits and queues those who must wait. A waiter leaves the queue
 * through a signal, a cancelled token or the destructor, and whichever removes it under the mutex
 * also calls its continuation, so none is called twice. Continuations run after the mutex is
 * released, because they may call back into the semaphore and the mutex is not recursive.
 */
#include "Concurrency/AsyncSemaphore.h"

#include <algorithm>
#include <deque>
#include <future>
#include <mutex>

namespace pellworth {

struct AsyncSemaphore::State {
  struct Waiter {
    quint64 id = 0;
    Continuation continuation;
    CancellationToken token;
    // Stays 0 until wait() has registered the callback, and for good when the token cannot be
    // cancelled.
    quint64 cancelCallback = 0;
  };

  const int limit;
  mutable std::mutex mutex;
  // Never above 0 while anyone is queued, since signal() then hands the permit on without raising
  // it; tryWait() therefore cannot overtake the queue.
  int count;
  std::deque<Waiter> waiters;
  quint64 lastId = 0;

  explicit State(int limit) : limit(limit), count(limit) {}

  // Removes a cancelled waiter that is still queued and tells it so.
  static void cancel(const std::weak_ptr<State>& weak, quint64 id) {
    const auto state = weak.lock();
    if (!state) return;
    Continuation continuation;
    {
      std::lock_guard lock(state->mutex);
      const auto it =
          std::find_if(state->waiters.begin(), state->waiters.end(), [id](const Waiter& w) { return w.id == id; });
      if (it == state->waiters.end()) return;  // already served
      continuation = std::move(it->continuation);
      state->waiters.erase(it);
    }
    continuation(false);
  }
};

AsyncSemaphore::AsyncSemaphore(int limit) : state_(std::make_shared<State>(limit)) {}

AsyncSemaphore::~AsyncSemaphore() {
  std::deque<State::Waiter> left;
  {
    std::lock_guard lock(state_->mutex);
    left.swap(state_->waiters);
  }
  for (const auto& waiter : left) {
    waiter.token.removeCallback(waiter.cancelCallback);
    waiter.continuation(false);
  }
}

int AsyncSemaphore::limit() const { return state_->limit; }

int AsyncSemaphore::availableCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->count;
}

int AsyncSemaphore::waitingCount() const {
  std::lock_guard lock(state_->mutex);
  return int(state_->waiters.size());
}

void AsyncSemaphore::wait(Continuation continuation, const CancellationToken& token) {
  quint64 id = 0;
  {
    std::unique_lock lock(state_->mutex);
    if (!token.isCancelled() && state_->count > 0) {
      --state_->count;
      lock.unlock();
      continuation(true);
      return;
    }
    if (!token.isCancelled()) {
      id = ++state_->lastId;
      state_->waiters.push_back({id, std::move(continuation), token, 0});
    }
  }
  if (id == 0) {  // cancelled before it could queue
    continuation(false);
    return;
  }
  if (!token.canBeCancelled()) return;

  // Registered with the mutex free: a token cancelled by now runs the callback at once on this
  // thread, and State::cancel locks the same mutex. The weak pointer keeps a long-lived token from
  // holding the state alive.
  const quint64 callback = token.addCallback([weak = std::weak_ptr(state_), id] { State::cancel(weak, id); });
  std::lock_guard lock(state_->mutex);
  // The waiter may have been served before its callback id was stored, when signal() had only 0 to
  // remove, so the callback is dropped here if the waiter is gone.
  const auto it =
      std::find_if(state_->waiters.begin(), state_->waiters.end(), [id](const State::Waiter& w) { return w.id == id; });
  if (it != state_->waiters.end()) {
    it->cancelCallback = callback;
  } else {
    token.removeCallback(callback);  // served (or cancelled) in the meantime
  }
}

bool AsyncSemaphore::waitBlocking(const CancellationToken& token) {
  // Shared because std::function needs a copyable callable and a promise can only be moved.
  auto promise = std::make_shared<std::promise<bool>>();
  std::future<bool> result = promise->get_future();
  wait([promise](bool acquired) { promise->set_value(acquired); }, token);
  return result.get();
}

bool AsyncSemaphore::tryWait() {
  std::lock_guard lock(state_->mutex);
  if (state_->count <= 0) return false;
  --state_->count;
  return true;
}

void AsyncSemaphore::signal() {
  State::Waiter next;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->waiters.empty()) {
      // With a limit of 2, a surplus signal at count 2 gives min(3, 2) = 2.
      state_->count = std::min(state_->count + 1, state_->limit);
      return;
    }
    next = std::move(state_->waiters.front());
    state_->waiters.pop_front();
  }
  next.token.removeCallback(next.cancelCallback);
  next.continuation(true);
}

}  // namespace pellworth
