/*
 * Tests DailyCallBudget, which counts calls per service and UTC day in a settings store. The count
 * lives under a key made of the identifier and the date, so budgets with the same identifier share
 * it, and a new day starts at zero simply because its key does not exist yet. Storing a count also
 * removes old keys, while reading changes nothing. A fake clock moves the date, and temporary
 * settings keep each test apart.
 */
#include "Pacing/DailyCallBudget.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

namespace pellworth {
namespace {

using test::FakeWallClock;
using test::TemporaryDefaults;

// The default of noon keeps a date well away from midnight, where the day key changes.
QDateTime utc(int y, int m, int d, int h = 12, int min = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

TEST(DailyCallBudgetTest, CountsUnderADayKeyUntilTheLimit) {
  TemporaryDefaults store;
  FakeWallClock clock(utc(2025, 3, 7));
  DailyCallBudget budget("bricklink", 100, &store.defaults, clock.clock());
  // Written after the budget was built, so the test also shows that the count is read from the
  // store at each call and not kept from construction.
  store.defaults.set("DailyCallBudget.bricklink.2025-03-07", qint64(99));
  EXPECT_TRUE(budget.tryConsume());
  EXPECT_EQ(store.defaults.value("DailyCallBudget.bricklink.2025-03-07").toLongLong(), 100);
  EXPECT_FALSE(budget.tryConsume());
  EXPECT_EQ(budget.usedToday(), 100);
  EXPECT_FALSE(budget.hasBudget());
  EXPECT_EQ(budget.remaining(), 0);
}

TEST(DailyCallBudgetTest, DayChangesAtMidnightUTC) {
  TemporaryDefaults store;
  FakeWallClock clock(utc(2025, 3, 7, 23, 59));
  DailyCallBudget budget("ebay", 5, &store.defaults, clock.clock());
  budget.record();
  EXPECT_EQ(budget.usedToday(), 1);
  clock.set(utc(2025, 3, 8, 0, 1));
  EXPECT_EQ(budget.usedToday(), 0);
  EXPECT_EQ(budget.snapshot(), (DailyCallBudget::Snapshot{0, 5, "2025-03-08"}));
  // A local time zone east of UTC is still on the 8th in UTC terms until 23:59 UTC.
  clock.set(QDateTime(QDate(2025, 3, 9), QTime(0, 30), QTimeZone(3600)));
  // Half past midnight on the 9th at one hour east is 23:30 UTC on the 8th, so the key still names
  // the 8th.
  EXPECT_EQ(budget.snapshot().day, "2025-03-08");
}

TEST(DailyCallBudgetTest, TryConsumeUpToHonoursTheSmallerCap) {
  TemporaryDefaults store;
  FakeWallClock clock;
  DailyCallBudget budget("rapidapi", 100, &store.defaults, clock.clock());
  // Taking calls is all or nothing: 5 do not fit under a cap of 3, so none are counted, rather
  // than 3.
  EXPECT_FALSE(budget.tryConsumeUpTo(5, 3));
  EXPECT_EQ(budget.usedToday(), 0);
  EXPECT_TRUE(budget.tryConsumeUpTo(3, 3));
  EXPECT_EQ(budget.usedToday(), 3);
  EXPECT_TRUE(budget.tryConsumeUpTo(97, 1000));  // a cap above the limit does not raise it
  // Without a cap the budget's own limit of 100 applies, and 3 + 97 has used it up exactly.
  EXPECT_FALSE(budget.tryConsumeUpTo(1));
  // Adding this request to the 100 already used would overflow a 64-bit integer, and a wrapped
  // negative sum would look as if it fitted.
  EXPECT_FALSE(budget.tryConsumeUpTo(std::numeric_limits<qint64>::max()));
  EXPECT_EQ(budget.usedToday(), 100);
  // A negative count never gives calls back.
  EXPECT_FALSE(budget.tryConsumeUpTo(-50));
  EXPECT_FALSE(budget.tryConsumeUpTo(std::numeric_limits<qint64>::min()));
  EXPECT_EQ(budget.usedToday(), 100);
}

TEST(DailyCallBudgetTest, CountsNeverWrap) {
  TemporaryDefaults store;
  FakeWallClock clock(utc(2025, 3, 7));
  DailyCallBudget budget("x", std::numeric_limits<qint64>::max(), &store.defaults, clock.clock());
  store.defaults.set("DailyCallBudget.x.2025-03-07", std::numeric_limits<qint64>::max());
  // Recording at the largest value leaves the count there. Wrapping to a negative number would
  // make a spent budget look unused.
  budget.record();
  EXPECT_EQ(budget.usedToday(), std::numeric_limits<qint64>::max());
  EXPECT_FALSE(budget.tryConsume());
  EXPECT_FALSE(budget.tryConsumeUpTo(1));
}

TEST(DailyCallBudgetTest, PruneKeepsSevenDaysOfThisBudgetOnly) {
  TemporaryDefaults store;
  FakeWallClock clock(utc(2025, 3, 7));
  // Seven days including today, the 7th, reach back to the 1st, so 28 February goes. A key with an
  // unreadable date goes as well. The ebay2 key stays although it begins with the same letters,
  // since the identifier must match up to the dot.
  for (const char* key : {"DailyCallBudget.ebay.2025-02-28", "DailyCallBudget.ebay.2025-03-01",
                          "DailyCallBudget.ebay.2025-03-06", "DailyCallBudget.ebay.garbage",
                          "DailyCallBudget.ebay2.2025-01-01", "DailyCallBudget.bricklink.2020-01-01", "other"}) {
    store.defaults.set(key, qint64(1));
  }
  DailyCallBudget budget("ebay", 100, &store.defaults, clock.clock());
  // Consuming a call stores the new count, and that is what triggers the pruning.
  EXPECT_TRUE(budget.tryConsume());
  QStringList keys = store.defaults.keys();
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"DailyCallBudget.bricklink.2020-01-01", "DailyCallBudget.ebay.2025-03-01",
                               "DailyCallBudget.ebay.2025-03-06", "DailyCallBudget.ebay.2025-03-07",
                               "DailyCallBudget.ebay2.2025-01-01", "other"}));
}

