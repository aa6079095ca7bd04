/*
 * Checks when PriceRefreshScheduler starts a daily refresh and what it stores about it. The
 * fixture gives the scheduler its own settings file, a clock that the tests move by hand and a
 * refresh that stays open until finishRefresh() ends it. That lets a test look at the state
 * before, during and after a run: the attempt date is stored before the refresh is called, the
 * success date after it has finished.
 */
#include "LogCapture.h"
#include "Model/AppSettingsKeys.h"
#include "Services/PriceRefreshScheduler.h"
#include "TimeBounds.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

using namespace pellworth;

namespace {

class PriceRefreshSchedulerTest : public testing::Test {
 protected:
  QTemporaryDir folder_;
  // Takes its path from folder_, which therefore has to be declared first.
  UserDefaults defaults_{folder_.filePath(QStringLiteral("defaults.json"))};
  QDateTime clock_ = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
  int refreshes_ = 0;
  // Stays empty until a refresh has run, and then shows what was stored at the moment the refresh
  // was called.
  std::optional<QVariant> attemptSeenByRefresh_;
  std::unique_ptr<QPromise<void>> running_;  // the refresh under way, finished by the test

  // Both callbacks read the fixture when called, so a change to clock_ counts from the next look
  // at the time.
  PriceRefreshScheduler scheduler_{defaults_,
                                   [this] {
                                     ++refreshes_;
                                     attemptSeenByRefresh_ = defaults_.value(AppSettingsKeys::kPriceRefreshLastAttempt);
                                     // Replaces the promise of the run before, so a test finishes
                                     // one run before it starts another; a promise destroyed
                                     // unfinished cancels its future.
                                     running_ = std::make_unique<QPromise<void>>();
                                     running_->start();
                                     return running_->future();
                                   },
                                   [this] { return clock_; }};
  test::LogCapture log_;

  void finishRefresh() {
    running_->finish();
    // The success date is the sign that the scheduler has handled the end of the run. A date left
    // from an earlier run would satisfy this wait at once.
    ASSERT_TRUE(test::waitFor([&] { return defaults_.contains(AppSettingsKeys::kPriceRefreshLastSuccess); }, 2000));
  }
  void enable() { defaults_.set(AppSettingsKeys::kPriceAutoRefreshEnabled, true); }
};

TEST_F(PriceRefreshSchedulerTest, DisabledDoesNothingWhateverTheDates) {
  // Thirty days would be long overdue, so only the missing or false setting can hold the refresh
  // back.
  const QDateTime longAgo = clock_.addDays(-30);
  for (const QVariant& enabled : {QVariant(), QVariant(false)}) {
    for (const QVariant& attempt : {QVariant(), QVariant(longAgo)}) {
      defaults_.set(AppSettingsKeys::kPriceAutoRefreshEnabled, enabled);
      defaults_.set(AppSettingsKeys::kPriceRefreshLastAttempt, attempt);
      EXPECT_TRUE(scheduler_.runIfDue().isFinished());
      EXPECT_EQ(defaults_.value(AppSettingsKeys::kPriceRefreshLastAttempt), attempt);
      EXPECT_FALSE(defaults_.contains(AppSettingsKeys::kPriceRefreshLastSuccess));
    }
  }
  EXPECT_EQ(refreshes_, 0);
  EXPECT_EQ(log_.count(QStringLiteral("PriceRefreshScheduler")), 0);
}

TEST_F(PriceRefreshSchedulerTest, FirstRunStoresTheAttemptBeforeAndTheSuccessAfterTheRefresh) {
  enable();
  const QDateTime startedAt = clock_;
  QFuture<void> run = scheduler_.runIfDue();
  ASSERT_EQ(refreshes_, 1);
  EXPECT_EQ(attemptSeenByRefresh_, QVariant(startedAt));
  EXPECT_FALSE(defaults_.contains(AppSettingsKeys::kPriceRefreshLastSuccess));
  EXPECT_FALSE(run.isFinished());

  // Tells the two dates apart: the attempt stays at 09:00:00 and the success is stored as
  // 09:01:30.
  clock_ = clock_.addSecs(90);  // the refresh took a while
  finishRefresh();
  EXPECT_TRUE(run.isFinished());
  EXPECT_EQ(defaults_.get<QDateTime>(AppSettingsKeys::kPriceRefreshLastSuccess), startedAt.addSecs(90));
  EXPECT_EQ(log_.count(QStringLiteral("sync: PriceRefreshScheduler: starting daily auto-refresh")), 1);
  EXPECT_EQ(log_.count(QStringLiteral("sync: PriceRefreshScheduler: auto-refresh finished")), 1);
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
    // With the clock at 09:00 on 1 March, 86400 stores 09:00 the day before, which is just due,
    // and -3600 stores 10:00 the same day, an hour ahead of the clock.
    defaults_.set(AppSettingsKeys::kPriceRefreshLastAttempt, clock_.addSecs(-c.secondsSinceAttempt));
    // The counter runs on across the cases, so each one compares it with its own starting value.
    const int before = refreshes_;
    scheduler_.runIfDue();
    EXPECT_EQ(refreshes_ - before, c.runs ? 1 : 0) << c.secondsSinceAttempt;
    if (c.runs) {
      EXPECT_EQ(defaults_.get<QDateTime>(AppSettingsKeys::kPriceRefreshLastAttempt), clock_);
      finishRefresh();
    }
  }
}

TEST_F(PriceRefreshSchedulerTest, AnAttemptStoredAsAnotherTypeCountsAsNone) {
  enable();
  for (const QVariant& stored : {QVariant(QStringLiteral("2026-03-01")), QVariant(qint64(12345))}) {
    defaults_.set(AppSettingsKeys::kPriceRefreshLastAttempt, stored);
    scheduler_.runIfDue();
    EXPECT_EQ(defaults_.get<QDateTime>(AppSettingsKeys::kPriceRefreshLastAttempt), clock_);
    finishRefresh();
    // Without this, finishRefresh() in the next round would find the old date and not wait for the
    // new one.
    defaults_.remove(AppSettingsKeys::kPriceRefreshLastSuccess);
  }
  EXPECT_EQ(refreshes_, 2);
}

TEST_F(PriceRefreshSchedulerTest, ASecondCallDuringARunReturnsAtOnce) {
  enable();
  QFuture<void> first = scheduler_.runIfDue();
  // The first run is still open because its promise has not been finished; the second call gets a
  // finished future and starts no refresh.
  QFuture<void> second = scheduler_.runIfDue();
  EXPECT_TRUE(second.isFinished());
  EXPECT_FALSE(first.isFinished());
  EXPECT_EQ(refreshes_, 1);
  finishRefresh();
}

}  // namespace
