/*
 * Checks a limiter that allows a number of calls within a sliding interval. The fake clock records
 * requested sleeps in milliseconds, so the tests compare exact waits without real delays. By
 * default a sleep also moves that clock on; switching this off models callers that all arrive
 * before anyone wakes.
 */
#include "Pacing/RateLimiter.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace pellworth {
namespace {

using test::FakePacingClock;

TEST(RateLimiterTest, FullWindowWaitsForItsOldestEntry) {
  FakePacingClock clock;
  RateLimiter limiter(4, 60.0, clock.clock());
  for (int i = 0; i < 4; ++i) limiter.acquire();
  EXPECT_TRUE(clock.sleeps().isEmpty());
  // The four entries date from second 0 and leave the 60 second window at 60. At second 10 the
  // fifth call therefore waits 50 seconds.
  clock.advance(10);
  limiter.acquire();
  EXPECT_EQ(clock.sleeps(), QList<qint64>{50000});
}

TEST(RateLimiterTest, SecondCallSleepsTheRestOfTheInterval) {
  FakePacingClock clock;
  RateLimiter limiter(1, 1.5, clock.clock());
  limiter.acquire();
  // 1.5 seconds less the 0.4 already passed leaves 1100 ms.
  clock.advance(0.4);
  limiter.acquire();
  EXPECT_EQ(clock.sleeps(), QList<qint64>{1100});
}

TEST(RateLimiterTest, EntriesExactlyOneIntervalOldHaveLeftTheWindow) {
  FakePacingClock clock;
  RateLimiter limiter(1, 1.5, clock.clock());
  limiter.acquire();
  clock.advance(1.5);
  limiter.acquire();
  clock.advance(3600);
  limiter.acquire();
  EXPECT_TRUE(clock.sleeps().isEmpty());
}

// Callers that find the window full at the same moment each get their own slot.
TEST(RateLimiterTest, WaitingCallersNeverShareASlot) {
  FakePacingClock clock;
  clock.setAdvanceOnSleep(false);  // every caller arrives before anyone has woken
  RateLimiter limiter(1, 1.5, clock.clock());
  for (int i = 0; i < 4; ++i) limiter.acquire();
  EXPECT_EQ(clock.sleeps(), (QList<qint64>{1500, 3000, 4500}));

  FakePacingClock wide;
  wide.setAdvanceOnSleep(false);
  RateLimiter three(3, 1.0, wide.clock());
  // Three calls go at once, the next three wait one second and the seventh waits two.
  for (int i = 0; i < 7; ++i) three.acquire();
  EXPECT_EQ(wide.sleeps(), (QList<qint64>{1000, 1000, 1000, 2000}));
}

TEST(RateLimiterTest, ConcurrentCallersGetDistinctSlots) {
  FakePacingClock clock;
  clock.setAdvanceOnSleep(false);
  RateLimiter limiter(2, 1.0, clock.clock());
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { limiter.acquire(); });
  for (std::thread& thread : threads) thread.join();
  // Threads reach the limiter in no fixed order, so the waits are sorted before comparing.
  QList<qint64> waits = clock.sleeps();
  std::sort(waits.begin(), waits.end());
  // Two go at once, then two per second.
  EXPECT_EQ(waits, (QList<qint64>{1000, 1000, 2000, 2000, 3000, 3000}));
}

TEST(RateLimiterTest, CancelledWaitReturnsEarly) {
  // Without a clock argument the limiter runs on its default one, so a cancellation that failed to
  // end the wait would stall the test.
  RateLimiter limiter(1, 3600.0);
  limiter.acquire();
  const CancellationToken token = CancellationToken::create();
  token.cancel();
  limiter.acquire(token);  // would otherwise sleep an hour
  SUCCEED();
}

}  // namespace
}  // namespace pellworth
