#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "PoolFutures.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QObject>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <functional>

using namespace pellworth;

namespace {

int threadNiceness() { return getpriority(PRIO_PROCESS, gettid()); }

struct Pool {
  const char* name;
  std::function<QThreadPool&()> pool;
};

// Work on any of our pools, however it is started, runs at the main thread's priority: beside other
// programs of the user's login, a worker ten steps nicer got a tenth of a processor, and the work a
// window waited for (an import, a catalog build) took ten times as long. Threads of Qt's global pool
// that a worker's work starts (a large image's smooth scaling) run at it too: the painting thread
// waits for them.
TEST(WorkerPriority, EveryPoolsWorkRunsAtTheMainThreadsPriority) {
  static QThreadPool ownPool;  // as the image cache keeps its own
  const Pool pools[] = {
      {"background", []() -> QThreadPool& { return backgroundPool(); }},
      {"service", []() -> QThreadPool& { return servicePool(); }},
      {"instructions lane", []() -> QThreadPool& { return networkLane(NetworkLane::instructions); }},
      {"catalog lane", []() -> QThreadPool& { return networkLane(NetworkLane::catalog); }},
      {"prices lane", []() -> QThreadPool& { return networkLane(NetworkLane::prices); }},
      {"updates lane", []() -> QThreadPool& { return networkLane(NetworkLane::updates); }},
      {"a pool of its own", []() -> QThreadPool& { return ownPool; }},
  };
  const int main = threadNiceness();
  for (const Pool& each : pools) {
    SCOPED_TRACE(each.name);
    const QFuture<int> niceness = test::runOnPool(each.pool(), [] { return threadNiceness(); });
    // Read once the worker has let its reference go: the last one frees the result, and a free on
    // the worker after this read would be ordered only inside Qt.
    ASSERT_TRUE(waitForPool(each.pool(), test::timeBound(5000)));
    EXPECT_EQ(niceness.result(), main);
    QObject receiver;
    int delivered = -100;
    runInBackground(each.pool(), &receiver, [] { return threadNiceness(); }, [&](int niceness) { delivered = niceness; });
    ASSERT_TRUE(drainPools({&each.pool()}, test::timeBound(5000)));
    EXPECT_EQ(delivered, main);
  }
  EXPECT_EQ(threadNiceness(), main);
}

// A thread of Qt's global pool is made by the thread whose task needs one, and inherits its
// priority; one that our worker makes runs at the main thread's.
TEST(WorkerPriority, QtsGlobalPoolThreadMadeByAWorkerRunsAtTheMainThreadsPriority) {
  QThreadPool& global = *QThreadPool::globalInstance();
  const int threads = global.maxThreadCount();
  // Every thread the global pool has is held, so the worker's task needs a new one.
  std::atomic<bool> release{false};
  std::atomic<int> held{0};
  for (int i = 0; i < threads; ++i) {
    startInBackground(global, [&] {
      ++held;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  ASSERT_TRUE(test::waitFor([&] { return held == threads; }));
  global.setMaxThreadCount(threads + 1);
  std::atomic<int> madeByWorker{-100};
  (void)test::runOnPool(backgroundPool(), [&madeByWorker] {
    startInBackground(*QThreadPool::globalInstance(), [&madeByWorker] { madeByWorker = threadNiceness(); });
  });
  ASSERT_TRUE(waitForPool(backgroundPool(), test::timeBound(5000)));
  release = true;
  ASSERT_TRUE(waitForPool(global, test::timeBound(5000)));
  global.setMaxThreadCount(threads);
  EXPECT_EQ(madeByWorker.load(), threadNiceness());
}

}  // namespace
