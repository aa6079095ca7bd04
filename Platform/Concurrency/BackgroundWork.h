#pragma once

#include "CancellationToken.h"
#include "Concurrency/ServiceThreads.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Which pool serves which work, and why: docs/ARCHITECTURE.md, "Threads and locks".
namespace pellworth {

namespace detail {

// Calls `work` with the token when it takes one.
template <typename Work>
auto invokeWork(Work& work, const CancellationToken& token) {
  if constexpr (std::is_invocable_v<Work&, const CancellationToken&>) {
    return work(token);
  } else {
    return work();
  }
}

template <typename Work>
using WorkResult = decltype(invokeWork(std::declval<Work&>(), std::declval<const CancellationToken&>()));

// Runs `work` on `pool`, then `deliver(result)` on the main thread. The hop goes through the
// receiver of queued calls, which lives as long as the process, never through a receiver that
// may die meanwhile.
template <typename Work, typename Deliver>
void startOnPool(QThreadPool& pool, Work work, CancellationToken token, Deliver deliver) {
  startInBackground(pool, [work = std::move(work), token, deliver = std::move(deliver)]() mutable {
    if constexpr (std::is_void_v<WorkResult<Work>>) {
      invokeWork(work, token);
      queueOnMainThread([deliver = std::move(deliver)]() mutable { deliver(); });
    } else {
      auto result = invokeWork(work, token);
      queueOnMainThread(
          [deliver = std::move(deliver), result = std::move(result)]() mutable { deliver(std::move(result)); });
    }
  });
}

}  // namespace detail

// Runs `work` on `pool` and hands its result to `apply` on the main thread, unless `receiver`
// has been destroyed by then. Call on the main thread. `work` may take a CancellationToken;
// this one-shot form never cancels it. Which pool: docs/ARCHITECTURE.md, "Threads and locks"
// (networkLane() for work that waits for a server, servicePool() for service work).
template <typename Work, typename Apply>
void runInBackground(QThreadPool& pool, QObject* receiver, Work work, Apply apply) {
  QPointer<QObject> guard(receiver);
  detail::startOnPool(pool, std::move(work), CancellationToken::create(),
                      [guard, apply = std::move(apply)](auto&&... result) mutable {
                        if (guard) apply(std::forward<decltype(result)>(result)...);
                      });
}

// The same on the background pool, for work that waits for nothing but the disk and the CPU.
template <typename Work, typename Apply>
void runInBackground(QObject* receiver, Work work, Apply apply) {
  runInBackground(backgroundPool(), receiver, std::move(work), std::move(apply));
}

// Lets `value` go on the background pool: freeing the strings of tens of thousands of rows at once
// would hold the window for frames. Call with what a main-thread model has just replaced.
template <typename T>
void releaseInBackground(T value) {
  if constexpr (!std::is_trivially_destructible_v<T>)
    startInBackground(backgroundPool(), [held = std::optional<T>(std::move(value))]() mutable { held.reset(); });
}

// One kind of request of one receiver (the rows of a list, the tree of a sidebar). Each run()
// supersedes the earlier ones: their tokens are cancelled and their results dropped, so a slow
// answer can never overwrite the answer to a newer request. A result reaches `apply` only while
// the receiver lives and its request is still the latest. Main thread only.
class RequestSlot {
 public:
  explicit RequestSlot(QObject* receiver) : receiver_(receiver), state_(std::make_shared<State>()) {}
  RequestSlot(const RequestSlot&) = delete;
  RequestSlot& operator=(const RequestSlot&) = delete;
  ~RequestSlot() { supersede(); }

  // Starts `work` (R() or R(const CancellationToken&)) on the pool; `apply(R)` (or `apply()`
  // for void work) runs on the main thread when this request is still the latest. Returns the
  // request's generation.
  template <typename Work, typename Apply>
  quint64 run(Work work, Apply apply) {
    supersede();
    const quint64 generation = ++state_->generation;
    state_->token = CancellationToken::create();
    state_->pending = true;
    detail::startOnPool(
        backgroundPool(), std::move(work), state_->token,
        [receiver = receiver_, state = state_, generation, apply = std::move(apply)](auto&&... result) mutable {
          if (!receiver || state->generation != generation) {
            (releaseInBackground(std::move(result)), ...);  // a superseded answer may be a large one
            return;
          }
          state->pending = false;
          apply(std::forward<decltype(result)>(result)...);
        });
    return generation;
  }

  // Drops the running request, if any, without starting another.
  void supersede() {
    state_->token.cancel();
    ++state_->generation;
    state_->pending = false;
  }

  // Whether a request runs whose result has not been applied yet.
  bool isPending() const { return state_->pending; }
  quint64 generation() const { return state_->generation; }

 private:
  struct State {
    quint64 generation = 0;
    bool pending = false;
    CancellationToken token;
  };

  QPointer<QObject> receiver_;
  std::shared_ptr<State> state_;
};

}  // namespace pellworth
