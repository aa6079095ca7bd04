// The ruler of the benchmarks: a step counts the main thread's work up to and including the turn
// that ends it, and ends only when the window has painted.

#include "Concurrency/ServiceThreads.h"
#include "PaintsSeen.h"
#include "StepTiming.h"

#include <gtest/gtest.h>
#include <QPaintEvent>
#include <QWidget>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pellworth::benchmark {
namespace {

// Keeps the main thread busy for `ms` of its own processor time.
void spin(double ms) {
  const double start = threadProcessorMs();
  while (threadProcessorMs() - start < ms) {
  }
}

class SlowPaint : public QWidget {
 public:
  double paintMs = 0;

 protected:
  void paintEvent(QPaintEvent*) override { spin(paintMs); }
};

struct LastTurn {
  const char* name;
  double ms;
  // Starts the slow turn; the returned check holds once it has run.
  std::function<std::function<bool()>(SlowPaint&, PaintsSeen&, bool& ran)> start;
};

TEST(StepTimingTest, TheTurnThatEndsAStepIsCounted) {
  const LastTurn turns[] = {
      {"a posted call", 40,
       [](SlowPaint&, PaintsSeen&, bool& ran) {
         pellworth::postToMainThread([&ran] {
           spin(40);
           ran = true;
         });
         return std::function<bool()>([&ran] { return ran; });
       }},
      {"the window's own paint", 30,
       [](SlowPaint& window, PaintsSeen& paints, bool&) {
         window.paintMs = 30;
         window.update();
         return paints.painted(&window);
       }},
  };
  for (const LastTurn& turn : turns) {
    SCOPED_TRACE(turn.name);
    SlowPaint window;
    window.resize(200, 100);
    window.show();
    PaintsSeen paints;
    ASSERT_TRUE(turnLoopUntil(paints.painted(&window), 5000));
    bool ran = false;
    std::function<bool()> done;
    const StepTiming timing = timeStep([&] { done = turn.start(window, paints, ran); }, [&] { return done(); }, 5000);
    EXPECT_TRUE(timing.done);
    EXPECT_GE(timing.longestBlockMs, turn.ms);
    EXPECT_GE(timing.busyMs, turn.ms - 1);
  }
}

// A block keeps its fraction: truncated to whole milliseconds, a 15.9 ms block read 15 and
// escaped the 16 ms flag.
TEST(StepTimingTest, ABlockKeepsItsFraction) {
  struct Case {
    const char* name;
    std::function<void(bool& ran)> step;
  };
  const Case cases[] = {
      {"the step itself",
       [](bool& ran) {
         spin(15.9);
         ran = true;
       }},
      {"a posted call that ends it",
       [](bool& ran) {
         QTimer::singleShot(0, [&ran] {
           spin(15.9);
           ran = true;
         });
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    bool ran = false;
    const StepTiming timing = timeStep([&] { each.step(ran); }, [&] { return ran; }, 5000);
    EXPECT_TRUE(timing.done);
    EXPECT_GE(timing.longestBlockMs, 15.9);
    // A measured time is never a whole number of milliseconds but by a rare chance.
    EXPECT_NE(timing.longestBlockMs, std::floor(timing.longestBlockMs));
    EXPECT_NE(timing.totalMs, std::floor(timing.totalMs));
    EXPECT_GE(timing.busyMs, 15.8);
  }
}

// A block in which another thread holds the main thread's one processor shows that wait apart
// from the main thread's own work.
TEST(StepTimingTest, AWaitForAProcessorIsCountedApartFromOwnWork) {
  if (ProcessorWait().ms() < 0) GTEST_SKIP() << "this kernel does not keep run-queue delays";
  cpu_set_t before;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &before)) continue;
    CPU_SET(cpu, &one);
    break;
  }
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
  std::atomic<bool> stop{false};
  std::thread rival([&] {
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    while (!stop.load(std::memory_order_relaxed)) {
    }
  });
  bool ran = false;
  const StepTiming timing = timeStep(
      [&] {
        pellworth::postToMainThread([&ran] {
          spin(40);
          ran = true;
        });
      },
      [&] { return ran; }, 5000);
  stop = true;
  rival.join();
  pthread_setaffinity_np(pthread_self(), sizeof before, &before);
  EXPECT_TRUE(timing.done);
  EXPECT_GE(timing.busyMs, 39);
  // Sharing one processor, the 40 ms of its own work take about twice as long.
  EXPECT_GE(timing.waitingMs, 10);
}

