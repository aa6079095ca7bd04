/*
 * Records how runs of the application end or stall, as files in a reports folder. start() settles
 * the options, compares the marker left by the previous run with the crash files, then sets up the
 * signal handler, the hang watchdog and launch tracing. The signal handler works from static
 * buffers filled at installation, while the other reports go through writeReport(). A
 * mutex-guarded State is shared by the static methods, which copy or move out what they need and
 * do slow work unlocked. markCleanExit() must run on a normal quit, or the next start sees the
 * remaining marker.
 */
#include "Diagnostics/CrashReporter.h"

#include "ApplicationIdentity.h"
#include "Diagnostics/HangWatchdog.h"
#include "Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <mutex>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstring>

namespace pellworth {

// ---- crash handler: everything the handler touches is prepared before a signal can arrive ----

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
char crashPath[4096];
char crashHeader[2048];
std::size_t crashHeaderLength = 0;
// Indexed by signal number, so a number added to kFatalSignals must stay below 64.
struct sigaction previousActions[64];
// Static, so the handler still has room to run when the normal stack is exhausted.
alignas(16) char alternateStack[64 * 1024];

// write() may accept only part of the text, so the loop advances past what was taken. It gives up
// on an error or a zero count, because the handler has nowhere to report one.
void writeAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written <= 0) return;
    text += written;
    length -= std::size_t(written);
  }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Fills the buffer from its end, since digits come out lowest first. For -42 it stores '2' at
// index 23, '4' at 22 and '-' at 21, then writes the three bytes from there.
void writeNumber(int fd, long value) {
  char digits[24];
  int index = sizeof digits;
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest long, whose positive counterpart
  // does not fit in a long.
  unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[--index] = char('0' + magnitude % 10);
    // The do-while gives zero its one digit, and stopping at index 1 keeps a place for the sign.
    magnitude /= 10;
  } while (magnitude > 0 && index > 1);
  if (negative) digits[--index] = '-';
  writeAll(fd, digits + index, sizeof digits - std::size_t(index));
}

// Writes straight to the descriptor without buffering, so the lines before the backtrace are
// already in the file if collecting it fails. Restoring the previous action comes before raise():
// the signal is blocked while its handler runs, so the raised one is delivered to that previous
// action once this function returns. This happens even when the file could not be opened.
void handleFatalSignal(int signal, siginfo_t* info, void*) {
  const int fd = ::open(crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    writeText(fd, "signal: ");
    writeNumber(fd, signal);
    writeText(fd, " (");
    // sigabbrev_np() returns null for a number it does not know.
    writeText(fd, sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
    writeText(fd, ")\naddress: ");
    writeNumber(fd, info ? long(reinterpret_cast<intptr_t>(info->si_addr)) : 0);
    writeText(fd, "\n");
    writeAll(fd, crashHeader, crashHeaderLength);
    writeText(fd, "backtrace:\n");
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
  }
  // Let the signal end the process the way it would have without us.
  ::sigaction(signal, &previousActions[signal], nullptr);
  ::raise(signal);
}

}  // namespace

