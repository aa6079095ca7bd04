#include "EventuallyAssertions.h"
#include "SingleInstance.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

using pellworth::SingleInstance;

namespace {

// The later start blocks while it hands over; the running copy answers from its event loop.
bool handOverFromAnotherThread(const SingleInstance& later) {
  std::future<bool> handed = std::async(std::launch::async, [&later] { return later.handOver(); });
  EXPECT_TRUE(pellworth::test::waitFor(
      [&] { return handed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
  return handed.get();
}

TEST(SingleInstance, ALaterStartOnTheSameProfileHandsOverAndTheRunningCopyIsAskedToTheFront) {
  QTemporaryDir profile;
  SingleInstance running(profile.path());
  ASSERT_FALSE(running.handOver(200));  // nobody runs yet
  ASSERT_TRUE(running.listen());
  QSignalSpy asked(&running, &SingleInstance::activationRequested);

  SingleInstance later(profile.path() + QStringLiteral("/."));
  EXPECT_EQ(later.serverName(), running.serverName());
  EXPECT_TRUE(handOverFromAnotherThread(later));
  ASSERT_EVENTUALLY_EQ(asked.size(), 1);
  EXPECT_TRUE(handOverFromAnotherThread(later));
  ASSERT_EVENTUALLY_EQ(asked.size(), 2);
}

TEST(SingleInstance, StartsOnOtherProfilesNeverMeet) {
  QTemporaryDir first;
  QTemporaryDir second;
  SingleInstance running(first.path());
  ASSERT_TRUE(running.listen());
  SingleInstance other(second.path());
  EXPECT_NE(other.serverName(), running.serverName());
  EXPECT_FALSE(other.handOver(200));
  EXPECT_TRUE(other.listen());
}

// A copy that was killed leaves its socket file behind; the next start must neither hand over to
// it nor fail to listen.
TEST(SingleInstance, ASocketFileLeftByAKilledCopyIsTakenOver) {
  QTemporaryDir profile;
  SingleInstance next(profile.path());
  const QString path =
      next.serverName().startsWith(u'/') ? next.serverName() : QDir::tempPath() + u'/' + next.serverName();
  QFile stale(path);
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  EXPECT_FALSE(next.handOver(200));
  EXPECT_TRUE(next.listen());
  SingleInstance later(profile.path());
  EXPECT_TRUE(handOverFromAnotherThread(later));
}

// A copy that is leaving stops listening: a later start neither hands over to it nor fails to
// become the running copy, and a request it took before is not acted on.
TEST(SingleInstance, ACopyThatStoppedListeningTakesNoHandOverAndTheLaterStartRunsAlone) {
  QTemporaryDir profile;
  SingleInstance leaving(profile.path());
  ASSERT_TRUE(leaving.listen());
  QSignalSpy asked(&leaving, &SingleInstance::activationRequested);
  leaving.stopListening();

  SingleInstance later(profile.path());
  EXPECT_FALSE(later.handOver(200));
  EXPECT_TRUE(later.listen());
  EXPECT_TRUE(handOverFromAnotherThread(SingleInstance(profile.path())));
  QTest::qWait(50);
  EXPECT_EQ(asked.size(), 0);
  leaving.stopListening();  // twice is harmless
}

}  // namespace
