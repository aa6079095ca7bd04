#pragma once

#include "BenchmarkSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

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

// Runs one step and prints its first frame, the longest block and the time until `done` held.
template <typename Step, typename Done>
void printStep(const char* label, Step step, Done done, int timeoutMs = 60000) {
  const StepTiming timing = timeStep(step, done, timeoutMs);
  std::printf("%-58s first frame %4lld ms, longest block %4lld ms, done after %5lld ms%s\n", label,
              timing.synchronousMs, timing.longestBlockMs, timing.totalMs, timing.done ? "" : " (NOT DONE)");
}

// Points HOME and the XDG folders at `folder` and every proxy at a closed port, so a view
// benchmark reads no real profile and every network request fails at once; offscreen.
inline void isolateProcess(const QByteArray& folder) {
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) qputenv(name, folder);
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"})
    qputenv(name, "http://127.0.0.1:9");
  qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace pellworth::benchmark
