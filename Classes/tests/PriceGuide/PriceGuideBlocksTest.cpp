/*
 * Tests the small parts that price guide cards are built from, each on its own: growth and country
 * texts, the grid of five amounts, the monthly chart and the load button. They are given plain
 * values or lists of sales and read back through the texts, labels and counts they show. Locale
 * and time zone are set for the length of a test, since both would otherwise change the expected
 * results from one machine to another.
 */
#include "PriceGuideTestSupport.h"
#include "PriceRecords/PriceSaleStats.h"
#include "PublicIP/CountryFlag.h"
#include "ScopedDefaultLocale.h"
#include "Views/PriceGuide/AggregateStatsGrid.h"
#include "Views/PriceGuide/MonthlyDistributionChart.h"
#include "Views/PriceGuide/PriceGuideTexts.h"
#include "Views/PriceGuide/PriceLoadButton.h"
#include "support/WholeInColumn.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <ctime>

namespace pellworth::test {
namespace {

TEST(PriceGuideTexts, GrowthTextHasOneDecimalRoundedAsPrintfRoundsTheDoubleAndAPoint) {
  // German writes a decimal comma, so a text formatted with the default locale would fail against
  // the points expected below.
  const test::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
  const struct {
    const char* percent;
    QString text;
  } cases[] = {
      // 0.25, 0.75 and -0.25 are exact binary ties: to even. 0.35 is stored just below, 0.05 and
      // 1234.95 just above their decimal text.
      {"0.25", "+0.2%"},
      {"0.75", "+0.8%"},
      {"-0.25", "-0.2%"},
      {"0.35", "+0.3%"},
      {"0.05", "+0.1%"},
      {"-0.05", "-0.1%"},
      {"0", "+0.0%"},
      {"12.345", "+12.3%"},
      {"12.34", "+12.3%"},
      {"-3", "-3.0%"},
      {"-2.5", "-2.5%"},
      {"0.04", "+0.0%"},
      {"-0.04", "-0.0%"},
      {"1234.95", "+1235.0%"},
      // Values of any size print whole, as the double holds them.
      {"1e29", "+99999999999999991433150857216.0%"},
      {"1e30", "+1000000000000000019884624838656.0%"},
      {"-1e30", "-1000000000000000019884624838656.0%"},
      {"1.7976931348623157e308",
       "+17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154045"
       "8953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942"
       "304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0%"},
      // Beyond a double's range the decimal's own digits print, whole; below it, a signed zero.
      {"1e400", "+1" + QString(400, u'0') + ".0%"},
      {"-1.234567890123456789012345678901234e400", "-1234567890123456789012345678901234" + QString(367, u'0') + ".0%"},
      {"1e-400", "+0.0%"},
      {"-1e-400", "-0.0%"},
  };
  // The sign is that of the value before rounding: -0.04 gives "-0.0%" and 0 gives "+0.0%". In the
  // long e400 case the number has 34 digits, 33 of them after the point, so 400 - 33 = 367 zeros
  // follow.
  for (const auto& c : cases) EXPECT_EQ(PriceGuideTexts::growthText(dec(c.percent)), c.text) << c.percent;
}

// Without a colour-emoji font a flag would draw as two empty boxes: the code stands alone then.
TEST(PriceGuideTexts, CountryLabelsShowAFlagOnlyWhereAFontDrawsIt) {
  QFont noFallback(QStringLiteral("DejaVu Sans"));
  // NoFontMerging stops Qt from borrowing missing glyphs from another font, so an installed emoji
  // font cannot supply the flag.
  noFallback.setStyleStrategy(QFont::NoFontMerging);
  EXPECT_EQ(PriceGuideTexts::countryLabel(QStringLiteral("de"), noFallback), QStringLiteral("DE"));
  EXPECT_EQ(PriceGuideTexts::countryLabel(QStringLiteral("XX"), QFont()), QStringLiteral("XX"))
      << "a pair that names no country is two letters, not a flag";
  EXPECT_EQ(PriceGuideTexts::countryLabel(QStringLiteral("deu"), QFont()), QStringLiteral("DEU"));
  EXPECT_EQ(PriceGuideTexts::countryLabel(std::nullopt, QFont()), QString());
  // The checks above hold with or without the font and have already run; only the two below need
  // it.
  if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
    GTEST_SKIP() << "fonts-noto-color-emoji is not installed";
  EXPECT_EQ(PriceGuideTexts::countryLabel(QStringLiteral("de"), QFont()), CountryFlag::label(QStringLiteral("de")));
  EXPECT_EQ(PriceGuideTexts::countryLabel(QStringLiteral("UK"), QFont()), CountryFlag::label(QStringLiteral("UK")));
}

TEST(AggregateStatsGrid, ShowsFiveAmountsInFixedOrderWithDashesForAbsentOnes) {
  EnglishLocale english;
  AggregateStatsGrid::Values values;
  values.currency = QStringLiteral("USD");
  // With nothing but a currency set, each of the five places holds a dash.
  EXPECT_EQ(AggregateStatsGrid(values).amountTexts(), QStringList(5, QStringLiteral("\u2014")));

  // Assigned out of display order and with five different numbers, so each text shows which value
  // took its place: minimum, average, median, quantity-weighted average, maximum.
  values.maxPrice = dec("9");
  values.minPrice = dec("1");
  values.median = dec("0");  // zero is an amount, not a dash
  values.qtyAvgPrice = dec("4");
  values.avgPrice = dec("2");
  const QStringList texts = AggregateStatsGrid(values).amountTexts();
  EXPECT_EQ(texts, (QStringList{"$1.00", "$2.00", "$0.00", "$4.00", "$9.00"}));

  values.currency = QStringLiteral("EUR");
  EXPECT_EQ(AggregateStatsGrid(values).amountTexts().first(), QStringLiteral("\u20AC1.00"));
}

// The user's time zone while a test runs.
struct TimeZoneScope {
  // Read before the constructor's body changes TZ. qgetenv gives a null array for an unset
  // variable and an empty one for a variable set to nothing; the destructor needs that difference
  // to restore either state.
  QByteArray previous = qgetenv("TZ");
  explicit TimeZoneScope(const char* zone) {
    qputenv("TZ", zone);
    // The C library takes up a changed TZ when tzset() runs, so the destructor calls it again
    // after restoring.
    tzset();
  }
  ~TimeZoneScope() {
    if (previous.isNull())
      qunsetenv("TZ");
    else
      qputenv("TZ", previous);
    tzset();
  }
};

TEST(MonthlyDistributionChart, PlacesASaleJustAfterMidnightUTCInItsUTCMonthWestOfUTC) {
  EnglishLocale english;
  TimeZoneScope newYork("America/New_York");
  // 00:30 UTC on 1 February is 19:30 on 31 January in New York. Local months would count two sales
  // in January and one in February, the reverse of what is expected. The sale of five units counts
  // once, and the undated one is in no month.
  const QList<PriceSale> sales{sale(utc(2026, 1, 15), "10"), sale(utc(2026, 2, 1, 0, 30), "11", 5),
                               sale(utc(2026, 2, 3), "12"), sale(std::nullopt, "13")};
  const MonthlyDistributionChart chart(PriceSaleStats::monthlyBuckets(sales));
  EXPECT_EQ(chart.monthLabels(), (QStringList{"Jan", "Feb"}));
  EXPECT_EQ(chart.saleCounts(), (QList<qint64>{1, 2}));  // sales, not units
}

TEST(MonthlyDistributionChart, KeepsEmptyMonthsBetweenAndShowsNothingForOneMonth) {
  EnglishLocale english;
  // The gap spans a year's end, so months have to be counted on from December to January.
  const MonthlyDistributionChart gap(
      PriceSaleStats::monthlyBuckets({sale(utc(2025, 11, 2), "1"), sale(utc(2026, 2, 2), "1")}));
  EXPECT_EQ(gap.monthLabels(), (QStringList{"Nov", "Dec", "Jan", "Feb"}));
  EXPECT_EQ(gap.saleCounts(), (QList<qint64>{1, 0, 0, 1}));

  // Neither no sales nor a single month makes a distribution; the chart then hides and takes no
  // height.
  for (const QList<PriceSale>& sales : {QList<PriceSale>{}, QList<PriceSale>{sale(utc(2026, 2, 2), "1")}}) {
    const MonthlyDistributionChart none(PriceSaleStats::monthlyBuckets(sales));
    EXPECT_TRUE(none.monthLabels().isEmpty());
    EXPECT_TRUE(none.isHidden());
    EXPECT_EQ(none.height(), 0);
  }
}

TEST(PriceLoadButton, IsDisabledWithItsLoadingTextWhileTheCallerLoads) {
  EnglishLocale english;
  int presses = 0;
  PriceLoadButton button(QStringLiteral("BrickLink"), false, [&] { ++presses; });
  EXPECT_EQ(button.button()->text(), QStringLiteral("Load Prices from BrickLink"));
  button.button()->click();
  button.button()->click();  // the caller has not said it loads yet: two loads
  EXPECT_EQ(presses, 2);

  button.setLoading(true);
  EXPECT_FALSE(button.button()->isEnabled());
  EXPECT_EQ(button.button()->text(), QStringLiteral("Loading Prices from BrickLink\u2026"));
  // QAbstractButton::click() does nothing on a disabled button, so the count stays at two.
  button.button()->click();
  EXPECT_EQ(presses, 2);
  button.setLoading(false);
  EXPECT_TRUE(button.button()->isEnabled());
}

// A long service name in a narrow column wraps the button's text onto more lines: the button's
// one-line width widened the set page past its column, cutting its title and picture off.
TEST(PriceLoadButton, WrapsItsTextInAColumnNarrowerThanIt) {
  EnglishLocale english;
  QScrollArea area;
  // The area fits the page to its viewport but not below the page's minimum width, so a button
  // that insisted on one line would make the page wider than the column.
  area.setWidgetResizable(true);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The area takes over the page in setWidget, and the page owns the button through its layout, so
  // nothing here is deleted by hand.
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  auto* load = new PriceLoadButton(QStringLiteral("BrickEconomy"), false, [] {});
  column->addWidget(load);
  column->addStretch(1);
  area.setWidget(page);
  const int oneLine = load->button()->sizeHint().width();
  // One width leaves room for a single line and the other does not: for a one-line width of 240
  // they are 320 and 160.
  for (const int width : {oneLine + 80, oneLine / 2 + 40}) {
    SCOPED_TRACE(width);
    area.resize(width, 300);
    area.show();
    EXPECT_GT(expectWholeInItsWidth(area), 0);
    QPushButton* button = load->button();
    EXPECT_GE(button->height(), button->heightForWidth(button->width()));
    // Comparing the two conditions checks both directions: a button narrower than one line must
    // grow taller, and one with room must not.
    EXPECT_EQ(button->width() < oneLine, button->height() > button->sizeHint().height())
        << "wraps where it is narrower";
  }
}

}  // namespace
}  // namespace pellworth::test
