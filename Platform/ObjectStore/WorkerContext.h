#pragma once

#include "ObjectStore/ManagedObjectContext.h"

#include <QThread>

#include <memory>

namespace pellworth {

// A background context over the store of `from`, made on the calling thread for one piece of work
// that a worker runs: it belongs to no thread until the worker first uses it, so the worker never
// touches the context it came from. Capture it by value in the work; the last copy lets the
// context go where the work ends, on the worker.
class WorkerContext {
 public:
  explicit WorkerContext(const ManagedObjectContext& from) : context_(from.newBackgroundContext()) {
    context_->moveToThread(nullptr);
  }

  // On the worker: the context, now the worker thread's.
  ManagedObjectContext& operator*() const {
    if (context_->thread() != QThread::currentThread()) context_->moveToThread(QThread::currentThread());
    return *context_;
  }
  ManagedObjectContext* operator->() const { return &**this; }

 private:
  std::shared_ptr<ManagedObjectContext> context_;
};

}  // namespace pellworth