// Fills the path and header buffers first and registers the handler last, because a signal may
// arrive as soon as sigaction() returns. The file itself is created only by a crash, so a run
// without one leaves none behind.
void installCrashHandler(const QString& folder, const QString& header) {
  QDir().mkpath(folder);
  const QString name = QStringLiteral("%1%2-%3.txt")
                           .arg(QLatin1String(CrashReporter::kCrashPrefix),
                                QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                           .arg(QCoreApplication::applicationPid());
  const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
  const QByteArray headerBytes = header.toUtf8();
  // Copying one byte less than the buffer holds leaves the last byte at its static zero, so the
  // path stays terminated. The header gets no terminator, hence its separate length; text beyond
  // 2048 bytes is cut.
  std::strncpy(crashPath, path.constData(), sizeof crashPath - 1);
  crashHeaderLength = std::min<std::size_t>(std::size_t(headerBytes.size()), sizeof crashHeader);
  std::memcpy(crashHeader, headerBytes.constData(), crashHeaderLength);

  // backtrace() loads its unwinder on first use; do that now, not inside the handler.
  void* warmUp[1];
  ::backtrace(warmUp, 1);

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = handleFatalSignal;
  // SA_SIGINFO passes the siginfo_t that holds the fault address, and SA_ONSTACK selects the
  // alternate stack set above.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals) ::sigaction(signal, &action, &previousActions[signal]);
}

// ---- the reporter ----

struct CrashReporter::State {
  // Guards the other members.
  std::mutex mutex;
  bool started = false;
  CrashReporterOptions options;
  std::unique_ptr<HangWatchdog> watchdog;
  std::function<double()> sampleSource;
  bool traced = false;
  QElapsedTimer launchClock;
  // Each entry holds the time since launchClock started, not the length of the step: entries of
  // 120 and 300 mean that 180 ms passed between them.
  QList<QPair<QString, qint64>> phases;
};

CrashReporter::State& CrashReporter::state() {
  // Never deleted, so the state stays usable while other static objects are destroyed at exit.
  static auto* instance = new State;
  return *instance;
}

namespace {

QString runMarkerPath(const CrashReporterOptions& options) {
  return QDir(options.reportsFolder).filePath(QStringLiteral(".running"));
}

// UTC with milliseconds, so names sort by time and two reports within one second still differ.
QString timestamp() { return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")); }

QString reportHeader(const CrashReporterOptions& options) {
  return QStringLiteral("application: %1\nversion: %2\npid: %3\nstarted: %4\n")
      .arg(bundleIdentifier(), options.release)
      .arg(QCoreApplication::applicationPid())
      .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
}

// QSaveFile replaces the target only on commit(), so a failed rewrite keeps the earlier report. A
// failure is logged and goes no further.
void writeReport(const CrashReporterOptions& options, const QString& fileName, const QByteArray& contents) {
  QSaveFile file(QDir(options.reportsFolder).filePath(fileName));
  if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
    qCWarning(logCategory("general")) << "Could not write the report" << fileName;
  }
}

// A marker written at start and removed at a clean quit: finding one at the next start, with no
// crash report newer than it, means the run was ended from outside.
void recordAbnormalTermination(const CrashReporterOptions& options) {
  QFile marker(runMarkerPath(options));
  if (marker.exists() && marker.open(QIODevice::ReadOnly)) {
    const QByteArray previousRun = marker.readAll();
    marker.close();
    // The marker is written at start, so its modification time stands for the beginning of the
    // previous run.
    const QDateTime markerTime = QFileInfo(marker).lastModified();
    const QFileInfoList crashes =
        QDir(options.reportsFolder)
            .entryInfoList({QLatin1String(CrashReporter::kCrashPrefix) + QLatin1Char('*')}, QDir::Files);
    // Crash files older than the marker belong to earlier runs. With a marker from 10:00, a crash
    // file from 09:00 does not explain the ending, but one from 10:05 does; equal times count as a
    // crash.
    const bool crashed = std::any_of(crashes.cbegin(), crashes.cend(),
                                     [&](const QFileInfo& crash) { return crash.lastModified() >= markerTime; });
    if (!crashed) {
      writeReport(options, QLatin1String(CrashReporter::kTerminationPrefix) + timestamp() + QStringLiteral(".txt"),
                  "The previous run ended without quitting normally.\n" + previousRun);
    }
  }
  // Replaces the old marker, so its text has to be read before this point.
  QSaveFile fresh(runMarkerPath(options));
  const QByteArray header = reportHeader(options).toUtf8();
  if (!fresh.open(QIODevice::WriteOnly) || fresh.write(header) != header.size() || !fresh.commit()) {
    qCWarning(logCategory("general")) << "Could not write the run marker";
  }
}

void recordHang(const CrashReporterOptions& options, const QString& fileName, bool ended,
                std::chrono::milliseconds duration) {
  const QString text =
      ended ? QStringLiteral("The main thread did not respond for %1 ms.\n").arg(duration.count())
            : QStringLiteral("The main thread has not responded for %1 ms (ongoing).\n").arg(duration.count());
  writeReport(options, fileName, text.toUtf8() + reportHeader(options).toUtf8());
}

}  // namespace

// The lock guards the state's memory only: the reports and the marker are written and removed
// outside it, and the watchdog's thread is started and ended outside it.
void CrashReporter::start(const std::function<void(CrashReporterOptions&)>& configure) {
  State& s = state();
  CrashReporterOptions options;
  std::function<double()> sampleSource;
  {
    std::lock_guard lock(s.mutex);
    if (s.started) return;
    // Runs under the lock, so `configure` must not call back into CrashReporter, whose methods
    // take the same non-recursive mutex.
    if (configure) configure(options);
    s.options = options;
    s.started = true;
    s.launchClock.start();
    sampleSource = s.sampleSource;
  }
  // Without a folder the reporter counts as started but sets nothing up, and `traced` stays false.
  if (options.reportsFolder.isEmpty()) return;
  QDir().mkpath(options.reportsFolder);

  if (options.watchdogTerminationTracking) recordAbnormalTermination(options);
  if (options.crashHandler) installCrashHandler(options.reportsFolder, reportHeader(options));
  std::unique_ptr<HangWatchdog> watchdog;
  if (options.appHangTracking) {
    // One file per hang: written when the hang is noticed, rewritten with its length when it ends.
    auto fileName = std::make_shared<QString>();
    // The callback runs on the watchdog thread, so it holds its own copy of the options and never
    // needs the state's lock.
    watchdog = std::make_unique<HangWatchdog>(std::chrono::milliseconds(options.appHangTimeoutMs),
                                              [options, fileName](bool ended, std::chrono::milliseconds duration) {
                                                // A hang's first call has `ended` false and picks
                                                // the name; the closing call reuses it and so
                                                // overwrites the same file.
                                                if (!ended)
                                                  *fileName =
                                                      QLatin1String(kHangPrefix) + timestamp() + QStringLiteral(".txt");
                                                recordHang(options, *fileName, ended, duration);
                                              });
    watchdog->start();
  }
  bool traced = false;
  if (options.automaticPerformanceTracing) {
    const double sample = sampleSource ? sampleSource() : QRandomGenerator::global()->generateDouble();
    // With a rate of 0.2, a sample of 0.19 is traced and 0.2 is not. For samples in [0, 1), a rate
    // of 0 traces nothing and 1 traces every launch.
    traced = sample < options.tracesSampleRate;
  }
  std::lock_guard lock(s.mutex);
  s.watchdog = std::move(watchdog);
  s.traced = traced;
}

bool CrashReporter::isStarted() {
  std::lock_guard lock(state().mutex);
  return state().started;
}

CrashReporterOptions CrashReporter::options() {
  std::lock_guard lock(state().mutex);
  return state().options;
}

void CrashReporter::markCleanExit() {
  State& s = state();
  std::unique_ptr<HangWatchdog> watchdog;
  QString marker;
  {
    std::lock_guard lock(s.mutex);
    // Moving the pointer out leaves null behind, so a second call finds no watchdog to stop.
    watchdog = std::move(s.watchdog);
    if (s.started && s.options.watchdogTerminationTracking && !s.options.reportsFolder.isEmpty())
      marker = runMarkerPath(s.options);
  }
  watchdog.reset();  // ends its thread, after a hang report it is writing
  if (!marker.isEmpty()) QFile::remove(marker);
}

void CrashReporter::markLaunchPhase(const QString& name) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.traced) s.phases.append({name, s.launchClock.elapsed()});
}

