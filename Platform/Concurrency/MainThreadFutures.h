#pragma once

#include "CancellationToken.h"
#include "Concurrency/BackgroundWork.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Futures whose result the main thread uses, and which therefore finish there: docs/ARCHITECTURE.md,
// "Threads and locks".
namespace pellworth {

namespace detail {

// What a worker hands to the main thread: the work's result, or the exception it threw.
template <typename Result>
struct Outcome {
  std::optional<Result> value;
  std::exception_ptr error;
};

template <>
struct Outcome<void> {
  std::exception_ptr error;
};

template <typename Work>
auto outcomeOf(Work& work) -> Outcome<std::invoke_result_t<Work&>> {
  using Result = std::invoke_result_t<Work&>;
  try {
    if constexpr (std::is_void_v<Result>) {
      work();
      return {};
    } else {
      return {work(), nullptr};
    }
  } catch (...) {
    if constexpr (std::is_void_v<Result>) {
      return {std::current_exception()};
    } else {
      return {std::nullopt, std::current_exception()};
    }
  }
}

// What `next` makes of a result of type Result (of nothing for void).
template <typename Next, typename Result>
struct NextResult {
  using type = std::invoke_result_t<Next&, Result&&>;
};
template <typename Next>
struct NextResult<Next, void> {
  using type = std::invoke_result_t<Next&>;
};

// Hands a result on as it is.
struct PassOn {
  template <typename T>
  T operator()(T&& value) const {
    return std::forward<T>(value);
  }
  void operator()() const {}
};

// Finishes `promise` with what `next` makes of `outcome`'s result, or with the exception that
// `outcome` holds (then `next` does not run) or that `next` threw.
template <typename T, typename Result, typename Next>
void settle(QPromise<T>& promise, Outcome<Result>&& outcome, Next& next) {
  if (outcome.error) {
    promise.setException(outcome.error);
  } else {
    try {
      const auto step = [&]() -> T {
        if constexpr (std::is_void_v<Result>) {
          return next();
        } else {
          return next(std::move(*outcome.value));
        }
      };
      if constexpr (std::is_void_v<T>) {
        step();
      } else {
        promise.addResult(step());
      }
    } catch (...) {
      promise.setException(std::current_exception());
    }
  }
  promise.finish();
}

// Finishes `promise` with `outcome` on the main thread. The caller gives up its reference, so the
// worker keeps none: the future's last reference, and its result with it, goes on the main
// thread too.
template <typename T>
void finishOnMainThread(std::shared_ptr<QPromise<T>> promise, Outcome<T> outcome) {
  queueOnMainThread([promise = std::move(promise), outcome = std::move(outcome)]() mutable {
    PassOn passOn;
    settle(*promise, std::move(outcome), passOn);
  });
}

}  // namespace detail

// Runs `work` on `pool`, then `next` with its result on the main thread while `context` lives.
// The future finishes on the main thread: with what `next` returned, with the exception that
// `work` threw (`next` does not run) or that `next` threw, or cancelled without running `next`
// when `context` was destroyed first. What the main thread attaches to the future (then,
// onFailed, a watcher) therefore runs there too. This is how a future's result reaches the main
// thread: QFuture::then(context, ...) on a worker's future would make that hop inside Qt, out of
// ThreadSanitizer's sight. Call on the main thread.
template <typename Work, typename Next = detail::PassOn>
auto runForMainThread(QThreadPool& pool, QObject* context, Work work, Next next = {})
    -> QFuture<typename detail::NextResult<Next, std::invoke_result_t<Work&>>::type> {
  using WorkResult = std::invoke_result_t<Work&>;
  using Result = typename detail::NextResult<Next, WorkResult>::type;
  Q_ASSERT(isMainThread());  // held on a worker, the future's last reference would free its result there
  auto promise = std::make_shared<QPromise<Result>>();
  QFuture<Result> future = promise->future();
  promise->start();
  detail::startOnPool(
      pool, [work = std::move(work)]() mutable { return detail::outcomeOf(work); }, CancellationToken::create(),
      [context = QPointer<QObject>(context), promise, next = std::move(next)](
          detail::Outcome<WorkResult> outcome) mutable {
        if (!context) {
          promise->future().cancel();
          promise->finish();
          return;
        }
        detail::settle(*promise, std::move(outcome), next);
      });
  return future;
}

// The one way to continue a future while its owner lives: runs `next` with the future's result
// while `owner` lives, and `failed` (given the std::exception, or nothing) when the future or `next`
// failed; neither once `owner` is gone, nor when the future was cancelled (as one still loading is
// at quit). For futures that finish on the main thread (runForMainThread, the image cache's
// runAsync), where both run inline as the future is settled. No context object: Qt 6.4 asserts that
// a context still lives when the future finishes, and a picture may finish after the application
// object is gone; no watcher, whose signals cost the main thread an event per future. Returns the
// continuation's future, which without `failed` carries the failure on. Call on the main thread.
template <typename T, typename Next>
QFuture<void> continueWhileAlive(QFuture<T> future, QObject* owner, Next next) {
  Q_ASSERT(isMainThread());
  QPointer<QObject> guard(owner);
  if constexpr (std::is_void_v<T>) {
    return future.then([guard, next = std::move(next)]() mutable {
      Q_ASSERT(isMainThread());  // a future a worker finished runs its continuation there
      if (guard) next();
    });
  } else {
    return future.then([guard, next = std::move(next)](const T& value) mutable {
      Q_ASSERT(isMainThread());
      if (guard) next(value);
    });
  }
}

template <typename T, typename Next, typename Failed>
QFuture<void> continueWhileAlive(QFuture<T> future, QObject* owner, Next next, Failed failed) {
  QPointer<QObject> guard(owner);
  QFuture<void> continued = continueWhileAlive(std::move(future), owner, std::move(next));
  if constexpr (std::is_invocable_v<Failed&, const std::exception&>) {
    return continued.onFailed([guard, failed = std::move(failed)](const std::exception& error) mutable {
      if (guard) failed(error);
    });
  } else {
    return continued.onFailed([guard, failed = std::move(failed)]() mutable {
      if (guard) failed();
    });
  }
}

}  // namespace pellworth
