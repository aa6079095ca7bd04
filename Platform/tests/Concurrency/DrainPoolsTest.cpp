#include "Concurrency/MainThreadFutures.h"
#include "Concurrency/ServiceThreads.h"
#include "PoolFutures.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace pellworth;

namespace {

// A worker that waits for the main thread is served while the pools drain (waiting without the
// events would never end), and work that a finished result starts on the main thread is waited
// for too.
TEST(DrainPools, ServesWorkersWaitingForTheMainThreadAndWaitsForWorkTheirResultsStart) {
  QThreadPool pool;
  std::atomic<bool> followUpDone{false};
  runForMainThread(
      pool, qApp,
      [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return runOnMainThread([] { return 7; });
      },
      [&](int) {
        test::runOnPool(pool, [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          followUpDone = true;
        });
      });
  EXPECT_TRUE(drainPools({&pool, &servicePool()}, test::timeBound(5000)));
  EXPECT_TRUE(followUpDone);
  EXPECT_EQ(pool.activeThreadCount(), 0);
}

// Plain data handed between threads only through the pools, a queued call and the drain: a build
// with ThreadSanitizer reports a race here unless each hand-off orders its two sides.
TEST(DrainPools, OrderWhatTheyHandOverForTheThreadSanitizer) {
  QThreadPool pool;
  std::vector<int> steps{1};
  test::runOnPool(pool, [&] {
    steps.push_back(2);
    postToMainThread([&] { steps.push_back(3); });
  });
  ASSERT_TRUE(drainPools({&pool}, test::timeBound(5000)));
  test::runOnPool(pool, [&] { steps.push_back(4); });
  ASSERT_TRUE(drainPools({&pool}, test::timeBound(5000)));
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
}

// An application-wide event filter reads every event before its receiver does, a call queued from
// a worker included: a build with ThreadSanitizer reports a race here unless the main thread has
// taken the call over before the filter reads it. The main thread learns of the call only through
// Qt's own lock (it reads no wake-up and finds no pool idle first), as when it is busy while the
// call is posted.
TEST(DrainPools, OrderAQueuedCallBeforeApplicationWideEventFilters) {
  class TypeReader : public QObject {
   public:
    int seen = 0;

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MetaCall) ++seen;
      return false;
    }
  } filter;
  qApp->installEventFilter(&filter);
  QThreadPool pool;
  std::atomic<bool> posted{false};
  bool ran = false;
  test::runOnPool(pool, [&] {
    postToMainThread([&] { ran = true; });
    posted.store(true, std::memory_order_relaxed);  // no ordering ThreadSanitizer sees
  });
  while (!posted.load(std::memory_order_relaxed)) QThread::msleep(1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  qApp->removeEventFilter(&filter);
  ASSERT_TRUE(waitForPool(pool, test::timeBound(5000)));
  EXPECT_TRUE(ran);
  EXPECT_GE(filter.seen, 1);
}

TEST(DrainPools, GivesUpAfterTheTimeOnWorkThatDoesNotEnd) {
  QThreadPool pool;
  std::atomic<bool> release{false};
  test::runOnPool(pool, [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(drainPools({&pool}, 100));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  release = true;
  waitForPool(pool);
}

}  // namespace
