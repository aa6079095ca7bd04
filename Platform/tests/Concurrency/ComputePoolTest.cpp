#include "Concurrency/ServiceThreads.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

// The background pool and a pool of the image cache's kind each keep a thread per turn of the
// budget; with both full of work, the tasks running at once never exceed the budget and the
// rest wait for a turn.
TEST(ComputePool, TwoComputePoolsTogetherNeverRunMoreThanTheBudget) {
  const int budget = pellworth::processorWorkThreads();
  pellworth::ComputePool decoding(QStringLiteral("Decoding"));
  QThreadPool& background = pellworth::backgroundPool();
  ASSERT_EQ(background.maxThreadCount(), budget);
  ASSERT_EQ(decoding.maxThreadCount(), budget);

  std::atomic<int> running = 0;
  std::atomic<int> mostAtOnce = 0;
  QSemaphore release;
  const auto task = [&] {
    const int now = ++running;
    int most = mostAtOnce;
    while (most < now && !mostAtOnce.compare_exchange_weak(most, now)) {
    }
    release.tryAcquire(1, pellworth::test::timeBound(10000));
    --running;
  };
  for (int i = 0; i < budget; ++i) {
    pellworth::startInBackground(background, task);
    pellworth::startInBackground(decoding, task);
  }
  // Every thread of both pools has its task: running it, or waiting for a turn.
  const QDeadlineTimer deadline(pellworth::test::timeBound(10000));
  while (running + pellworth::ComputePool::waitingForTurn() < 2 * budget && !deadline.hasExpired())
    QThread::msleep(1);
  EXPECT_EQ(running, budget);
  EXPECT_EQ(pellworth::ComputePool::waitingForTurn(), budget);

  release.release(2 * budget);
  ASSERT_TRUE(pellworth::waitForPool(background, pellworth::test::timeBound(10000)));
  ASSERT_TRUE(pellworth::waitForPool(decoding, pellworth::test::timeBound(10000)));
  EXPECT_EQ(mostAtOnce, budget);
}

}  // namespace
