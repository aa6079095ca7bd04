/*
 * Checks a counting semaphore whose waiters are callbacks or blocked threads, each told by a bool
 * whether it got a permit. The single-threaded tests read their results straight after the call
 * that should cause them, so they also require callbacks to run inside wait, signal, cancel or the
 * destructor, with no event loop. The threaded tests share atomics with their workers and join
 * them before the final checks.
 */
#include "Concurrency/AsyncSemaphore.h"
#include "TimeBounds.h"

#include <QTest>
#include <QThread>
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using pellworth::AsyncSemaphore;
using pellworth::CancellationToken;

namespace {

TEST(AsyncSemaphore, ThirdWaitQueuesUntilASignalHandsItThePermit) {
  AsyncSemaphore semaphore(2);
  QList<QString> events;
  semaphore.wait([&](bool ok) { events << QString("a:%1").arg(ok); });
  semaphore.wait([&](bool ok) { events << QString("b:%1").arg(ok); });
  semaphore.wait([&](bool ok) { events << QString("c:%1").arg(ok); });
  // The bool is formatted as a number, so "a:1" records a grant and "a:0" a wait that ended
  // without a permit.
  EXPECT_EQ(events, (QList<QString>{"a:1", "b:1"}));
  EXPECT_EQ(semaphore.availableCount(), 0);
  EXPECT_EQ(semaphore.waitingCount(), 1);
  semaphore.signal();
  EXPECT_EQ(events.last(), "c:1");
  // The signalled permit passes straight to c, so the count stays at 0 instead of rising to 1.
  EXPECT_EQ(semaphore.availableCount(), 0);
  EXPECT_EQ(semaphore.waitingCount(), 0);
}

TEST(AsyncSemaphore, ServesWaitersFirstInFirstOut) {
  AsyncSemaphore semaphore(0);
  QString order;
  // The name is captured by value because the callbacks run after the loop variable is gone.
  for (const char* name : {"A", "B", "C"}) semaphore.wait([&order, name](bool) { order += name; });
  EXPECT_TRUE(order.isEmpty());
  semaphore.signal();
  semaphore.signal();
  semaphore.signal();
  EXPECT_EQ(order, "ABC");
}

TEST(AsyncSemaphore, SurplusSignalsAreDroppedAndTryWaitNeverQueues) {
  AsyncSemaphore two(2);
  two.signal();
  // The initial count is also the upper limit, so a signal at 2 of 2 leaves 2.
  EXPECT_EQ(two.availableCount(), 2);

  AsyncSemaphore zero(0);
  zero.signal();
  EXPECT_EQ(zero.availableCount(), 0);
  EXPECT_FALSE(zero.tryWait());
  EXPECT_EQ(zero.waitingCount(), 0);

  AsyncSemaphore one(1);
  EXPECT_TRUE(one.tryWait());
  EXPECT_FALSE(one.tryWait());
  one.signal();
  EXPECT_EQ(one.availableCount(), 1);
}

TEST(AsyncSemaphore, ACancelledWaiterLeavesAtOnceAndThePermitGoesToTheNext) {
  AsyncSemaphore semaphore(0);
  const CancellationToken token = CancellationToken::create();
  QList<QString> events;
  semaphore.wait([&](bool ok) { events << QString("a:%1").arg(ok); }, token);
  semaphore.wait([&](bool ok) { events << QString("b:%1").arg(ok); });
  token.cancel();
  EXPECT_EQ(events, (QList<QString>{"a:0"}));
  EXPECT_EQ(semaphore.waitingCount(), 1);
  semaphore.signal();
  EXPECT_EQ(events, (QList<QString>{"a:0", "b:1"}));

  // A token cancelled beforehand takes no permit even when one is free.
  AsyncSemaphore free(1);
  // Starts true so that only a callback run with false can make the check below pass.
  bool acquired = true;
  free.wait([&](bool ok) { acquired = ok; }, token);
  EXPECT_FALSE(acquired);
  EXPECT_EQ(free.availableCount(), 1);
}

TEST(AsyncSemaphore, CancellingAfterTheGrantChangesNothing) {
  AsyncSemaphore semaphore(0);
  const CancellationToken token = CancellationToken::create();
  int calls = 0;
  semaphore.wait([&](bool ok) { calls += ok ? 1 : 100; }, token);
  semaphore.signal();
  token.cancel();
  // A second call reporting false would make this 101, and a lone refusal 100.
  EXPECT_EQ(calls, 1);
}

TEST(AsyncSemaphore, BlockingWaitersNeverExceedTheLimit) {
  AsyncSemaphore semaphore(3);
  std::atomic<int> inside{0}, most{0}, done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(semaphore.waitBlocking());
        const int now = ++inside;
        int seen = most.load();
        // A failed exchange reloads seen, so the loop ends once this thread has stored its count
        // or another has stored one at least as high.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        QThread::yieldCurrentThread();
        // Leaves the count before giving the permit back; the other way round, a newly admitted
        // thread could count 4 with only 3 permits out.
        --inside;
        semaphore.signal();
        ++done;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // 8 threads times 50 rounds.
  EXPECT_EQ(done.load(), 400);
  EXPECT_LE(most.load(), 3);
  EXPECT_EQ(semaphore.availableCount(), 3);
}

TEST(AsyncSemaphore, ABlockedWorkerReturnsFalseWhenCancelled) {
  AsyncSemaphore semaphore(0);
  const CancellationToken token = CancellationToken::create();
  std::atomic<int> result{-1};
  std::jthread worker([&] { result = semaphore.waitBlocking(token) ? 1 : 0; });
  while (semaphore.waitingCount() == 0) QThread::msleep(1);
  // The worker is already queued here, so this cancels a blocked wait and not one yet to begin.
  token.cancel();
  ASSERT_TRUE(pellworth::test::waitFor([&] { return result.load() != -1; }, 5000));
  worker.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(semaphore.waitingCount(), 0);
  semaphore.signal();
  EXPECT_EQ(semaphore.availableCount(), 0);  // limit 0: the permit is not kept
}

TEST(AsyncSemaphore, DestroyingItTellsQueuedWaitersThereIsNoPermit) {
  auto semaphore = std::make_unique<AsyncSemaphore>(0);
  const CancellationToken token = CancellationToken::create();
  // -1 means the callback has not run, which keeps that apart from a false stored as 0.
  int result = -1;
  semaphore->wait([&](bool ok) { result = ok; }, token);
  semaphore.reset();
  EXPECT_EQ(result, 0);
  token.cancel();  // the semaphore is gone; nothing runs twice
  EXPECT_EQ(result, 0);
}

}  // namespace
