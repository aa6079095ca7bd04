/*
 * Checks the text that dates take on screen, which pricing providers are switched on, and how
 * absent values sort. Absolute dates are formatted in whatever default locale is in force, so
 * these tests either set that default for a scope or pass a locale explicitly. Relative dates are
 * measured against a fixed moment passed in, which keeps their results independent of the clock.
 */
#include "DisplayFormatters.h"
#include "OptionalOrdering.h"

#include <QLocale>
#include "QtPrinters.h"
#include "ScopedDefaultLocale.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pellworth;

namespace {

TEST(DisplayFormatters, AbsentOrInvalidDatesReadUnknown) {
  EXPECT_EQ(formatOptionalDate(std::nullopt), "Unknown");
  EXPECT_EQ(formatRelativeDate(std::nullopt), "Unknown");
  EXPECT_EQ(formatOptionalDate(QDateTime()), "Unknown");
  EXPECT_EQ(formatShortDate(QDateTime()), "Unknown");
  // Only non-emptiness is checked, because the text depends on today's date and the machine's
  // locale.
  EXPECT_FALSE(formatOptionalDate(QDateTime::currentDateTime()).isEmpty());
}

TEST(DisplayFormatters, MediumDateDropsTheWeekdayAndShortensTheMonth) {
  EXPECT_EQ(mediumDateFormat(QLocale(QLocale::English, QLocale::UnitedStates)), "MMM d, yyyy");
  EXPECT_EQ(mediumDateFormat(QLocale(QLocale::French, QLocale::France)), "d MMM yyyy");
  EXPECT_FALSE(mediumDateFormat(QLocale(QLocale::Japanese, QLocale::Japan)).contains("ddd"));
}

// Tests and the application change the default locale while the process runs; each date reads in
// the locale that is the default when it is formatted, whatever an earlier call read.
TEST(DisplayFormatters, DatesReadInTheDefaultLocaleOfTheMomentTheyAreFormatted) {
  const QDateTime date(QDate(2024, 3, 5), QTime(12, 0));
  const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                             QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese, QLocale::Japan),
                             QLocale(QLocale::English, QLocale::UnitedStates)};
  QStringList shown;
  // English comes both first and last, so a format kept from the Japanese pass would fail in the
  // fourth pass.
  for (const QLocale& locale : locales) {
    test::ScopedDefaultLocale inLocale(locale);
    SCOPED_TRACE(locale.name().toStdString());
    EXPECT_EQ(formatOptionalDate(date), locale.toString(date.date(), mediumDateFormat(locale)));
    EXPECT_EQ(formatShortDate(date), locale.toString(date.date(), QLocale::ShortFormat));
    shown.append(formatOptionalDate(date));
  }
  EXPECT_EQ(shown.first(), "Mar 5, 2024");
  EXPECT_NE(shown[1], shown[0]);
  EXPECT_NE(shown[2], shown[1]);
}

// Units count only when complete: 90 seconds reads 1 minute and 13 days reads 1 week. February 15
// to March 15, 2024 is 29 days, a whole month; starting 60 seconds later falls short of it, so the
// text drops to 4 weeks.
TEST(DisplayFormatters, RelativeDatesUseTheLargestWholeUnit) {
  const QDateTime now(QDate(2024, 3, 15), QTime(12, 0));
  const struct {
    QDateTime date;
    const char* text;
  } cases[] = {
      {now.addDays(-2), "2 days ago"},
      {now.addDays(-1), "1 day ago"},
      {now.addSecs(-3 * 3600), "3 hr. ago"},
      {now.addSecs(-59), "59 sec. ago"},
      {now.addSecs(-90), "1 min. ago"},
      {now.addDays(-13), "1 wk. ago"},
      {now.addMonths(-1), "1 mo. ago"},
      {now.addMonths(-1).addSecs(60), "4 wk. ago"},
      {now.addYears(-2).addDays(3), "1 yr. ago"},
      {now.addDays(3), "in 3 days"},
      {now.addSecs(2 * 3600), "in 2 hr."},
      {now, "now"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatRelativeDate(c.date, now), c.text) << c.date.toString(Qt::ISODate).toStdString();
  }
}

// Ids are compared with case, and an id that is not listed counts as enabled: "ebay" is off, while
// "EBAY" and the empty id are on.
TEST(DisplayFormatters, OnlyThreeListedProvidersAreDisabled) {
  const struct {
    const char* id;
    bool enabled;
  } cases[] = {{"bricklink", true}, {"brickeconomy", true}, {"rapidapi", false}, {"ebay", false},
               {"brickowl", false}, {"BrickLink", true},    {"EBAY", true},      {"", true}};
  for (const auto& c : cases) EXPECT_EQ(isPricingProviderEnabled(QString::fromLatin1(c.id)), c.enabled) << c.id;
}

TEST(OptionalOrdering, AbsentValuesSortFirst) {
  std::vector<std::optional<int>> values{3, std::nullopt, 1};
  std::stable_sort(values.begin(), values.end(), OptionalLess());
  EXPECT_EQ(values, (std::vector<std::optional<int>>{std::nullopt, 1, 3}));
  // Two absent values must not order before each other; std::stable_sort requires a strict weak
  // ordering.
  EXPECT_FALSE(OptionalLess()(std::optional<int>(), std::optional<int>()));
  EXPECT_FALSE(OptionalLess()(std::optional<int>(0), std::optional<int>()));
}

}  // namespace

// Date fields show four-digit years in every locale, so no year reads or types as another century.
TEST(DisplayFormatters, DateFieldsShowFourDigitYears) {
  EXPECT_EQ(fieldDateFormat(QLocale(QStringLiteral("en_US"))), "M/d/yyyy");
  EXPECT_EQ(fieldDateFormat(QLocale(QStringLiteral("de_DE"))), "dd.MM.yyyy");
  for (const char* name : {"C", "fr_FR", "ja_JP", "en_GB"}) {
    const QLocale locale{QString::fromLatin1(name)};
    const QString format = fieldDateFormat(locale);
    EXPECT_EQ(format.count(QStringLiteral("yyyy")), 1) << name << ' ' << format.toStdString();
    // A two-digit year pattern would print 98 here and fail.
    EXPECT_TRUE(locale.toString(QDate(1998, 12, 16), format).contains(QStringLiteral("1998"))) << name;
  }
}
