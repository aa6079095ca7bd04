#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <QList>
#include <QString>

#include <cstdio>

#include <algorithm>
#include <functional>
#include <utility>

namespace pellworth::benchmark {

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

// The processor time of every thread so far (user and system), in milliseconds: on a shared
// machine it varies much less than the wall time.
inline double processorMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The processor time of the calling thread, in milliseconds.
inline double threadProcessorMs() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return double(time.tv_sec) * 1000.0 + double(time.tv_nsec) / 1e6;
}

// The main thread's longest stretch without turning its event loop, and its own processor time
// in it: a block much longer than its processor time is the thread waiting for a processor (a
// busy machine), not work of its own.
struct Block {
  double ms = 0;
  double busyMs = 0;
};

// The median of `runs` calls of `body`, which blocks the main thread while it runs: its time and
// the thread's processor time in it.
inline Block medianBlock(int runs, const std::function<void()>& body) {
  QList<Block> calls;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    const double busy = threadProcessorMs();
    body();
    calls.append({milliseconds(timer), threadProcessorMs() - busy});
  }
  std::sort(calls.begin(), calls.end(), [](const Block& a, const Block& b) { return a.ms < b.ms; });
  return calls[calls.size() / 2];
}

// Median time of `runs` calls, in milliseconds.
inline double median(int runs, const std::function<void()>& body) { return medianBlock(runs, body).ms; }

// Turns the event loop until `done` holds or `timeoutMs` passed, as the application's own loop
// does: it waits only while no event is due, so a heartbeat sees the main thread's own stretches
// (QTest::qWaitFor sleeps 10 ms between its polls, a block of its own). Whether `done` held.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  poll.start();
  loop.exec();
  return done();
}

// Measures blocks with a timer that should fire every `intervalMs` while it lives.
class MainThreadHeartbeat {
 public:
  explicit MainThreadHeartbeat(int intervalMs) {
    clock_.start();
    lastBusy_ = threadProcessorMs();
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double now = milliseconds(clock_);
      const double busy = threadProcessorMs();
      if (now - lastBeat_ > longest_.ms) longest_ = {now - lastBeat_, busy - lastBusy_};
      longestBusy_ = std::max(longestBusy_, busy - lastBusy_);
      lastBeat_ = now;
      lastBusy_ = busy;
    });
    timer_.start();
  }

  qint64 longestGapMs() const { return qint64(longest_.ms); }
  Block longestBlock() const { return longest_; }
  // The most processor time the main thread itself spent between two beats.
  double longestBusyMs() const { return longestBusy_; }
  // The longest block so far, starting the count again.
  Block takeLongestBlock() { return std::exchange(longest_, {}); }
  qint64 takeLongestGapMs() { return qint64(takeLongestBlock().ms); }

 private:
  QElapsedTimer clock_;
  QTimer timer_;
  double lastBeat_ = 0;
  double lastBusy_ = 0;
  Block longest_;
  double longestBusy_ = 0;
};

// One row of the table scripts/bench.sh prints, appended to the file PELLWORTH_BENCH_TABLE names
// (nothing without it): the step, its time, the main thread's longest block and its own processor
// time in it (negative: not measured), and the process's peak memory so far.
inline void tableRow(const QString& step, double timeMs, Block block = {-1, -1}) {
  static FILE* const table = [] {
    const QByteArray path = qgetenv("PELLWORTH_BENCH_TABLE");
    return path.isEmpty() ? nullptr : std::fopen(path.constData(), "a");
  }();
  if (!table) return;
  std::fprintf(table, "%s\t%.1f\t%.1f\t%.1f\t%.0f\n", step.simplified().toUtf8().constData(), timeMs, block.ms,
               block.busyMs, peakResidentMiB());
  std::fflush(table);
}

}  // namespace pellworth::benchmark
