#pragma once

#include "Concurrency/ServiceThreads.h"
#include "PoolFutures.h"
#include "QtPrinters.h"
#include "TimeBounds.h"

#include <QCoreApplication>
#include <QFuture>
#include <QProcess>
#include <QString>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <stdexcept>
#include <type_traits>

namespace pellworth::test {

// The main thread waits for service work by running its event loop (workers may need it),
// then takes the result or the failure.
// The result or the failure of a finished `future`.
template <typename T>
T takeFinished(const QFuture<T>& future) {
  // Qt orders the finish before this inside its own library, out of ThreadSanitizer's sight; only
  // the awaited work is ordered before what follows, never other work that happened to finish.
  detail::takeOver(test::finishedWorkOf(future));
  if constexpr (std::is_void_v<T>) {
    QFuture<T>(future).waitForFinished();
  } else {
    return future.result();
  }
}

template <typename T>
T await(QFuture<T> future, int timeoutMs = 30000) {
  if (!test::waitFor([&] { return future.isFinished(); }, timeoutMs)) throw std::runtime_error("future timed out");
  return takeFinished(future);
}

// The same without running the main thread's events, as a main thread whose loop does not turn.
template <typename T>
T awaitWithoutEvents(QFuture<T> future) {
  while (!future.isFinished()) QThread::msleep(1);
  return takeFinished(future);
}

// A keyring service name of its own per test, so tests never see each other's items.
inline QString uniqueKeyringService() {
  return QStringLiteral("app.tolvan.Pellworth.tests.%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Tests that must see a machine without a keyring run in a child process of the test program
// whose session bus leads nowhere; such a test skips itself unless this says it is the child.
inline bool isChildWithoutKeyring() { return !qEnvironmentVariableIsEmpty("PELLWORTH_EXPECT_NO_KEYRING"); }

struct ChildRun {
  int exitCode = -1;
  QByteArray output;
  bool passed() const { return exitCode == 0 && output.contains("[  PASSED  ] 1 test"); }
};

// The test program's environment for a child that runs one of its tests: without the parent's
// gtest shard, under which the child would skip that one test unless it fell in the same shard.
inline QProcessEnvironment childTestEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* shardVariable : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
    environment.remove(QString::fromLatin1(shardVariable));
  return environment;
}

inline ChildRun runWithoutKeyring(const QString& testName) {
  QProcess child;
  QProcessEnvironment environment = childTestEnvironment();
  environment.insert(QStringLiteral("PELLWORTH_EXPECT_NO_KEYRING"), QStringLiteral("1"));
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
  if (!child.waitForFinished(60000)) return {};
  return {child.exitCode(), child.readAllStandardOutput() + child.readAllStandardError()};
}

// Tests that lock or restart the keyring run in a child process of the test program with a D-Bus
// session and an unlocked keyring of its own (password "pellworth-test"), so no other test sees
// it; the child finds that keyring's folder in PELLWORTH_PRIVATE_KEYRING_HOME.
inline bool isChildWithPrivateKeyring() { return !qEnvironmentVariableIsEmpty("PELLWORTH_PRIVATE_KEYRING_HOME"); }

inline ChildRun runWithPrivateKeyring(const QString& testName) {
  const QString script = QStringLiteral(
      "home=$(mktemp -d) && export HOME=$home XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run "
      "PELLWORTH_PRIVATE_KEYRING_HOME=$home && mkdir -p $XDG_DATA_HOME $XDG_RUNTIME_DIR && chmod 700 $XDG_RUNTIME_DIR "
      "&& "
      "printf pellworth-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
      "\"$0\" \"$1\"; status=$?; rm -rf \"$home\"; exit $status");
  QProcess child;
  child.setProcessEnvironment(childTestEnvironment());
  child.start(QStringLiteral("dbus-run-session"),
              {QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"), script,
               QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + testName});
  if (!child.waitForFinished(120000)) return {};
  return {child.exitCode(), child.readAllStandardOutput() + child.readAllStandardError()};
}

// Runs a command with the private keyring's own folders (the test program moved HOME and the
// XDG folders to its temporary profile); gives its exit code.
inline int runInPrivateKeyring(const QString& command) {
  const QString home = qEnvironmentVariable("PELLWORTH_PRIVATE_KEYRING_HOME");
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
  if (!process.waitForFinished(60000)) return -1;
  return process.exitCode();
}

}  // namespace pellworth::test
