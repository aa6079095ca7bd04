#pragma once

#include "BenchmarkSupport.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace pellworth::benchmark {

struct StepTiming {
  // Milliseconds with their fractions: a 15.9 ms block is no whole 15, which the 16 ms flag misses.
  double synchronousMs = 0;   // the step itself, before the event loop turns again
  double longestBlockMs = 0;  // the main thread's longest stretch without turning its loop
  double totalMs = 0;         // until `done` held
  double busyMs = 0;          // the main thread's own processor time in its longest block
  double waitingMs = -1;      // and the time in it that the thread waited for a processor
  bool done = false;

  Block block() const { return {longestBlockMs, busyMs, waitingMs}; }
};

// Runs `step` on the main thread, then turns the event loop until `done` holds and once more, so
// the turn that made it hold is counted (`waitForStep`).
template <typename Step, typename Done>
StepTiming timeStep(Step step, Done done, int timeoutMs = 30000) {
  QElapsedTimer clock;
  clock.start();
  const MainThreadHeartbeat heartbeat;
  const ProcessorWait wait;
  const double busyBefore = threadProcessorMs();
  const double waitingBefore = wait.ms();
  step();
  StepTiming timing;
  timing.synchronousMs = milliseconds(clock);
  const Block stepBlock{timing.synchronousMs, threadProcessorMs() - busyBefore,
                        waitingBefore < 0 ? -1 : wait.ms() - waitingBefore};
  timing.done = waitForStep(heartbeat, done, timeoutMs);
  timing.totalMs = milliseconds(clock);
  const Block longest = heartbeat.longestBlock();
  timing.longestBlockMs = std::max(longest.ms, timing.synchronousMs);
  const Block& counted = longest.ms >= timing.synchronousMs ? longest : stepBlock;
  timing.busyMs = counted.busyMs;
  timing.waitingMs = counted.waitingMs;
  return timing;
}

// Prints one step's line: the main thread's longest block and its own processor time in it, the
// time until `done` held and `detail`; and adds the step to the table of scripts/bench.sh.
inline void reportStep(const QString& label, const StepTiming& timing, const QString& detail = {}) {
  std::printf("%-56s longest block %6.1f ms (busy %5.1f ms, waiting for a processor %5.1f ms), done after %8.1f ms%s%s\n",
              label.toUtf8().constData(), timing.longestBlockMs, timing.busyMs, timing.waitingMs, timing.totalMs,
              detail.isEmpty() ? "" : ", ",
              (detail + (timing.done ? QString() : QStringLiteral(" (NOT DONE)"))).toUtf8().constData());
  std::fflush(stdout);
  tableRow(label, timing.totalMs, timing.block());
}

// Runs one step, reports it and returns its longest block.
template <typename Step, typename Done>
double measureStep(const QString& label, Step step, Done done, int timeoutMs = 60000) {
  const StepTiming timing = timeStep(step, done, timeoutMs);
  reportStep(label, timing);
  return timing.longestBlockMs;
}

// Points HOME and the XDG folders at `folder` and every proxy at a closed port, so a view
// benchmark reads no real profile and every network request fails at once; on `platform`
// (offscreen, or xcb for a real X window).
inline void isolateProcess(const QByteArray& folder, const char* platform = "offscreen") {
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) qputenv(name, folder);
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"})
    qputenv(name, "http://127.0.0.1:9");
  qputenv("QT_QPA_PLATFORM", platform);
}

}  // namespace pellworth::benchmark