void CrashReporter::finishLaunchTrace() {
  State& s = state();
  CrashReporterOptions options;
  QJsonObject trace;
  {
    std::lock_guard lock(s.mutex);
    if (!s.traced) return;
    // Cleared under the lock, so a launch yields at most one trace and later phases are ignored.
    s.traced = false;
    options = s.options;
    QJsonArray phases;
    for (const auto& [name, ms] : s.phases)
      phases.append(QJsonObject{{QStringLiteral("phase"), name}, {QStringLiteral("ms"), ms}});
    trace = QJsonObject{{QStringLiteral("version"), s.options.release},
                        {QStringLiteral("sampleRate"), s.options.tracesSampleRate},
                        {QStringLiteral("totalMs"), s.launchClock.elapsed()},
                        {QStringLiteral("phases"), phases}};
  }
  writeReport(options, QLatin1String(kLaunchTracePrefix) + timestamp() + QStringLiteral(".json"),
              QJsonDocument(trace).toJson());
}

bool CrashReporter::isLaunchTraced() {
  std::lock_guard lock(state().mutex);
  return state().traced;
}

void CrashReporter::setSampleSource(std::function<double()> source) {
  std::lock_guard lock(state().mutex);
  state().sampleSource = std::move(source);
}

void CrashReporter::stopForTesting() {
  State& s = state();
  // Declared outside the locked block, so the watchdog is destroyed, and its thread joined, after
  // the mutex is released.
  std::unique_ptr<HangWatchdog> watchdog;
  {
    std::lock_guard lock(s.mutex);
    watchdog = std::move(s.watchdog);
    s.started = false;
    s.traced = false;
    s.phases.clear();
  }
}

}  // namespace pellworth
