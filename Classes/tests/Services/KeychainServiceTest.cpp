#include "Concurrency/ServiceThreads.h"
#include "Localization.h"
#include "LogCapture.h"
#include "PoolFutures.h"
#include "ServiceTestSupport.h"
#include "Services/KeychainService.h"
#include "TestEnvironment.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

using pellworth::KeychainService;
using pellworth::localized;

namespace {

QString uniqueName(const char* stem) {
  return QStringLiteral("%1.%2").arg(QLatin1String(stem), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// Talks to the keyring directly, as another process would, without the service's memory.
struct RawKeyring {
  QString service;

  template <typename Job>
  QKeychain::Error run(Job& job) {
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error();
  }
  std::optional<QByteArray> read(const QString& account) {
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    if (run(job) != QKeychain::NoError) return std::nullopt;
    return job.binaryData();
  }
  void write(const QString& account, const QByteArray& bytes) {
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(bytes);
    ASSERT_EQ(run(job), QKeychain::NoError) << job.errorString().toStdString();
  }
  void remove(const QString& account) {
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    run(job);
  }
};

class KeychainServiceTest : public testing::Test {
 protected:
  const QString service_ = uniqueName("app.tolvan.Pellworth.tests");
  const QString account_ = uniqueName("pricing.brickeconomy");
  RawKeyring raw_{service_};
  void TearDown() override { raw_.remove(account_); }
};

TEST_F(KeychainServiceTest, SavingTwiceLeavesOneItemWithTheSecondValue) {
  KeychainService keychain(service_);
  keychain.save(account_, QStringLiteral("first"));
  keychain.save(account_, QStringLiteral("second"));
  EXPECT_EQ(keychain.load(account_), QStringLiteral("second"));
  EXPECT_EQ(raw_.read(account_), QByteArray("second"));
  // A fresh service has no memory of the value: it reads the keyring.
  EXPECT_EQ(KeychainService(service_).load(account_), QStringLiteral("second"));
}

TEST_F(KeychainServiceTest, ItemsAreAddressedByServiceAndAccount) {
  KeychainService keychain(service_);
  keychain.save(account_, QStringLiteral("value ü"));
  EXPECT_EQ(raw_.read(account_), QStringLiteral("value ü").toUtf8());
  EXPECT_EQ(KeychainService(uniqueName("other.service")).load(account_), std::nullopt);
  EXPECT_EQ(KeychainService(service_).load(account_ + QStringLiteral(".x")), std::nullopt);
}

TEST_F(KeychainServiceTest, LoadAnswersFromMemoryOnceAValueWasSeen) {
  KeychainService keychain(service_);
  keychain.save(account_, QStringLiteral("mine"));
  raw_.write(account_, "changed elsewhere");
  EXPECT_EQ(keychain.load(account_), QStringLiteral("mine"));
  raw_.remove(account_);
  EXPECT_EQ(keychain.load(account_), QStringLiteral("mine"));
}

TEST_F(KeychainServiceTest, AMissingItemIsNoErrorAndIsAskedForAgain) {
  KeychainService keychain(service_);
  EXPECT_EQ(keychain.load(account_), std::nullopt);
  raw_.write(account_, "arrived later");
  EXPECT_EQ(keychain.load(account_), QStringLiteral("arrived later"));
}

TEST_F(KeychainServiceTest, DeleteRemovesTheItemAndTheRememberedValue) {
  KeychainService keychain(service_);
  EXPECT_NO_THROW(keychain.deleteItem(account_));  // nothing there yet
  keychain.save(account_, QStringLiteral("gone soon"));
  keychain.deleteItem(account_);
  EXPECT_EQ(raw_.read(account_), std::nullopt);
  EXPECT_EQ(keychain.load(account_), std::nullopt);
}

TEST_F(KeychainServiceTest, DataThatIsNotUtf8LoadsAsNothing) {
  raw_.write(account_, QByteArray("\xff\xfe\x80 broken", 10));
  EXPECT_EQ(KeychainService(service_).load(account_), std::nullopt);
}

// Workers wait for the main thread, so the main thread keeps its event loop running meanwhile,
// and may itself call in between.
TEST_F(KeychainServiceTest, WorkersAndTheMainThreadCallAtOnce) {
  KeychainService keychain(service_);
  QList<QFuture<std::optional<QString>>> workers;
  for (int i = 0; i < 4; ++i) {
    workers.append(pellworth::test::runOnPool(pellworth::servicePool(), [&, i] {
      const QString mine = account_ + QStringLiteral(".t%1").arg(i);
      for (int round = 0; round < 5; ++round) keychain.save(mine, QString::number(round));
      KeychainService fresh(service_);
      const std::optional<QString> stored = fresh.load(mine);
      keychain.deleteItem(mine);
      return stored;
    }));
  }
  const auto workersEnded = [&] {
    return pellworth::test::waitFor(
        [&] { return std::all_of(workers.begin(), workers.end(), [](const auto& f) { return f.isFinished(); }); },
        20000);
  };
  // The workers use `keychain` and this thread's events: they end first, even when a call below fails.
  auto waitForWorkers = qScopeGuard([&] { workersEnded(); });
  EXPECT_NO_THROW({
    keychain.save(account_, QStringLiteral("main"));
    EXPECT_EQ(KeychainService(service_).load(account_), QStringLiteral("main"));
  });
  ASSERT_TRUE(workersEnded());
  for (const auto& worker : workers) EXPECT_EQ(worker.result(), QStringLiteral("4"));
}

// Once the application has been told to quit (its event loop has ended, the process is shutting
// down), a call on the main thread still waits for its answer instead of reporting a success
// that did not happen.
TEST_F(KeychainServiceTest, CallsOnTheMainThreadStillFinishWhileTheApplicationQuits) {
  QCoreApplication::exit(0);  // outside exec(): every QEventLoop::exec() now returns at once
  {
    KeychainService keychain(service_);
    keychain.save(account_, QStringLiteral("saved while quitting"));
    EXPECT_EQ(KeychainService(service_).load(account_), QStringLiteral("saved while quitting"));
  }
  // The next exec() clears the quit, so the tests after this one run their event loops again.
  pellworth::postToMainThread([] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

// A refusal is told in a sentence of the string table that says what became of the key; the
// keyring's status is for the log, not for the user ("Failed to save to Keychain (status: 7)").
TEST(KeychainErrorTest, DescriptionsSayWhatHappenedWithoutTheStatus) {
  using Kind = KeychainService::KeychainError::Kind;
  const struct {
    Kind kind;
    qint32 status;
    const char* text;
  } cases[] = {
      {Kind::saveFailed, 7, "The system keyring refused to store the key. Nothing was stored."},
      {Kind::loadFailed, 0, "The system keyring refused to give the stored key."},
      {Kind::deleteFailed, -25300, "The system keyring refused to remove the key. It is still stored."},
  };
  for (const auto& c : cases) {
    const KeychainService::KeychainError error(c.kind, c.status, QStringLiteral("detail"));
    EXPECT_EQ(error.localizedDescription(), QLatin1String(c.text));
    EXPECT_STREQ(error.what(), c.text);
    EXPECT_EQ(error.status(), c.status);
  }
}

// Run only in the child process below, whose session bus leads nowhere.
TEST(KeychainWithoutKeyring, FailsInsteadOfFallingBackToAFile) {
  if (!pellworth::test::isChildWithoutKeyring()) GTEST_SKIP() << "runs in a child process";
  const pellworth::test::LogCapture log;
  KeychainService keychain(QStringLiteral("app.tolvan.Pellworth.tests.nokeyring"));
  try {
    keychain.save(QStringLiteral("pricing.x.y.api_key"), QStringLiteral("MARKED-SECRET-NO-KEYRING"));
    FAIL() << "saved without a keyring";
  } catch (const KeychainService::KeychainError& error) {
    EXPECT_EQ(error.kind(), KeychainService::KeychainError::Kind::saveFailed);
    EXPECT_EQ(error.localizedDescription(), localized(QStringLiteral("keychain.error.saveFailed")));
    // The status is logged with what was tried.
    EXPECT_EQ(log.count(QStringLiteral("Could not save to the keyring (status %1)").arg(error.status())), 1)
        << log.text().toStdString();
  }
  EXPECT_THROW(keychain.load(QStringLiteral("pricing.x.y.api_key")), KeychainService::KeychainError);
  QDirIterator files(pellworth::test::temporaryProfileRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("MARKED-SECRET-NO-KEYRING")) << file.fileName().toStdString();
  }
}

TEST(KeychainWithoutKeyring, ChildProcessSeesTheKeychainError) {
  if (pellworth::test::isChildWithoutKeyring()) GTEST_SKIP();
  const auto child =
      pellworth::test::runWithoutKeyring(QStringLiteral("KeychainWithoutKeyring.FailsInsteadOfFallingBackToAFile"));
  EXPECT_TRUE(child.passed()) << child.output.toStdString();
  EXPECT_FALSE(child.output.contains("MARKED-SECRET-NO-KEYRING"));
}

// Runs only in the child process below, which has a keyring of its own to lock and restart.
TEST(KeychainPrivateKeyring, AFailedSaveKeepsTheEarlierValue) {
  if (!pellworth::test::isChildWithPrivateKeyring()) GTEST_SKIP() << "runs in a child process";
  const QString service = uniqueName("app.tolvan.Pellworth.tests");
  const QString account = uniqueName("pricing.brickeconomy");
  KeychainService keychain(service);
  keychain.save(account, QStringLiteral("earlier"));

  // A locked keyring refuses the write (no one is there to answer the unlock prompt).
  ASSERT_EQ(
      pellworth::test::runInPrivateKeyring(QStringLiteral(
          "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
          "--method org.freedesktop.Secret.Service.Lock \"['/org/freedesktop/secrets/aliases/default']\" >/dev/null")),
      0);
  try {
    keychain.save(account, QStringLiteral("later"));
    FAIL() << "saved into a locked keyring";
  } catch (const KeychainService::KeychainError& error) {
    EXPECT_EQ(error.kind(), KeychainService::KeychainError::Kind::saveFailed);
  }
  EXPECT_EQ(keychain.load(account), QStringLiteral("earlier")) << "memory follows the keyring";

  // A keyring daemon started afresh and unlocked reads the item from its file: the earlier
  // value is still stored.
  ASSERT_EQ(pellworth::test::runInPrivateKeyring(QStringLiteral(
                "printf pellworth-test | gnome-keyring-daemon --replace --unlock --components=secrets >/dev/null")),
            0);
  ASSERT_TRUE(pellworth::test::waitFor(
      [&] {
        return pellworth::test::runInPrivateKeyring(
                   QStringLiteral("secret-tool search --all server %1 user %2 2>&1 | grep -q 'secret = earlier'")
                       .arg(service, account)) == 0;
      },
      10000));
}

TEST(KeychainPrivateKeyring, ChildProcessKeepsTheEarlierValue) {
  if (pellworth::test::isChildWithPrivateKeyring()) GTEST_SKIP();
  const auto child =
      pellworth::test::runWithPrivateKeyring(QStringLiteral("KeychainPrivateKeyring.AFailedSaveKeepsTheEarlierValue"));
  EXPECT_TRUE(child.passed()) << child.output.toStdString();
}

}  // namespace

namespace {

// A keyring that never answers: it keeps the jobs it is given and never starts them.
struct SilentKeyring {
  QObject jobs;
  KeychainService::JobStarter starter() {
    return [this](QKeychain::Job* job) { job->setParent(&jobs); };
  }
};

struct KeyringCall {
  const char* name;
  KeychainService::KeychainError::Kind kind;
  std::function<void(KeychainService&)> call;
};

const QList<KeyringCall>& everyKeyringCall() {
  using Kind = KeychainService::KeychainError::Kind;
  static const QList<KeyringCall> calls{
      {"save", Kind::saveFailed, [](KeychainService& k) { k.save(QStringLiteral("a"), QStringLiteral("v")); }},
      {"load", Kind::loadFailed, [](KeychainService& k) { k.load(QStringLiteral("a")); }},
      {"delete", Kind::deleteFailed, [](KeychainService& k) { k.deleteItem(QStringLiteral("a")); }},
  };
  return calls;
}

void expectNoAnswer(const KeyringCall& call, const std::function<void()>& run) {
  try {
    run();
    ADD_FAILURE() << call.name << " succeeded without an answer";
  } catch (const KeychainService::KeychainError& error) {
    EXPECT_EQ(error.kind(), call.kind) << call.name;
    EXPECT_EQ(error.status(), KeychainService::KeychainError::kNoAnswer) << call.name;
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("The system keyring did not answer.")) << call.name;
  }
}

}  // namespace

// Whether the keyring never answers, or the job of a worker's call never even starts (the main
// thread does not turn its loop meanwhile, as when its queue is dropped at exit), every call
// ends at its deadline with the error, on the main thread and on a worker.
TEST(KeychainWithoutAnswer, EveryCallEndsAtItsDeadlineWithAClearError) {
  SilentKeyring keyring;
  KeychainService keychain(uniqueName("app.tolvan.Pellworth.tests.silent"), keyring.starter(), 200);
  for (const KeyringCall& call : everyKeyringCall()) {
    expectNoAnswer(call, [&] { call.call(keychain); });
    QFuture<void> worker = pellworth::test::runOnPool(pellworth::servicePool(), [&] { call.call(keychain); });
    expectNoAnswer(call, [&] { pellworth::test::awaitWithoutEvents(worker); });
  }
  QCoreApplication::processEvents();  // the workers' late jobs reach the silent keyring
  EXPECT_EQ(keyring.jobs.children().size(), 2 * everyKeyringCall().size());
}

// Quitting ends every wait for a keyring that hangs soon, those under way and those after it,
// whatever their own deadline.
TEST(KeychainWithoutAnswer, QuittingEndsTheWaitsAtOnce) {
  SilentKeyring keyring;
  KeychainService keychain(uniqueName("app.tolvan.Pellworth.tests.silent"), keyring.starter(), 600'000);
  const auto restore = qScopeGuard([] { KeychainService::setQuitting(false); });
  const KeyringCall& load = everyKeyringCall()[1];
  QFuture<void> worker = pellworth::test::runOnPool(pellworth::servicePool(), [&] { load.call(keychain); });
  ASSERT_TRUE(pellworth::test::waitFor([&] { return !keyring.jobs.children().isEmpty(); }, 5000));

  KeychainService::setQuitting(true);
  EXPECT_TRUE(pellworth::test::waitFor([&] { return worker.isFinished(); }, 30'000)) << "the worker still waits";
  expectNoAnswer(load, [&] { pellworth::test::awaitWithoutEvents(worker); });
  expectNoAnswer(load, [&] { load.call(keychain); });
}
