#pragma once

#include "BenchmarkSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace pellworth::benchmark {

struct StepTiming {
  qint64 synchronousMs = 0;   // the step itself, before the event loop turns again
  qint64 longestBlockMs = 0;  // the main thread's longest stretch without turning its loop
  qint64 totalMs = 0;         // until `done` held
  bool done = false;
};

// Runs `step` on the main thread, then turns the event loop until `done` holds.
template <typename Step, typename Done>
StepTiming timeStep(Step step, Done done, int timeoutMs = 30000) {
  QElapsedTimer clock;
  clock.start();
  const MainThreadHeartbeat heartbeat(1);
  step();
  StepTiming timing;
  timing.synchronousMs = clock.elapsed();
  timing.done = QTest::qWaitFor(done, timeoutMs);
  timing.totalMs = clock.elapsed();
  timing.longestBlockMs = std::max(heartbeat.longestGapMs(), timing.synchronousMs);
  return timing;
}

}  // namespace pellworth::benchmark
