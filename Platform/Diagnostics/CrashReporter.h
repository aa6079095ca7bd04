#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace pellworth {

class HangWatchdog;

// What the crash and hang reporter records. Reports are files in `reportsFolder`; with an empty
// `endpoint` (the default) nothing is ever sent anywhere.
struct CrashReporterOptions {
  QString reportsFolder;
  QString endpoint;
  QString release;  // the application's version, written into every report
  bool crashHandler = true;
  bool appHangTracking = true;
  int appHangTimeoutMs = 2000;
  // A run that ended without a clean quit and without a crash report (killed, frozen, power
  // lost) is recorded at the next start.
  bool watchdogTerminationTracking = true;
  bool automaticPerformanceTracing = true;
  double tracesSampleRate = 0.2;
};

// The process-wide crash and hang reporter. Started once, at launch, on the main thread.
class CrashReporter {
 public:
  static void start(const std::function<void(CrashReporterOptions&)>& configure);
  static bool isStarted();
  static CrashReporterOptions options();

  // Marks the clean end of the run (the application quits normally).
  static void markCleanExit();

  // Launch tracing: a named step of the launch, measured from start(); finishLaunchTrace()
  // writes the trace when this launch was sampled. Both do nothing when not sampled.
  static void markLaunchPhase(const QString& name);
  static void finishLaunchTrace();
  static bool isLaunchTraced();

  // For tests: the value in [0, 1) that decides whether a launch is traced (default: random).
  static void setSampleSource(std::function<double()> source);
  // Stops the watchdog and forgets the started state (tests only; the crash handler stays).
  static void stopForTesting();

  // The file name prefixes of the reports.
  static constexpr const char* kCrashPrefix = "crash-";
  static constexpr const char* kHangPrefix = "hang-";
  static constexpr const char* kTerminationPrefix = "termination-";
  static constexpr const char* kLaunchTracePrefix = "launch-";

 private:
  struct State;
  static State& state();
};

// Installs handlers for the fatal signals that write "<folder>/crash-<time>-<pid>.txt" (the signal,
// the `header` text and a backtrace) and then let the signal end the process as it would have.
// Only async-signal-safe calls run inside the handler; the file name is fixed at installation.
void installCrashHandler(const QString& folder, const QString& header);

}  // namespace pellworth
