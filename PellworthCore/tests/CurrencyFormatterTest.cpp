#include "CurrencyFormatter.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using pellworth::CurrencyFormatter;
using pellworth::Decimal;

namespace {

Decimal dec(const char* text) { return Decimal::fromString(QString::fromLatin1(text)).value(); }

TEST(CurrencyFormatter, FormatsInTheLocaleCurrencyStyle) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale germany(QLocale::German, QLocale::Germany);
  const QLocale india(QLocale::English, QLocale::India);
  const struct {
    const char* amount;
    const char* code;
    QLocale locale;
    QString text;
  } cases[] = {
      {"1234.5", "USD", us, "$1,234.50"},
      {"1234.5", "EUR", us, "€1,234.50"},
      {"-5", "USD", us, "-$5.00"},
      {"0", "GBP", us, "£0.00"},
      {"1234.5", "JPY", us, "¥1,234"},    // no minor unit; the tie goes to the even yen
      {"1.2345", "KWD", us, "KWD1.234"},  // three decimals, no symbol known
      {"2.345", "USD", us, "$2.34"},      // ties round half-even, exactly
      {"2.355", "USD", us, "$2.36"},
      {"-0.004", "USD", us, "$0.00"},  // no negative zero
      {"1234.5", "EUR", germany, "1.234,50\u00a0€"},
      {"1234.5", "USD", germany, "1.234,50\u00a0$"},
      {"1234567.891", "INR", india, "₹12,34,567.89"},
      {"12345678901234567890.125", "USD", us, "$12,345,678,901,234,567,890.12"},
      // The C locale (LANG=C or POSIX) formats as English does, not "749.99$".
      {"749.99", "USD", QLocale::c(), "$749.99"},
      {"1234.5", "EUR", QLocale::c(), "€1,234.50"},
      {"-15", "USD", QLocale::c(), "-$15.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CurrencyFormatter::format(dec(c.amount), QString::fromLatin1(c.code), c.locale), c.text)
        << c.amount << ' ' << c.code << ' ' << c.locale.name().toStdString();
  }
}

TEST(CurrencyFormatter, MissingAmountsReadNotAvailableAndTheDefaultCodeIsUSD) {
  EXPECT_EQ(CurrencyFormatter::format(std::optional<Decimal>(), QStringLiteral("EUR")), "N/A");
  EXPECT_EQ(CurrencyFormatter::format(std::numeric_limits<double>::quiet_NaN()), "N/A");
  EXPECT_EQ(CurrencyFormatter::format(std::numeric_limits<double>::infinity(), QStringLiteral("EUR")), "N/A");

  const Decimal amount = dec("19.99");
  const QString euros = CurrencyFormatter::format(amount, QStringLiteral("EUR"));
  const QString dollars = CurrencyFormatter::format(amount);  // a given code never sticks
  EXPECT_EQ(euros, CurrencyFormatter::format(amount, QStringLiteral("EUR"), QLocale()));
  EXPECT_EQ(dollars, CurrencyFormatter::format(amount, QStringLiteral("USD"), QLocale()));
  EXPECT_NE(euros, dollars);
  EXPECT_EQ(CurrencyFormatter::format(amount, QStringLiteral("eur")), euros);
  EXPECT_EQ(CurrencyFormatter::format(amount, QString()), dollars);
  EXPECT_EQ(CurrencyFormatter::format(19.99, QStringLiteral("EUR")), euros);
}

// Each call reads the current default locale: one process may change it between calls.
TEST(CurrencyFormatter, FollowsTheDefaultLocaleAtEachCall) {
  const QLocale previous;
  const Decimal amount = dec("1234.5");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QString german = CurrencyFormatter::format(amount);
  QLocale::setDefault(QLocale::c());
  const QString posix = CurrencyFormatter::format(amount);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const QString english = CurrencyFormatter::format(amount);
  QLocale::setDefault(previous);
  EXPECT_EQ(german, "1.234,50\u00a0$");
  EXPECT_EQ(posix, "$1,234.50");
  EXPECT_EQ(english, "$1,234.50");
}

}  // namespace
