/*
 * Sums the buckets into one count per UTC month, gives the months between the first and last a
 * zero where they have none, and draws the counts as a Qt bar chart. All of it happens in the
 * constructor: the labels and counts are filled first, and the bars and the scale are then read
 * from them.
 */
#include "Views/PriceGuide/MonthlyDistributionChart.h"

#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace pellworth {

namespace {

constexpr int kChartHeight = 60;

// The first day of the moment's UTC month, the key under which buckets are summed: 23:30 on 31
// March at UTC-2 is 01:30 UTC on 1 April, so it counts for April.
QDate utcMonth(const QDateTime& moment) {
  const QDate day = moment.toUTC().date();
  return QDate(day.year(), day.month(), 1);
}

}  // namespace

MonthlyDistributionChart::MonthlyDistributionChart(const QList<PriceSaleStats::MonthlyBucket>& buckets, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Leaving here keeps both lists empty; past this point the map has a first key and the counts
  // have a maximum.
  if (buckets.size() < 2) {
    setFixedHeight(0);
    hide();
    return;
  }

  QMap<QDate, qint64> countByMonth;
  for (const auto& bucket : buckets) countByMonth[utcMonth(bucket.month)] += bucket.saleCount;
  const QLocale locale;
  // QMap keeps its dates sorted, so this walks from oldest to newest. Buckets of 3 sales in
  // January and 5 in April give 3, 0, 0, 5, as value() returns 0 for an absent month.
  for (QDate month = countByMonth.firstKey(); month <= countByMonth.lastKey(); month = month.addMonths(1)) {
    labels_.append(locale.standaloneMonthName(month.month(), QLocale::ShortFormat));
    counts_.append(countByMonth.value(month));
  }

  auto* bars = new QBarSet(localized(QStringLiteral("chart.axis.sales")));
  QColor blue(0x0A, 0x84, 0xFF);
  blue.setAlphaF(0.7);
  bars->setColor(blue);
  bars->setBorderColor(Qt::transparent);
  for (const qint64 count : counts_) bars->append(double(count));
  auto* series = new QBarSeries;
  series->setBarWidth(0.8);
  series->append(bars);

  auto* chart = new QChart;
  chart->addSeries(series);
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  auto* months = new QBarCategoryAxis;
  months->setTitleText(QString());
  months->append(labels_);
  months->setGridLineVisible(false);
  QFont small = font();
  small = scaledFont(small, 0.8);
  months->setLabelsFont(small);
  months->setLabelsColor(palette().color(QPalette::WindowText));
  chart->addAxis(months, Qt::AlignBottom);
  // The series and the axis must both belong to the chart before they can be attached to each
  // other.
  series->attachAxis(months);
  auto* sales = new QValueAxis;
  sales->setRange(0, double(*std::max_element(counts_.begin(), counts_.end())));
  sales->setVisible(false);
  chart->addAxis(sales, Qt::AlignLeft);
  series->attachAxis(sales);

  auto* view = new QChartView(chart);
  view->setRenderHint(QPainter::Antialiasing);
  view->setFrameShape(QFrame::NoFrame);
  view->setStyleSheet(QStringLiteral("background: transparent"));
  view->setFixedHeight(kChartHeight);
  view->setAccessibleName(localized(QStringLiteral("chart.axis.month")));
  layout->addWidget(view);
  setFixedHeight(kChartHeight);
}

}  // namespace pellworth
