#include "Concurrency/ServiceThreads.h"

#include <QDeadlineTimer>
#include <QEventLoop>

namespace pellworth {

namespace {

// Enough that waits for several silent servers at once still leave threads for the others.
constexpr int kNetworkThreads = 64;

// Lives on the main thread for the whole process and runs the calls queued to it.
class QueuedCallReceiver final : public QObject {
 public:
  bool event(QEvent* event) override {
    detail::takeOver(event);  // a queued call is written by its worker before it is handed over
    if (event->type() != QEvent::MetaCall) return QObject::event(event);
    static_cast<detail::QueuedCall*>(event)->run();
    return true;
  }
};

}  // namespace

QThreadPool& backgroundPool() {
  static QThreadPool* const pool = [] {
    auto* created = new QThreadPool;
    created->setObjectName(QStringLiteral("Background"));
    created->setMaxThreadCount(QThread::idealThreadCount());
    return created;
  }();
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

QThreadPool& networkPool() {
  static QThreadPool* const pool = [] {
    auto* created = new QThreadPool;
    created->setObjectName(QStringLiteral("NetworkWaits"));
    created->setMaxThreadCount(kNetworkThreads);
    return created;
  }();
  return *pool;
}

void detail::postQueuedCall(QueuedCall* call) {
  static QObject* const receiver = [] {
    auto* made = new QueuedCallReceiver;
    made->moveToThread(QCoreApplication::instance()->thread());
    return made;
  }();
  QCoreApplication::postEvent(receiver, call);
}

bool waitForPool(QThreadPool& pool, int timeoutMs) {
  if (!pool.waitForDone(timeoutMs)) return false;
  detail::takeOver(&pool);
  return true;
}

QList<QThreadPool*> sharedPools() { return {&backgroundPool(), &servicePool(), &networkPool()}; }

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
