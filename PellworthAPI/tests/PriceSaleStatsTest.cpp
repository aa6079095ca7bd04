/*
 * Works through the sale statistics with small hand-checked inputs: aggregates, monthly buckets,
 * the label for the time span covered, trimming of old sales and the month count behind such gaps.
 * The helpers build sales from a price text with one unit and no date unless told otherwise, so
 * each test states just the fields it depends on. Undated sales are mixed in because the functions
 * treat them differently: some ignore them and trimming keeps them.
 */
#include "PackageStrings.h"
#include "PriceRecords/PriceSaleStats.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

namespace pellworth {
namespace {

using namespace PriceSaleStats;

Decimal dec(const char* text) { return *Decimal::fromString(QString::fromLatin1(text)); }
QDateTime utc(int y, int m, int d, int h = 12, int min = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// The country codes and shipping flag are left absent. A sale without a date argument is undated,
// not dated now.
PriceSale sale(const char* price, qint64 quantity = 1, std::optional<QDateTime> date = std::nullopt) {
  return PriceSale{date, quantity, dec(price), std::nullopt, std::nullopt, std::nullopt};
}

TEST(PriceSaleStatsTest, AggregatesOfFourSales) {
  // The prices are out of order because the median depends on sorting: 1, 2, 10, 20 gives (2 + 10)
  // / 2 = 6. The mean is 33 / 4 = 8.25, and with one unit per sale the weighted mean is the same.
  const Aggregates even = aggregates({sale("10"), sale("1"), sale("20"), sale("2")});
  EXPECT_EQ(even.median, dec("6"));
  EXPECT_EQ(even.mean, dec("8.25"));
  EXPECT_EQ(even.weightedMean, dec("8.25"));
  EXPECT_EQ(even.min, dec("1"));
  EXPECT_EQ(even.max, dec("20"));
  EXPECT_EQ(even.saleCount, 4);

  // The weighted mean is (1 × 3 + 2 × 1) / 4 = 1.25. Sales of zero units add nothing to it but
  // still count in the plain mean, which stays 33 / 4.
  const Aggregates weighted = aggregates({sale("1", 3), sale("2", 1), sale("10", 0), sale("20", 0)});
  EXPECT_EQ(weighted.weightedMean, dec("1.25"));
  EXPECT_EQ(weighted.unitsCount, 4);
  EXPECT_EQ(weighted.mean, dec("8.25"));
}

TEST(PriceSaleStatsTest, AggregatesOfOneAndOfNone) {
  const Aggregates one = aggregates({sale("12.10", 2)});
  for (const auto& value : {one.min, one.max, one.mean, one.median, one.weightedMean}) EXPECT_EQ(value, dec("12.1"));
  // With zero units there is nothing to divide by, so the weighted mean is absent rather than
  // zero.
  EXPECT_FALSE(aggregates({sale("12.10", 0)}).weightedMean);
  EXPECT_EQ(aggregates({}), Aggregates{});
  EXPECT_EQ(median({}), std::nullopt);
  EXPECT_EQ(median({sale("3"), sale("1"), sale("2")}), dec("2"));
  // A negative quantity counts too; a sum at or below zero gives no weighted mean.
  EXPECT_FALSE(aggregates({sale("5", 2), sale("6", -2)}).weightedMean);
}

TEST(PriceSaleStatsTest, MeanIsExactDecimal) {
  // 0.1 + 0.2 over two sales is exactly 0.15, which binary doubles cannot hold.
  EXPECT_EQ(aggregates({sale("0.1"), sale("0.2")}).mean, dec("0.15"));
  // Compares the written form as well, where a rounding tail would show.
  EXPECT_EQ(aggregates({sale("0.1"), sale("0.2")}).mean->toString(), "0.15");
}

TEST(PriceSaleStatsTest, UnitCountsSaturateInsteadOfWrapping) {
  const qint64 big = std::numeric_limits<qint64>::max();
  // The true sum is twice the largest qint64, so the count has to stop at that maximum instead of
  // turning negative.
  EXPECT_EQ(aggregates({sale("1", big), sale("1", big)}).unitsCount, big);
}

TEST(PriceSaleStatsTest, MonthlyBucketsByUTCMonth) {
  // The first and third sales are one hour apart but on either side of a month's end. January
  // collects 2 sales with 3 + 4 = 7 units and February 1 sale with 2 units. The undated sale goes
  // into no bucket, and the result runs from the oldest month to the newest whatever the input
  // order.
  const QList<MonthlyBucket> buckets =
      monthlyBuckets({sale("1", 2, utc(2025, 2, 1, 0, 30)), sale("1", 1), sale("1", 3, utc(2025, 1, 31, 23, 30)),
                      sale("1", 4, utc(2025, 1, 2))});
  ASSERT_EQ(buckets.size(), 2);
  EXPECT_EQ(buckets[0], (MonthlyBucket{utc(2025, 1, 1, 0, 0), 2, 7}));
  EXPECT_EQ(buckets[1], (MonthlyBucket{utc(2025, 2, 1, 0, 0), 1, 2}));
  EXPECT_TRUE(monthlyBuckets({}).isEmpty());
  // Local midnight east of UTC is still the previous month in UTC.
  const QDateTime local(QDate(2025, 3, 1), QTime(0, 30), QTimeZone(3600));
  // The offset is 3600 seconds, so 00:30 on 1 March is 23:30 UTC on 28 February.
  EXPECT_EQ(monthlyBuckets({sale("1", 1, local)}).first().month, utc(2025, 2, 1, 0, 0));
}

TEST(PriceSaleStatsTest, TimeframeLabel) {
  const QDateTime now = utc(2025, 6, 30);
  const auto days = [](qint64 n) { return PackageStrings::localizedFormat("stats.timeframe.lastDays %lld", {n}); };
  const auto months = [](qint64 n) { return PackageStrings::localizedFormat("stats.timeframe.lastMonths %lld", {n}); };
  // Goes through milliseconds so that fractions of a day such as 30.9 can be tested.
  const auto ago = [&](double daysAgo) { return sale("1", 1, now.addMSecs(qint64(-daysAgo * 86400 * 1000))); };
  // The oldest sale decides. At 12 days it is within the window of 30, and the label then names
  // the window, not the 12 days.
  EXPECT_EQ(timeframeLabel({ago(12), ago(3)}, now, 30), days(30));
  // Past the window the label counts months of 30 days, rounded up: 31 days give 2, and 95 days
  // give 4 in the next check. The undated sale there has no effect.
  EXPECT_EQ(timeframeLabel({ago(31)}, now, 30), months(2));
  EXPECT_EQ(timeframeLabel({ago(95), sale("1")}, now, 30), months(4));
  // Age is counted in whole days, so 30.9 days is still 30 and inside the window.
  EXPECT_EQ(timeframeLabel({ago(30.9)}, now, 30), days(30));
  EXPECT_EQ(timeframeLabel({sale("1")}, now, 30), std::nullopt);
  // The expected labels come from the same string lookup, so if it just returned the key the
  // checks above could pass without a real text. These two lines rule that out.
  EXPECT_NE(days(30), QStringLiteral("stats.timeframe.lastDays %lld"));
  EXPECT_TRUE(days(30).contains("30"));
}

TEST(PriceSaleStatsTest, TrimStaleSalesCutsAtTheFirstLongGap) {
  const PriceSale june = sale("1", 1, utc(2025, 6, 10));
  const PriceSale may = sale("2", 1, utc(2025, 5, 1));
  const PriceSale december = sale("3", 1, utc(2024, 12, 20));
  const PriceSale undated = sale("4");
  // Sorted newest first, June to May is 1 whole month and May back to December is 4, which is more
  // than 3, so December and anything older goes. The undated sale is kept and moves to the end.
  EXPECT_EQ(trimStaleSales({december, undated, june, may}, 3), (QList<PriceSale>{june, may, undated}));

  // Exactly three whole months apart keeps the older sale.
  const PriceSale february = sale("5", 1, utc(2025, 2, 1));
  EXPECT_EQ(trimStaleSales({may, february}, 3), (QList<PriceSale>{may, february}));
  // A single dated sale (with any undated ones) comes back as it was.
  EXPECT_EQ(trimStaleSales({undated, december, undated}, 3), (QList<PriceSale>{undated, december, undated}));
  // Equal dates keep their input order.
  const PriceSale twin = sale("6", 1, utc(2025, 6, 10));
  EXPECT_EQ(trimStaleSales({june, twin, may}, 3), (QList<PriceSale>{june, twin, may}));
}

TEST(PriceSaleStatsTest, WholeMonths) {
  // A month counts once its day and time are reached again. From 20 December the fifth month would
  // end on 20 May, so 1 May gives 4.
  EXPECT_EQ(wholeMonthsBetween(utc(2024, 12, 20), utc(2025, 5, 1)), 4);
  EXPECT_EQ(wholeMonthsBetween(utc(2025, 2, 1), utc(2025, 5, 1)), 3);
  // One hour short of the third month, so the count is 2. Ignoring the time of day would give 3.
  EXPECT_EQ(wholeMonthsBetween(utc(2025, 2, 1, 13), utc(2025, 5, 1, 12)), 2);
  // February has no 31st, so its last day completes the month.
  EXPECT_EQ(wholeMonthsBetween(utc(2025, 1, 31), utc(2025, 2, 28)), 1);
  EXPECT_EQ(wholeMonthsBetween(utc(2025, 6, 1), utc(2025, 6, 30)), 0);
}

}  // namespace
}  // namespace pellworth
