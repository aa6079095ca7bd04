#pragma once

#include "Decimal.h"
#include "PriceRecords/PriceSale.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// Figures the price views show for the sales behind a guide. Pure functions; sums,
// products and quotients are exact decimals and counts saturate instead of wrapping.
namespace PriceSaleStats {

struct Aggregates {
  std::optional<Decimal> min;
  std::optional<Decimal> max;
  std::optional<Decimal> mean;          // one vote per sale
  std::optional<Decimal> weightedMean;  // Σ(price × quantity) ÷ Σ quantity, when that is positive
  std::optional<Decimal> median;
  qint64 saleCount = 0;
  qint64 unitsCount = 0;

  bool operator==(const Aggregates&) const = default;
};

struct MonthlyBucket {
  QDateTime month;  // first instant of the month, UTC
  qint64 saleCount = 0;
  qint64 unitsCount = 0;

  bool operator==(const MonthlyBucket&) const = default;
};

Aggregates aggregates(const QList<PriceSale>& sales);
std::optional<Decimal> median(const QList<PriceSale>& sales);
// One bucket per month that has dated sales, oldest first.
QList<MonthlyBucket> monthlyBuckets(const QList<PriceSale>& sales);
// "Last N months" when the oldest dated sale is more than thresholdDays old, else
// "Last <thresholdDays> days"; nothing without dated sales.
std::optional<QString> timeframeLabel(const QList<PriceSale>& sales, const QDateTime& now, qint64 thresholdDays);
// The most recent run of dated sales in which no two neighbours lie more than gapMonths
// whole months apart, newest first, followed by the undated sales.
QList<PriceSale> trimStaleSales(const QList<PriceSale>& sales, qint64 gapMonths);

// Whole calendar months (gregorian, UTC) from `from` to the later `to`.
qint64 wholeMonthsBetween(const QDateTime& from, const QDateTime& to);

}  // namespace PriceSaleStats
}  // namespace pellworth