TEST(DailyCallBudgetTest, OldCountStaysUntilALaterStore) {
  TemporaryDefaults store;
  FakeWallClock clock(utc(2025, 3, 1));
  DailyCallBudget budget("brickowl", 10, &store.defaults, clock.clock());
  budget.record();
  clock.set(utc(2025, 3, 7));
  budget.usedToday();
  EXPECT_TRUE(store.defaults.contains("DailyCallBudget.brickowl.2025-03-01"));  // reading never prunes
  budget.record();
  EXPECT_TRUE(store.defaults.contains("DailyCallBudget.brickowl.2025-03-01"));  // six days back is kept
  // On the 8th the kept range begins on the 2nd, so the key of the 1st falls out at the next
  // store.
  clock.set(utc(2025, 3, 8));
  budget.record();
  EXPECT_FALSE(store.defaults.contains("DailyCallBudget.brickowl.2025-03-01"));
}

// Values outside the normal range must give usable figures: 120 of 100 leaves 0 and reads as fully
// used, and a limit of 0 gives the fraction 0 instead of a division by zero. A negative count is
// not clamped: -5 of 100 is -0.05.
TEST(DailyCallBudgetTest, SnapshotDerivedValues) {
  const DailyCallBudget::Snapshot over{120, 100, "2025-03-07"};
  EXPECT_EQ(over.remaining(), 0);
  EXPECT_EQ(over.fractionUsed(), 1.0);
  EXPECT_EQ((DailyCallBudget::Snapshot{25, 100, ""}).fractionUsed(), 0.25);
  EXPECT_EQ((DailyCallBudget::Snapshot{5, 0, ""}).fractionUsed(), 0.0);
  EXPECT_DOUBLE_EQ((DailyCallBudget::Snapshot{-5, 100, ""}).fractionUsed(), -0.05);
  // Subtracting the smallest 64-bit number from 1 does not fit, so the result stops at the largest
  // value.
  EXPECT_EQ((DailyCallBudget::Snapshot{std::numeric_limits<qint64>::min(), 1, ""}).remaining(),
            std::numeric_limits<qint64>::max());
}

TEST(DailyCallBudgetTest, TwoBudgetsOfOneIdentifierShareTheCount) {
  TemporaryDefaults store;
  FakeWallClock clock;
  DailyCallBudget first("shared", 2, &store.defaults, clock.clock());
  DailyCallBudget second("shared", 2, &store.defaults, clock.clock());
  EXPECT_TRUE(first.tryConsume());
  EXPECT_TRUE(second.tryConsume());
  // The first budget took only one call itself; it is refused because it also sees the one taken
  // by the second.
  EXPECT_FALSE(first.tryConsume());
}

}  // namespace
}  // namespace pellworth
