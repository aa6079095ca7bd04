/*
 * Stores a secret in the system keychain, reads it back and deletes it, with a local event loop
 * turning QtKeychain's asynchronous jobs into blocking calls.
 */
#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QUuid>

namespace {

template <typename Job>
QKeychain::Error runJob(Job& job) {
  QEventLoop loop;
  // Connected before start, because a missed finished signal would leave exec waiting forever.
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  return job.error();
}

}  // namespace

// The test command runs inside a private keyring; secrets must round-trip through it
// without QtKeychain's plain-file fallback.
TEST(KeychainEnvironment, WriteReadDeleteRoundTrip) {
  const QString service = QStringLiteral("app.tolvan.Pellworth.tests");
  // A fresh account keeps an entry left by an interrupted run from satisfying this read.
  const QString account = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

  QKeychain::WritePasswordJob write(service);
  // The jobs live on the stack and are asked for their error after finishing, so they must not
  // delete themselves.
  write.setAutoDelete(false);
  write.setInsecureFallback(false);
  write.setKey(account);
  write.setTextData(QStringLiteral("s3cret"));
  ASSERT_EQ(runJob(write), QKeychain::NoError) << write.errorString().toStdString();

  QKeychain::ReadPasswordJob read(service);
  read.setAutoDelete(false);
  read.setInsecureFallback(false);
  read.setKey(account);
  ASSERT_EQ(runJob(read), QKeychain::NoError) << read.errorString().toStdString();
  EXPECT_EQ(read.textData(), QStringLiteral("s3cret"));

  QKeychain::DeletePasswordJob remove(service);
  remove.setAutoDelete(false);
  remove.setInsecureFallback(false);
  remove.setKey(account);
  EXPECT_EQ(runJob(remove), QKeychain::NoError);
}
