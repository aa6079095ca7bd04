#pragma once

#include "Concurrency/HandOff.h"
#include "Concurrency/ServiceThreads.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

// Futures that finish on the worker, for tests that wait for pool work without the main thread's
// event loop (the application's own work comes back through postToMainThread, runInBackground or
// runForMainThread: docs/ARCHITECTURE.md, "Threads and locks").
namespace pellworth::test {

// The channel on which the work behind `future` hands over what it did before it finished: a
// thread that has seen the future finished (Qt orders that inside its own library) takes it over
// to order itself after that work, and after no other.
template <typename T>
const void* finishedWorkOf(const QFuture<T>& future) {
  return &QFutureInterfaceBase::get(future).mutex();
}

// Runs `work` on `pool`; the future carries its result, or the very exception it threw (so
// callers can catch it by type with onFailed).
template <typename Work>
auto runOnPool(QThreadPool& pool, Work work) -> QFuture<std::invoke_result_t<Work&>> {
  using Result = std::invoke_result_t<Work&>;
  auto promise = std::make_shared<QPromise<Result>>();
  QFuture<Result> future = promise->future();
  promise->start();
  pellworth::startInBackground(pool, [promise, finished = finishedWorkOf(future), work = std::move(work)]() mutable {
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
      } else {
        promise->addResult(work());
      }
    } catch (...) {
      promise->setException(std::current_exception());
    }
    pellworth::detail::handOver(finished);
    promise->finish();
  });
  return future;
}

}  // namespace pellworth::test
