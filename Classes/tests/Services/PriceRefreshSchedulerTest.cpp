#include "LogCapture.h"
#include "Model/AppSettingsKeys.h"
#include "Services/PriceRefreshScheduler.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

using namespace pellworth;

namespace {

class PriceRefreshSchedulerTest : public testing::Test {
 protected:
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
  QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
  int refreshes = 0;
  std::optional<QVariant> attemptSeenByRefresh;
  std::unique_ptr<QPromise<void>> running;  // the refresh under way, finished by the test

  PriceRefreshScheduler scheduler{defaults,
                                  [this] {
                                    ++refreshes;
                                    attemptSeenByRefresh = defaults.value(AppSettingsKeys::kPriceRefreshLastAttempt);
                                    running = std::make_unique<QPromise<void>>();
                                    running->start();
                                    return running->future();
                                  },
                                  [this] { return clock; }};
  test::LogCapture log;

  void finishRefresh() {
    running->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return defaults.contains(AppSettingsKeys::kPriceRefreshLastSuccess); }, 2000));
  }
  void enable() { defaults.set(AppSettingsKeys::kPriceAutoRefreshEnabled, true); }
};

TEST_F(PriceRefreshSchedulerTest, DisabledDoesNothingWhateverTheDates) {
  const QDateTime longAgo = clock.addDays(-30);
  for (const QVariant& enabled : {QVariant(), QVariant(false)}) {
    for (const QVariant& attempt : {QVariant(), QVariant(longAgo)}) {
      defaults.set(AppSettingsKeys::kPriceAutoRefreshEnabled, enabled);
      defaults.set(AppSettingsKeys::kPriceRefreshLastAttempt, attempt);
      EXPECT_TRUE(scheduler.runIfDue().isFinished());
      EXPECT_EQ(defaults.value(AppSettingsKeys::kPriceRefreshLastAttempt), attempt);
      EXPECT_FALSE(defaults.contains(AppSettingsKeys::kPriceRefreshLastSuccess));
    }
  }
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(log.count(QStringLiteral("PriceRefreshScheduler")), 0);
}

TEST_F(PriceRefreshSchedulerTest, FirstRunStoresTheAttemptBeforeAndTheSuccessAfterTheRefresh) {
  enable();
  const QDateTime startedAt = clock;
  QFuture<void> run = scheduler.runIfDue();
  ASSERT_EQ(refreshes, 1);
  EXPECT_EQ(attemptSeenByRefresh, QVariant(startedAt));
  EXPECT_FALSE(defaults.contains(AppSettingsKeys::kPriceRefreshLastSuccess));
  EXPECT_FALSE(run.isFinished());

  clock = clock.addSecs(90);  // the refresh took a while
  finishRefresh();
  EXPECT_TRUE(run.isFinished());
  EXPECT_EQ(defaults.get<QDateTime>(AppSettingsKeys::kPriceRefreshLastSuccess), startedAt.addSecs(90));
  EXPECT_EQ(log.count(QStringLiteral("sync: PriceRefreshScheduler: starting daily auto-refresh")), 1);
  EXPECT_EQ(log.count(QStringLiteral("sync: PriceRefreshScheduler: auto-refresh finished")), 1);
}

TEST_F(PriceRefreshSchedulerTest, RunsOnceADayByTheLastAttempt) {
  enable();
  const struct {
    qint64 secondsSinceAttempt;
    bool runs;
  } cases[] = {
      {86399, false},
      {86400, true},
      {-3600, false},  // the clock was set back: wait a day after the stored date
      {0, false},
  };
  for (const auto& c : cases) {
    defaults.set(AppSettingsKeys::kPriceRefreshLastAttempt, clock.addSecs(-c.secondsSinceAttempt));
    const int before = refreshes;
    scheduler.runIfDue();
    EXPECT_EQ(refreshes - before, c.runs ? 1 : 0) << c.secondsSinceAttempt;
    if (c.runs) {
      EXPECT_EQ(defaults.get<QDateTime>(AppSettingsKeys::kPriceRefreshLastAttempt), clock);
      finishRefresh();
    }
  }
}

TEST_F(PriceRefreshSchedulerTest, AnAttemptStoredAsAnotherTypeCountsAsNone) {
  enable();
  for (const QVariant& stored : {QVariant(QStringLiteral("2026-03-01")), QVariant(qint64(12345))}) {
    defaults.set(AppSettingsKeys::kPriceRefreshLastAttempt, stored);
    scheduler.runIfDue();
    EXPECT_EQ(defaults.get<QDateTime>(AppSettingsKeys::kPriceRefreshLastAttempt), clock);
    finishRefresh();
    defaults.remove(AppSettingsKeys::kPriceRefreshLastSuccess);
  }
  EXPECT_EQ(refreshes, 2);
}

TEST_F(PriceRefreshSchedulerTest, ASecondCallDuringARunReturnsAtOnce) {
  enable();
  QFuture<void> first = scheduler.runIfDue();
  QFuture<void> second = scheduler.runIfDue();
  EXPECT_TRUE(second.isFinished());
  EXPECT_FALSE(first.isFinished());
  EXPECT_EQ(refreshes, 1);
  finishRefresh();
}

}  // namespace
