#include "TestEnvironment.h"

#include "OutsideNetworkSink.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace pellworth::test {

namespace {
std::unique_ptr<QTemporaryDir>& profileDir() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}
}  // namespace

QString temporaryProfileRoot() { return profileDir() ? profileDir()->path() : QString(); }

void enterTemporaryProfile() {
  if (profileDir()) return;
  profileDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/pellworth-test-XXXXXX");
  const QString root = profileDir()->path();
  const auto point = [&](const char* name, const QString& sub) {
    const QString path = root + sub;
    QDir().mkpath(path);
    qputenv(name, path.toUtf8());
  };
  point("HOME", "/home");
  point("XDG_DATA_HOME", "/home/.local/share");
  point("XDG_CONFIG_HOME", "/home/.config");
  point("XDG_CACHE_HOME", "/home/.cache");
  point("XDG_STATE_HOME", "/home/.local/state");
  // The keyring test command brings its own runtime folder; elsewhere a private one keeps Qt quiet.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    point("XDG_RUNTIME_DIR", "/run");
    QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Tests never reach the internet: every request to another host goes to the sink.
  const QByteArray sink = QByteArray::fromStdString(OutsideNetworkSink::shared().proxyURL());
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) qputenv(name, sink);
  for (const char* name : {"no_proxy", "NO_PROXY"}) qputenv(name, "127.0.0.1,localhost,::1");
}

namespace {
// Before any other static initialiser of a test program: one that reads a setting or a folder
// (and so fixes a path once per process) must already see the temporary profile.
struct EnterEarly {
  EnterEarly() { enterTemporaryProfile(); }
};
const EnterEarly kEnteredEarly __attribute__((init_priority(101)));
}  // namespace

}  // namespace pellworth::test
