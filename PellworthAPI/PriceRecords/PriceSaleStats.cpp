/*
 * Computes summary figures, monthly counts, a timeframe label and a trimmed list from the sales
 * behind a price guide. The functions share no state and leave the input list untouched, sorting
 * copies where order matters. Price figures use the full list, while the monthly counts and the
 * label skip undated sales. Months are taken in UTC, so they do not depend on the local time zone.
 */
#include "PriceRecords/PriceSaleStats.h"

#include "PackageStrings.h"

#include <QMap>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pellworth::PriceSaleStats {

namespace {

// Overflow needs two operands of the same sign, so the sign of b alone tells which limit to
// return.
qint64 saturatingAdd(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QList<Decimal> sortedPrices(const QList<PriceSale>& sales) {
  QList<Decimal> prices;
  prices.reserve(sales.size());
  for (const PriceSale& sale : sales) prices.append(sale.unitPrice);
  std::sort(prices.begin(), prices.end());
  return prices;
}

// Needs ascending input. For 10, 20, 30, 60 the middle is 2 and the result (20 + 30) / 2 = 25.
std::optional<Decimal> medianOfSorted(const QList<Decimal>& sorted) {
  if (sorted.isEmpty()) return std::nullopt;
  const qsizetype middle = sorted.size() / 2;
  if (sorted.size() % 2 == 1) return sorted[middle];
  return (sorted[middle - 1] + sorted[middle]) / Decimal(2);
}

QDateTime startOfMonth(const QDateTime& date) {
  const QDate day = date.toUTC().date();
  return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0), Qt::UTC);
}

}  // namespace

Aggregates aggregates(const QList<PriceSale>& sales) {
  Aggregates result;
  if (sales.isEmpty()) return result;
  const QList<Decimal> sorted = sortedPrices(sales);
  Decimal sum;
  Decimal weightedSum;
  for (const PriceSale& sale : sales) {
    sum = sum + sale.unitPrice;
    weightedSum = weightedSum + sale.unitPrice * Decimal(sale.quantity);
    result.unitsCount = saturatingAdd(result.unitsCount, sale.quantity);
  }
  result.saleCount = sales.size();
  result.min = sorted.first();
  result.max = sorted.last();
  result.mean = sum / Decimal(result.saleCount);
  // Guards the division when the units do not add up to a positive number. With 2 units at 10 and
  // 1 at 40 the weighted mean is 60 / 3 = 20, while the plain mean is 25.
  if (result.unitsCount > 0) result.weightedMean = weightedSum / Decimal(result.unitsCount);
  result.median = medianOfSorted(sorted);
  return result;
}

std::optional<Decimal> median(const QList<PriceSale>& sales) { return medianOfSorted(sortedPrices(sales)); }

QList<MonthlyBucket> monthlyBuckets(const QList<PriceSale>& sales) {
  QMap<qint64, MonthlyBucket> byMonth;
  for (const PriceSale& sale : sales) {
    if (!sale.date) continue;
    const QDateTime month = startOfMonth(*sale.date);
    // operator[] adds an empty bucket on first sight of a month, and the map's ascending keys put
    // the values in date order.
    MonthlyBucket& bucket = byMonth[month.toMSecsSinceEpoch()];
    bucket.month = month;
    bucket.saleCount = saturatingAdd(bucket.saleCount, 1);
    bucket.unitsCount = saturatingAdd(bucket.unitsCount, sale.quantity);
  }
  return byMonth.values();
}

std::optional<QString> timeframeLabel(const QList<PriceSale>& sales, const QDateTime& now, qint64 thresholdDays) {
  std::optional<QDateTime> oldest;
  for (const PriceSale& sale : sales) {
    if (sale.date && (!oldest || *sale.date < *oldest)) oldest = sale.date;
  }
  if (!oldest) return std::nullopt;
  // Integer division drops a started day. With 95 days and a threshold of 90, 95 / 30 is rounded
  // up to 4 months.
  const qint64 days = oldest->msecsTo(now) / (86400LL * 1000);
  if (days > thresholdDays) {
    const qint64 months = std::max<qint64>(1, static_cast<qint64>(std::ceil(static_cast<double>(days) / 30.0)));
    return PackageStrings::localizedFormat(QStringLiteral("stats.timeframe.lastMonths %lld"), {months});
  }
  return PackageStrings::localizedFormat(QStringLiteral("stats.timeframe.lastDays %lld"), {thresholdDays});
}

qint64 wholeMonthsBetween(const QDateTime& from, const QDateTime& to) {
  const QDateTime start = from.toUTC();
  const QDateTime end = to.toUTC();
  // The difference in month numbers ignores the day, so it can be one too high: 15 January to 10
  // March gives 2, but 15 March is past the end, leaving 1.
  qint64 months = (qint64(end.date().year()) - start.date().year()) * 12 + (end.date().month() - start.date().month());
  while (months > 0 && start.addMonths(int(months)) > end) --months;
  return std::max<qint64>(0, months);
}

QList<PriceSale> trimStaleSales(const QList<PriceSale>& sales, qint64 gapMonths) {
  QList<PriceSale> dated;
  QList<PriceSale> undated;
  for (const PriceSale& sale : sales) (sale.date ? dated : undated).append(sale);
  if (dated.size() < 2) return sales;

  std::stable_sort(dated.begin(), dated.end(),
                   [](const PriceSale& a, const PriceSale& b) { return *a.date > *b.date; });
  // Neighbours run from newest to oldest, and the first gap that is too wide cuts off the older
  // dated sales. With a limit of 3, sales in June 2024, May 2024 and January 2023 keep the first
  // two.
  for (qsizetype i = 0; i + 1 < dated.size(); ++i) {
    if (wholeMonthsBetween(*dated[i + 1].date, *dated[i].date) > gapMonths) {
      dated.resize(i + 1);
      break;
    }
  }
  return dated + undated;
}

}  // namespace pellworth::PriceSaleStats
