#pragma once

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QFuture>
#include <QProcess>
#include <QString>
#include <QTest>
#include <QUuid>

#include <stdexcept>
#include <type_traits>

namespace pellworth::test {

// The main thread waits for service work by running its event loop (workers may need it),
// then takes the result or the failure.
template <typename T>
T await(QFuture<T> future, int timeoutMs = 30000) {
  if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs)) throw std::runtime_error("future timed out");
  if constexpr (std::is_void_v<T>) {
    future.waitForFinished();
  } else {
    return future.result();
  }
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

inline ChildRun runWithoutKeyring(const QString& testName) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PELLWORTH_EXPECT_NO_KEYRING"), QStringLiteral("1"));
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
  if (!child.waitForFinished(60000)) return {};
  return {child.exitCode(), child.readAllStandardOutput() + child.readAllStandardError()};
}

}  // namespace pellworth::test
