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
#include <cmath>
#include <functional>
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

}  // namespace
}  // namespace pellworth::benchmark
