#pragma once

#include "PriceRecords/PriceSaleStats.h"

#include <QList>
#include <QStringList>
#include <QWidget>

namespace pellworth {

// A low bar chart of the number of sales per calendar month. Months are UTC months, as the
// buckets are, so a bar never moves into a neighbouring month in the user's time zone; months
// without sales between two others keep their place with an empty bar. Fewer than two buckets
// show nothing.
class MonthlyDistributionChart : public QWidget {
  Q_OBJECT

 public:
  explicit MonthlyDistributionChart(const QList<PriceSaleStats::MonthlyBucket>& buckets, QWidget* parent = nullptr);

  // One entry per month on the axis, oldest first: its abbreviated name and its number of sales.
  const QStringList& monthLabels() const { return labels_; }
  const QList<qint64>& saleCounts() const { return counts_; }

 private:
  QStringList labels_;
  QList<qint64> counts_;
};

}  // namespace pellworth