// What the kernel's run-queue delay misses is told apart by where the thread was: in its event
// loop's poll past the poll's time-out, or outside it without switching away of its own accord, it
// was ready to run; it slept only up to the time-out, or outside the poll on a lock or the disk.
TEST(StepTimingTest, ABlockIsSplitByWhereTheThreadWasOffItsProcessor) {
  struct Case {
    const char* name;
    BlockReadings readings;
    double waitMs;
    double sleepMs;
  };
  const Case cases[] = {
      {"woken from its poll, then queued behind another thread",
       {9.0, 0.2, 0.0, 1, {8.5, 1.0, 0.0, 1}}, 7.8, 1.0},
      {"preempted in a turn, the kernel's delay missing it",
       {9.0, 0.5, 0.0, 1, {1.1, 1.0, 0.0, 1}}, 7.5, 1.0},
      {"preempted in a turn, the kernel's delay keeping it",
       {12.0, 3.0, 8.0, 1, {1.0, 1.0, 0.0, 1}}, 8.0, 1.0},
      {"asleep on a lock in a turn",
       {30.0, 0.5, 0.0, 2, {1.0, 1.0, 0.0, 1}}, 0.0, 29.5},
      {"a lock and a wait the kernel kept",
       {30.0, 0.5, 4.0, 2, {1.0, 1.0, 0.0, 1}}, 4.0, 25.5},
      {"the kernel's delay holding an earlier stretch's wait",
       {10.6, 3.5, 12.1, 1, {0.0, 0.0, 0.0, 0}}, 7.1, 0.0},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const Block block = splitBlock(each.readings);
    EXPECT_DOUBLE_EQ(block.ms, each.readings.ms);
    EXPECT_DOUBLE_EQ(block.busyMs, each.readings.busyMs);
    EXPECT_NEAR(block.waitingMs, each.waitMs, 1e-9);
    EXPECT_NEAR(block.ms - block.busyMs - block.waitingMs, each.sleepMs, 1e-9);
  }
  BlockReadings unknown{9.0, 0.2, -1, 1, {8.5, 1.0, 0.0, 1}};
  EXPECT_LT(splitBlock(unknown).waitingMs, 0) << "no run-queue delays kept: no wait is made up";
}

// The split needs the loop's waits: the event loop the tests and the programs run polls through
// the ruler's hook.
TEST(StepTimingTest, TheEventLoopsWaitsAreTimed) {
  const MainThreadHeartbeat heartbeat;
  const double before = detail::loopWaits().ms;
  turnLoopFor(30);
  EXPECT_GT(detail::loopWaits().ms - before, 10);
  EXPECT_GT(heartbeat.beats(), 0);
}

// A turn that sleeps on a lock a worker holds reads as sleep, not as a wait for a processor.
TEST(StepTimingTest, ASleepOnAWorkersLockReadsAsSleep) {
  std::mutex mutex;
  std::condition_variable released;
  bool free = false;
  bool ran = false;
  std::thread holder;
  const StepTiming timing = timeStep(
      [&] {
        holder = std::thread([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          const std::lock_guard lock(mutex);
          free = true;
          released.notify_one();
        });
        pellworth::postToMainThread([&] {
          std::unique_lock lock(mutex);
          released.wait(lock, [&] { return free; });
          ran = true;
        });
      },
      [&] { return ran; }, 5000);
  holder.join();
  EXPECT_TRUE(timing.done);
  if (timing.waitingMs < 0) GTEST_SKIP() << "this kernel does not keep run-queue delays";
  EXPECT_GE(timing.longestBlockMs - timing.busyMs - timing.waitingMs, 20);
}

}  // namespace
}  // namespace pellworth::benchmark
