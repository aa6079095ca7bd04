#pragma once

#include "Concurrency/ServiceThreads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <glib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QList>
#include <QString>

#include <cstdio>

#include <algorithm>
#include <functional>
#include <utility>

namespace pellworth::benchmark {

// Declared right after the application object: work a benchmark left running ends before the
// process's statics are destroyed under it, as the application drains its pools when it quits.
struct PoolsDrainedAtExit {
  PoolsDrainedAtExit() = default;
  PoolsDrainedAtExit(const PoolsDrainedAtExit&) = delete;
  PoolsDrainedAtExit& operator=(const PoolsDrainedAtExit&) = delete;
  ~PoolsDrainedAtExit() {
    if (!drainPools(sharedPools(), 30000)) std::fprintf(stderr, "background work still runs\n");
  }
};

// Turns the main thread's event loop until `done` holds or `timeoutMs` has passed, and says
// whether it held. QTest::qWaitFor and qWait sleep up to 10 ms between their turns with the loop
// stopped, which a heartbeat would count as a block of the application's own.
template <typename Done>
bool turnLoopUntil(Done done, int timeoutMs = 30000) {
  const QDeadlineTimer deadline(timeoutMs);
  QTimer wake;  // no turn waits longer than a millisecond for its next event
  wake.start(1);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Turns the event loop for `ms` milliseconds, at least once.
inline void turnLoopFor(int ms) {
  const QDeadlineTimer deadline(ms);
  QCoreApplication::processEvents();
  turnLoopUntil([&] { return deadline.hasExpired(); }, ms + 1000);
}

inline double milliseconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Points HOME and the XDG folders into `root`, before anything asks for a folder, so nothing of
// the user's is read or written.
inline void useTemporaryProfile(const QString& root) {
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const QString path = root + u'/' + QString::fromLatin1(name);
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
  }
}

inline double peakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The process's resident memory now (VmRSS), in MiB; 0 when it cannot be read.
inline double residentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The processor time of every thread so far (user and system), in milliseconds: on a shared
// machine it varies much less than the wall time.
inline double processorMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The context switches so far: the main thread's (the caller's) and the other threads' (those that
// ended too), each voluntary (it slept: a lock, a wait, its event loop) and involuntary (another
// thread took its processor).
struct ContextSwitches {
  long mainVoluntary = 0;
  long mainInvoluntary = 0;
  long othersVoluntary = 0;
  long othersInvoluntary = 0;

  static ContextSwitches now() {
    rusage process{};
    rusage thread{};
    getrusage(RUSAGE_SELF, &process);
    getrusage(RUSAGE_THREAD, &thread);
    return {thread.ru_nvcsw, thread.ru_nivcsw, process.ru_nvcsw - thread.ru_nvcsw, process.ru_nivcsw - thread.ru_nivcsw};
  }
  ContextSwitches operator-(const ContextSwitches& before) const {
    return {mainVoluntary - before.mainVoluntary, mainInvoluntary - before.mainInvoluntary,
            othersVoluntary - before.othersVoluntary, othersInvoluntary - before.othersInvoluntary};
  }
  void print(const char* what) const {
    std::printf("  %s: context switches, main thread %ld voluntary + %ld involuntary, other threads %ld + %ld\n", what,
                mainVoluntary, mainInvoluntary, othersVoluntary, othersInvoluntary);
  }
};

// The processor time of the calling thread, in milliseconds.
inline double threadProcessorMs() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return double(time.tv_sec) * 1000.0 + double(time.tv_nsec) / 1e6;
}

// How long the thread that made it has waited for a processor while it was ready to run (the
// kernel's run-queue delay), in milliseconds; negative where the kernel does not keep it. Read
// through a file kept open, so a heartbeat can read it every beat.
class ProcessorWait {
 public:
  ProcessorWait() : file_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
  ~ProcessorWait() {
    if (file_ >= 0) ::close(file_);
  }
  ProcessorWait(const ProcessorWait&) = delete;
  ProcessorWait& operator=(const ProcessorWait&) = delete;

