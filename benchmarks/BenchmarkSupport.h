#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <QList>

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

// Median time of `runs` calls, in milliseconds.
inline double median(int runs, const std::function<void()>& body) {
  QList<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    body();
    times.append(milliseconds(timer));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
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

// The main thread's longest stretch without turning its event loop, from a timer that should
// fire every `intervalMs` while it lives.
class MainThreadHeartbeat {
 public:
  explicit MainThreadHeartbeat(int intervalMs) {
    clock_.start();
    lastBusy_ = threadProcessorMs();
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      const double busy = threadProcessorMs();
      longestGap_ = std::max(longestGap_, now - lastBeat_);
      longestBusy_ = std::max(longestBusy_, busy - lastBusy_);
      lastBeat_ = now;
      lastBusy_ = busy;
    });
    timer_.start();
  }

  qint64 longestGapMs() const { return longestGap_; }
  // The most processor time the main thread itself spent between two beats: a gap much longer
  // than that is the thread waiting for a processor, not work of its own.
  double longestBusyMs() const { return longestBusy_; }
  // The longest gap so far, starting the count again.
  qint64 takeLongestGapMs() { return std::exchange(longestGap_, 0); }

 private:
  QElapsedTimer clock_;
  QTimer timer_;
  qint64 lastBeat_ = 0;
  qint64 longestGap_ = 0;
  double lastBusy_ = 0;
  double longestBusy_ = 0;
};

}  // namespace pellworth::benchmark
