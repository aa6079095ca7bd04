#include "Concurrency/ServiceThreads.h"

#include "Concurrency/AsyncSemaphore.h"

#include <QDeadlineTimer>
#include <QEventLoop>

#include <algorithm>
#include <array>
#include <atomic>

#ifdef PELLWORTH_MIMALLOC
#include <mimalloc.h>
#endif

namespace pellworth {

namespace {

#ifdef PELLWORTH_MIMALLOC
// mimalloc gives emptied pages back to the system soon after they empty, each time with a flush
// of every processor's address cache; a view that frees its rows and reads them again paid that
// over and over (a first spreadsheet open blocked far longer than with glibc's malloc). Emptied
// pages are kept a second, as glibc keeps its heap.
[[maybe_unused]] const bool kEmptiedPagesKept = [] {
  mi_option_set(mi_option_decommit_delay, 1000);
  return true;
}();
#endif

// The receiver of queued calls, once made.
std::atomic<const QObject*> queuedCallReceiver{nullptr};

#ifdef PELLWORTH_THREAD_SANITIZER
// A queued call is written by its worker before it is handed over. Qt passes every event to this
// hook before any event filter or receiver sees it (application-wide filters included, which see
// every event first), so nothing of ours reads a queued call before the main thread takes it over.
bool takeOverQueuedCall(void** notified) {
  if (notified[0] == queuedCallReceiver.load(std::memory_order_relaxed)) detail::takeOver(notified[1]);
  return false;
}

// Registered before main, while the process has one thread: Qt keeps its hooks without a lock.
[[maybe_unused]] const bool kQueuedCallsTakenOver =
    QInternal::registerCallback(QInternal::EventNotifyCallback, takeOverQueuedCall);
#endif

// Lives on the main thread for the whole process and runs the calls queued to it.
class QueuedCallReceiver final : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::MetaCall) return QObject::event(event);
    static_cast<detail::QueuedCall*>(event)->run();
    return true;
  }
};

}  // namespace

int processorWorkThreads() { return std::max(2, QThread::idealThreadCount() - 1); }

namespace {

// Never destroyed: a pool's last task may end after static destruction began.
AsyncSemaphore& computeBudget() {
  static AsyncSemaphore* const budget = new AsyncSemaphore(processorWorkThreads());
  return *budget;
}

}  // namespace

ComputePool::ComputePool(const QString& name) {
  setObjectName(name);
  setMaxThreadCount(processorWorkThreads());
}

int ComputePool::waitingForTurn() { return computeBudget().waitingCount(); }

detail::ComputeTurn::ComputeTurn(const QThreadPool& pool)
    : held_(dynamic_cast<const ComputePool*>(&pool) != nullptr && computeBudget().waitBlocking()) {}

detail::ComputeTurn::~ComputeTurn() {
  if (held_) computeBudget().signal();
}

QThreadPool& backgroundPool() {
  static QThreadPool* const pool = new ComputePool(QStringLiteral("Background"));
  return *pool;
}

QThreadPool& servicePool() {
  static QThreadPool* const pool = [] {
    auto* created = new QThreadPool;
    created->setObjectName(QStringLiteral("CollectionServices"));
    created->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    return created;
  }();
  return *pool;
}

QThreadPool& networkLane(NetworkLane lane) {
  struct Lane {
    const char* name;
    int threads;
  };
  // Wide enough that a few slow hosts of a kind still leave threads for that kind's next request;
  // the catalog runs one check and one build at a time.
  static constexpr std::array<Lane, 4> kLanes{{{"Instructions", 16}, {"Catalog", 4}, {"Prices", 8}, {"Updates", 2}}};
  static const std::array<QThreadPool*, kLanes.size()> pools = [] {
    std::array<QThreadPool*, kLanes.size()> made{};
    for (std::size_t i = 0; i < kLanes.size(); ++i) {
      made[i] = new QThreadPool;
      made[i]->setObjectName(QString::fromLatin1(kLanes[i].name));
      made[i]->setMaxThreadCount(kLanes[i].threads);
    }
    return made;
  }();
  return *pools.at(std::size_t(lane));
}

void detail::postQueuedCall(QueuedCall* call) {
  static QObject* const receiver = [] {
    auto* made = new QueuedCallReceiver;
    made->moveToThread(QCoreApplication::instance()->thread());
    queuedCallReceiver.store(made, std::memory_order_relaxed);
    return made;
  }();
  QCoreApplication::postEvent(receiver, call);
}

bool waitForPool(QThreadPool& pool, int timeoutMs) {
  if (!pool.waitForDone(timeoutMs)) return false;
  detail::takeOver(&pool);
  return true;
}

QList<QThreadPool*> sharedPools() {
  return {&backgroundPool(),
          &servicePool(),
          &networkLane(NetworkLane::instructions),
          &networkLane(NetworkLane::catalog),
          &networkLane(NetworkLane::prices),
          &networkLane(NetworkLane::updates)};
}

namespace {

bool allIdle(const QList<QThreadPool*>& pools, int waitMs) {
  bool idle = true;
  for (QThreadPool* pool : pools) idle = waitForPool(*pool, idle ? waitMs : 0) && idle;
  return idle;
}

}  // namespace

bool drainPools(const QList<QThreadPool*>& pools, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (allIdle(pools, 10)) {
      // What the last work posted may start more; idle twice in a row with the events run
      // between is idle for good.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (allIdle(pools, 0)) return true;
    }
    if (deadline.hasExpired()) return false;
  }
}

}  // namespace pellworth