  double ms() const {
    char text[96] = {};
    if (file_ < 0 || ::pread(file_, text, sizeof text - 1, 0) <= 0) return -1;
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2) return -1;
    return double(waiting) / 1e6;
  }

 private:
  int file_;
};

// The main thread's longest stretch without turning its event loop; its own processor time in it;
// and how long in it the thread was ready but waited for a processor (a busy machine). What is
// left of the block beyond both, the thread slept: on a lock, a disk or another thread.
struct Block {
  double ms = 0;
  double busyMs = 0;
  double waitingMs = -1;
};

// The median of `runs` calls of `body`, which blocks the main thread while it runs: its time and
// the thread's processor time and processor wait in it.
inline Block medianBlock(int runs, const std::function<void()>& body) {
  const ProcessorWait wait;
  QList<Block> calls;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    const double busy = threadProcessorMs();
    const double waited = wait.ms();
    body();
    calls.append({milliseconds(timer), threadProcessorMs() - busy, waited < 0 ? -1 : wait.ms() - waited});
  }
  std::sort(calls.begin(), calls.end(), [](const Block& a, const Block& b) { return a.ms < b.ms; });
  return calls[calls.size() / 2];
}

// Median time of `runs` calls, in milliseconds.
inline double median(int runs, const std::function<void()>& body) { return medianBlock(runs, body).ms; }

namespace detail {

// The main thread's waits in its event loop's poll, summed since the first heartbeat: their time,
// the part of it up to each wait's time-out, the run-queue delay the kernel reported in them, and
// the thread's voluntary switches in them.
struct LoopWaits {
  double ms = 0;
  double dueMs = 0;
  double processorWaitMs = 0;
  long voluntarySwitches = 0;
};

inline long voluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

inline LoopWaits& loopWaits() {
  static LoopWaits waits;
  return waits;
}

inline gint timedPoll(GPollFD* fds, guint count, gint timeoutMs) {
  static const ProcessorWait wait;  // made on the main thread, the one that polls here
  QElapsedTimer clock;
  clock.start();
  const double waitedBefore = wait.ms();
  const long switchesBefore = voluntarySwitches();
  const gint ready = g_poll(fds, count, timeoutMs);
  LoopWaits& waits = loopWaits();
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  waits.ms += ms;
  waits.dueMs += timeoutMs < 0 ? ms : std::min(ms, double(timeoutMs));
  waits.processorWaitMs += waitedBefore < 0 ? 0 : wait.ms() - waitedBefore;
  waits.voluntarySwitches += voluntarySwitches() - switchesBefore;
  return ready;
}

// Times the main thread's event-loop waits from here on (GLib's dispatcher; under another one
// nothing is timed and a block's rest reads as sleep).
inline void timeLoopWaits() {
  static const bool installed = [] {
    g_main_context_set_poll_func(g_main_context_default(), timedPoll);
    return true;
  }();
  (void)installed;
}

}  // namespace detail

// What the main thread did in one stretch between two turns, as the process sees it: the stretch,
// its own processor time, the kernel's run-queue delay, its voluntary switches, and its waits in
// the event loop's poll. The kernel's delay misses the wait of a thread woken from its poll while
// the processor runs another (seen under `--loaded`: 5-9 ms ready to run, reported 0), so the
// split is made here.
struct BlockReadings {
  double ms = 0;
  double busyMs = 0;
  double processorWaitMs = -1;  // negative: the kernel keeps none
  long voluntarySwitches = 0;
  detail::LoopWaits loop;
};

// Splits a stretch into own work, wait for a processor and sleep. In the loop's poll the thread
// slept until the poll's time-out and waited for a processor after it. Outside the poll it slept
// only if it switched away of its own accord there (a lock, the disk, another thread); if it did
// not, what the kernel's delay leaves over was a wait for a processor too. The kernel's delay is
// capped by what the stretch can hold: a wait it missed turns up in a later stretch.
inline Block splitBlock(const BlockReadings& r) {
  Block block{r.ms, r.busyMs, -1};
  if (r.processorWaitMs < 0) return block;
  const double outside = std::max(0.0, r.ms - r.loop.ms - r.busyMs);
  const double waitOutside = std::clamp(r.processorWaitMs - r.loop.processorWaitMs, 0.0, outside);
  const double restOutside = outside - waitOutside;
  const bool sleptOutside = r.voluntarySwitches > r.loop.voluntarySwitches;
  const double waitInLoop = std::max(0.0, r.loop.ms - r.loop.dueMs);
  block.waitingMs = waitInLoop + waitOutside + (sleptOutside ? 0.0 : restOutside);
  return block;
}

