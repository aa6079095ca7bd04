#pragma once

#include "Concurrency/HandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

// Which pool serves which work, and why: docs/ARCHITECTURE.md, "Threads and locks".
namespace pellworth {

inline bool isMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

namespace detail {

// A call queued to the main thread. Like a pool's task it is made whole before it is handed
// over, and the main thread takes it over by its address before it reads any of it: Qt only
// passes the pointer along.
class QueuedCall : public QEvent {
 public:
  QueuedCall() : QEvent(QEvent::MetaCall) {}
  virtual void run() = 0;
};

// Posts `call` to the receiver of queued calls, which lives on the main thread for the whole
// process and runs them in the order they were posted. Takes ownership.
void postQueuedCall(QueuedCall* call);

// Queues `call` to the main thread's event loop; drops it when there is no application.
template <typename Call>
void queueOnMainThread(Call call) {
  class Queued final : public QueuedCall {
   public:
    explicit Queued(Call call) : call_(std::move(call)) {}
    ~Queued() override { takeOver(this); }  // also when the application drops it unrun
    void run() override {
      takeOver(this);
      call_();
    }

   private:
    Call call_;
  };
  if (!QCoreApplication::instance()) return;
  auto* queued = new Queued(std::move(call));
  handOver(queued);
  postQueuedCall(queued);
}

// While it lives, the task of a ComputePool that made it holds a turn of the compute budget.
class ComputeTurn {
 public:
  explicit ComputeTurn(const QThreadPool& pool);
  ~ComputeTurn();
  ComputeTurn(const ComputeTurn&) = delete;
  ComputeTurn& operator=(const ComputeTurn&) = delete;

 private:
  bool held_ = false;
};

}  // namespace detail

// Starts `task` on `pool`, for work nobody waits for (a file's writing, a large value's freeing).
// What this thread did before is ordered before the task, and the task before a waitForPool that
// follows it (the pool's own lock does both, out of ThreadSanitizer's sight). The runnable is made
// whole before it is handed over, so the pool only passes a pointer, and the worker takes it over
// by its address before it reads any of it.
template <typename Task>
void startInBackground(QThreadPool& pool, Task task) {
  class Run final : public QRunnable {
   public:
    Run(QThreadPool& pool, Task task) : pool_(pool), task_(std::move(task)) {}
    void run() override {
      detail::takeOver(this);
      {
        const detail::ComputeTurn turn(pool_);
        task_();
      }
      detail::handOver(&pool_);
    }

   private:
    QThreadPool& pool_;
    Task task_;
  };
  auto* run = new Run(pool, std::move(task));
  detail::handOver(run);
  pool.start(run);
}

// Runs `work` on the main thread and hands back its result or rethrows its exception; runs it
// at once when called there. A worker blocks until the main thread's event loop has run it, so
// the main thread must never wait for such a worker (it spins its event loop instead).
template <typename Work>
auto runOnMainThread(Work&& work) -> std::invoke_result_t<Work&> {
  using Result = std::invoke_result_t<Work&>;
  if (isMainThread()) return work();
  std::promise<Result> promise;
  std::future<Result> result = promise.get_future();
  detail::queueOnMainThread([&work, &promise] {
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
        promise.set_value();
      } else {
        promise.set_value(work());
      }
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  });
  return result.get();
}

// The one way to reach the main thread without waiting: runs `work` there on a later turn of its
// event loop, in the order of posting, from a worker or from the main thread itself (once the
// event in hand has been handled). Through the queue of our own, whose hand-off ThreadSanitizer
// sees.
template <typename Work>
void postToMainThread(Work work) {
  detail::queueOnMainThread(std::move(work));
}

// The same, dropped when `context` has been destroyed by then. From a worker, pass `context` as a
// QPointer made while it surely lived, or as a pointer only while something else keeps it alive.
template <typename Context, typename Work>
void postToMainThread(QPointer<Context> context, Work work) {
  detail::queueOnMainThread([context = std::move(context), work = std::move(work)]() mutable {
    if (context) work();
  });
}

template <typename Work>
void postToMainThread(QObject* context, Work work) {
  postToMainThread(QPointer<QObject>(context), std::move(work));
}

// The compute budget: how many tasks the pools that only compute (ComputePool: the background
// pool, the image cache's decoding) run at once, together. One processor fewer than the process
// may use, so the main thread's next turn finds one free instead of waiting behind our own workers,
// but never fewer than two (on two processors, both), so one long query does not hold every list.
int processorWorkThreads();

// A pool of work for the processors alone. Each such pool keeps processorWorkThreads() threads, but
// its tasks share the one budget with every other ComputePool: a task beyond it waits, on its
// thread and in the order of asking, until a running one ends; so such a task never waits for
// another ComputePool's task, whose turn it might hold up.
class ComputePool final : public QThreadPool {
 public:
  explicit ComputePool(const QString& name);
  // How many tasks wait for a turn of the budget now, over every ComputePool.
  static int waitingForTurn();
};

// The threads on which work runs that waits for nothing but the disk and the CPU: a list's rows, a
// count, a catalog search, the settings file's writing. Qt's global pool is left to Qt itself: its
// image conversions, smooth scaling and blended fills split large jobs across that pool and wait
// for them on the painting thread, so a global pool busy with our queries would hold up a paint
// until they end. A ComputePool. Never destroyed.
QThreadPool& backgroundPool();

// The threads on which the collection services do their blocking work (price requests,
// keyring calls, store blocks). The pool is never destroyed; quitting drains it with
// drainPools, which keeps serving the main thread's events to workers that wait for them.
QThreadPool& servicePool();

// The kinds of work that wait for a remote server. Each has a lane of its own, so a silent host of
// one kind (a booklet lookup that hangs for its 60 s) never holds a thread that another kind needs
// (a catalog check, a price load). Pictures have theirs in the image cache.
enum class NetworkLane { instructions, catalog, prices, updates };

// The threads of one lane: booklet lookups; the catalog's update check and its download-and-build
// run; price requests and price loads; the software-update check. Each lane is bounded and its
// threads mostly sleep; each wait is bounded by its request's time-out, and quitting cancels every
// request before it drains the lanes with the other pools. Never destroyed.
QThreadPool& networkLane(NetworkLane lane);

// The background pool, the service pool and every network lane: what quitting drains, besides the
// pools that services keep of their own.
QList<QThreadPool*> sharedPools();

// Waits up to `timeoutMs` (-1: without end) until `pool` has finished its work, without running
// the main thread's events. Returns whether it did; what that work did is then ordered before
// what follows.
bool waitForPool(QThreadPool& pool, int timeoutMs = -1);

// Waits until every pool has finished its work, running the main thread's events meanwhile (a
// worker may wait for the main thread, and finished work posts its results there). Gives up
// after `timeoutMs`; returns whether the pools went idle. Main thread only.
bool drainPools(const QList<QThreadPool*>& pools, int timeoutMs);

}  // namespace pellworth
