#pragma once

#include "ObjectStore/ManagedObjectContext.h"

#include <QThread>

#include <memory>
#include <utility>

namespace pellworth {

// Work for a worker that reads or writes the store of `from` through a background context of its
// own: `withWorkerContext(from, work)` makes the context on the calling thread and gives back a
// callable, move-only, that runs `work(context)` on the thread that calls it. The context belongs
// to no thread until then; it becomes the worker's, and goes as the work returns (or throws), on
// that worker. So the place that starts the work never holds the context, and whichever side ends
// first, a context is destroyed on the thread that used it (one never used goes with the callable,
// belonging to no thread).
template <typename Work>
class WorkerContext {
 public:
  WorkerContext(const ManagedObjectContext& from, Work work)
      : context_(from.newBackgroundContext()), work_(std::move(work)) {
    context_->moveToThread(nullptr);
  }
  WorkerContext(WorkerContext&&) noexcept = default;
  WorkerContext& operator=(WorkerContext&&) noexcept = default;
  WorkerContext(const WorkerContext&) = delete;
  WorkerContext& operator=(const WorkerContext&) = delete;

  // Runs once.
  decltype(auto) operator()() {
    const std::shared_ptr<ManagedObjectContext> context = std::exchange(context_, nullptr);
    Q_ASSERT(context && context.use_count() == 1);
    context->moveToThread(QThread::currentThread());
    return work_(*context);
  }

 private:
  std::shared_ptr<ManagedObjectContext> context_;
  Work work_;
};

template <typename Work>
WorkerContext<Work> withWorkerContext(const ManagedObjectContext& from, Work work) {
  return WorkerContext<Work>(from, std::move(work));
}

}  // namespace pellworth