// Measures blocks with a timer that should fire every millisecond while it lives. A gap between
// beats holds the beat's own wait, so the interval is one: a 5 ms beat made every step of an idle
// main thread sleep 5 ms and crossed the table's sleep flag.
class MainThreadHeartbeat {
 public:
  MainThreadHeartbeat() {
    detail::timeLoopWaits();
    clock_.start();
    last_ = readings();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      ++beats_;
      const Readings now = readings();
      if (now.ms - last_.ms > longest_.ms) longest_ = splitBlock(now - last_);
      last_ = now;
    });
    timer_.start();
  }

  double longestGapMs() const { return longest_.ms; }
  Block longestBlock() const { return longest_; }
  // The longest block so far, starting the count again.
  Block takeLongestBlock() { return std::exchange(longest_, {}); }
  double takeLongestGapMs() { return takeLongestBlock().ms; }
  qint64 beats() const { return beats_; }

 private:
  struct Readings : BlockReadings {
    Readings operator-(const Readings& before) const {
      Readings d;
      d.ms = ms - before.ms;
      d.busyMs = busyMs - before.busyMs;
      d.processorWaitMs = processorWaitMs < 0 ? -1 : processorWaitMs - before.processorWaitMs;
      d.voluntarySwitches = voluntarySwitches - before.voluntarySwitches;
      d.loop = {loop.ms - before.loop.ms, loop.dueMs - before.loop.dueMs,
                loop.processorWaitMs - before.loop.processorWaitMs,
                loop.voluntarySwitches - before.loop.voluntarySwitches};
      return d;
    }
  };
  Readings readings() const {
    Readings now;
    now.ms = milliseconds(clock_);
    now.busyMs = threadProcessorMs();
    now.processorWaitMs = wait_.ms();
    now.voluntarySwitches = detail::voluntarySwitches();
    now.loop = detail::loopWaits();
    return now;
  }

  QElapsedTimer clock_;
  ProcessorWait wait_;
  QTimer timer_;
  Readings last_;
  Block longest_;
  qint64 beats_ = 0;
};

// Turns the event loop until `done` holds, then until `heartbeat` has beaten once more. `done` is
// checked after the turn that made it hold, and that turn's block ends only at the next beat:
// without it, the turn that ends a step would never be counted. Every step waits through here.
template <typename Done>
bool waitForStep(const MainThreadHeartbeat& heartbeat, Done done, int timeoutMs = 30000) {
  const bool held = turnLoopUntil(done, timeoutMs);
  const qint64 beats = heartbeat.beats();
  (void)turnLoopUntil([&] { return heartbeat.beats() > beats; }, 1000);
  return held;
}

// One row of the table scripts/bench.sh prints, appended to the file PELLWORTH_BENCH_TABLE names
// (nothing without it): the step, its time, the main thread's longest block, its own processor
// time and its wait for a processor in it (negative: not measured), and the process's peak memory
// so far.
inline void tableRow(const QString& step, double timeMs, Block block = {-1, -1}) {
  static FILE* const table = [] {
    const QByteArray path = qgetenv("PELLWORTH_BENCH_TABLE");
    return path.isEmpty() ? nullptr : std::fopen(path.constData(), "a");
  }();
  if (!table) return;
  std::fprintf(table, "%s\t%.1f\t%.1f\t%.1f\t%.0f\t%.1f\n", step.simplified().toUtf8().constData(), timeMs,
               block.ms, block.busyMs, peakResidentMiB(), block.waitingMs);
  std::fflush(table);
}

}  // namespace pellworth::benchmark
