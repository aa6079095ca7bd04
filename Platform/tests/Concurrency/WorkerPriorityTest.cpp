#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QObject>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

using namespace pellworth;

namespace {

int threadNiceness() { return getpriority(PRIO_PROCESS, gettid()); }

struct Pool {
  const char* name;
  std::function<QThreadPool&()> pool;
};

// Work on any of our pools, however it is started, runs nicer than the main thread, so the window's
// turns preempt it when they compete for a processor.
TEST(WorkerPriority, EveryPoolsWorkYieldsToTheMainThread) {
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
  const int expected = std::min(main + detail::kWorkerNicenessAboveMain, 19);
  for (const Pool& each : pools) {
    SCOPED_TRACE(each.name);
    const QFuture<int> niceness = runOnPool(each.pool(), [] { return threadNiceness(); });
    // Read once the worker has let its reference go: the last one frees the result, and a free on
    // the worker after this read would be ordered only inside Qt.
    ASSERT_TRUE(waitForPool(each.pool(), test::timeBound(5000)));
    EXPECT_EQ(niceness.result(), expected);
    QObject receiver;
    int delivered = -100;
    runInBackground(each.pool(), &receiver, [] { return threadNiceness(); }, [&](int niceness) { delivered = niceness; });
    ASSERT_TRUE(drainPools({&each.pool()}, test::timeBound(5000)));
    EXPECT_EQ(delivered, expected);
  }
  EXPECT_EQ(threadNiceness(), main);
}

}  // namespace
