/*
 * Tests the crash, termination and launch-trace reports through the files they leave in a folder,
 * and the hang watchdog by blocking the thread it watches. CrashReporter is driven through static
 * functions, so its state outlives a fixture object and has to be stopped between tests. Each test
 * starts the reporter on a temporary folder, provokes an event, then lists the files by prefix and
 * reads them back.
 */
#include "Diagnostics/CrashReporter.h"
#include "Diagnostics/HangWatchdog.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>
#include <csignal>
#include <mutex>
#include <vector>

using pellworth::CrashReporter;
using pellworth::CrashReporterOptions;
using pellworth::HangWatchdog;

namespace {

QStringList reports(const QString& folder, const char* prefix) {
  return QDir(folder).entryList({QLatin1String(prefix) + QLatin1Char('*')}, QDir::Files, QDir::Name);
}

// A file that cannot be opened reads as empty, so the content checks on it fail.
QByteArray readReport(const QString& folder, const QString& name) {
  QFile file(QDir(folder).filePath(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CrashReporterTest : public testing::Test {
 protected:
  // The sample source is reset too, because one test installs a lambda that refers to its own
  // locals.
  void TearDown() override {
    CrashReporter::stopForTesting();
    CrashReporter::setSampleSource({});
  }
  // Signal handling and hang tracking stay off so the test process keeps its own behaviour. The
  // extra function runs last and can override any of these settings.
  void startQuietly(const std::function<void(CrashReporterOptions&)>& extra = {}) {
    CrashReporter::start([&](CrashReporterOptions& options) {
      options.reportsFolder = dir_.path();
      options.release = QStringLiteral("1.2.3");
      options.crashHandler = false;
      options.appHangTracking = false;
      if (extra) extra(options);
    });
  }
  QTemporaryDir dir_;
};

TEST_F(CrashReporterTest, AFatalSignalLeavesAReportWithTheSignalVersionAndBacktrace) {
  // The death test runs the test binary again; both sides name the folder after the parent's pid.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto folderOf = [](qint64 pid) {
    return QDir::temp().filePath(QStringLiteral("pellworth-crash-test-%1").arg(pid));
  };
  const QString folder = folderOf(::getpid());
  // A leftover folder from an earlier process with the same pid would spoil the count of one
  // report. In the re-run child this line works on the child's own pid, so it leaves the parent's
  // folder alone.
  QDir(folder).removeRecursively();
  // KilledBySignal asks for death by SIGABRT itself, so after writing its report the handler must
  // still let the signal end the process.
  EXPECT_EXIT(
      {
        pellworth::installCrashHandler(folderOf(::getppid()), QStringLiteral("version: 9.9.9\n"));
        std::abort();
      },
      testing::KilledBySignal(SIGABRT), "");
  const QStringList crashes = reports(folder, CrashReporter::kCrashPrefix);
  ASSERT_EQ(crashes.size(), 1);
  const QByteArray report = readReport(folder, crashes.first());
  EXPECT_TRUE(report.startsWith("signal: 6 (ABRT)")) << report.constData();
  EXPECT_TRUE(report.contains("version: 9.9.9"));
  EXPECT_TRUE(report.contains("backtrace:\n"));
  QDir(folder).removeRecursively();
}

TEST_F(CrashReporterTest, ARunThatNeverQuitCleanlyIsRecordedAtTheNextStart) {
  startQuietly();
  EXPECT_TRUE(reports(dir_.path(), CrashReporter::kTerminationPrefix).isEmpty());
  CrashReporter::stopForTesting();  // the process "dies": no clean-exit mark

  startQuietly();
  const QStringList terminations = reports(dir_.path(), CrashReporter::kTerminationPrefix);
  ASSERT_EQ(terminations.size(), 1);
  EXPECT_TRUE(readReport(dir_.path(), terminations.first()).contains("version: 1.2.3"));

  CrashReporter::markCleanExit();
  CrashReporter::stopForTesting();
  startQuietly();
  // The single file is the one from the earlier start; after a clean exit nothing is added.
  EXPECT_EQ(reports(dir_.path(), CrashReporter::kTerminationPrefix).size(), 1);
}

TEST_F(CrashReporterTest, LaunchesAreTracedAtTheSampleRate) {
  struct Case {
    double sample;
    bool traced;
  };
  // A launch is traced when its sample lies strictly below the rate of 0.2, so 0.2 itself is not.
  for (const Case& c : {Case{0.0, true}, Case{0.19, true}, Case{0.2, false}, Case{0.9, false}}) {
    // A new folder for each round keeps traces of earlier rounds out of the count.
    QTemporaryDir folder;
    CrashReporter::setSampleSource([&] { return c.sample; });
    CrashReporter::start([&](CrashReporterOptions& options) {
      options.reportsFolder = folder.path();
      options.crashHandler = false;
      options.appHangTracking = false;
    });
    EXPECT_EQ(CrashReporter::isLaunchTraced(), c.traced) << c.sample;
    CrashReporter::markLaunchPhase(QStringLiteral("mainWindowShown"));
    CrashReporter::finishLaunchTrace();
    const QStringList traces = reports(folder.path(), CrashReporter::kLaunchTracePrefix);
    ASSERT_EQ(traces.size(), c.traced ? 1 : 0) << c.sample;
    if (c.traced) {
      const QJsonObject trace = QJsonDocument::fromJson(readReport(folder.path(), traces.first())).object();
      EXPECT_DOUBLE_EQ(trace.value(QStringLiteral("sampleRate")).toDouble(), 0.2);
      EXPECT_EQ(
          trace.value(QStringLiteral("phases")).toArray().first().toObject().value(QStringLiteral("phase")).toString(),
          QStringLiteral("mainWindowShown"));
    }
    CrashReporter::stopForTesting();
  }
}

TEST(HangWatchdog, AMainThreadThatStopsAnsweringIsReportedWithItsDuration) {
  std::mutex mutex;
  // Each entry holds whether the hang has ended and its length in milliseconds: one entry while
  // the thread is still stuck, one once it answers again.
  std::vector<std::pair<bool, qint64>> events;
  HangWatchdog watchdog(std::chrono::milliseconds(100), [&](bool ended, std::chrono::milliseconds duration) {
    std::lock_guard lock(mutex);
    events.emplace_back(ended, duration.count());
  });
  watchdog.start();
  QTest::qWait(150);  // an answering loop: no report
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(events.empty());
  }
  QThread::msleep(400);  // the main thread blocks
  // The event loop has to turn again before stop(), or the end of the hang would not be seen. The
  // floor of 350 ms below leaves 50 ms of slack on the 400 ms block.
  QTest::qWait(100);
  watchdog.stop();
  std::lock_guard lock(mutex);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].first);
  EXPECT_GE(events[0].second, 100);
  EXPECT_TRUE(events[1].first);
  EXPECT_GE(events[1].second, 350);
}

}  // namespace
