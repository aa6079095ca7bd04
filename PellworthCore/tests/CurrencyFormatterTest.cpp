#include "CurrencyFormatter.h"

#include "QtPrinters.h"
#include "TypedNumber.h"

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

// A price field shows an amount in the money form of its locale and currency, never rounded, and
// reads back as the same amount there (a plain "1.234" would read as 1234 in de_DE).
TEST(CurrencyFormatter, AmountTextsShowTheMoneyFormAndReadBackAsTheAmount) {
  const struct {
    const char* locale;
    const char* amount;
    const char* currency;
    std::optional<QString> shown;  // none: the locale's own signs, only read back
  } cases[] = {
      {"en_US", "12.5", "USD", "12.50"},        {"en_US", "99.5", "USD", "99.50"},
      {"en_US", "1234.5", "USD", "1,234.50"},   {"en_US", "1234567", "EUR", "1,234,567.00"},
      {"en_US", "12.345", "USD", "12.345"},     {"en_US", "500", "JPY", "500"},
      {"en_US", "0.5", "KWD", "0.500"},         {"de_DE", "12.5", "EUR", "12,50"},
      {"de_DE", "1.234", "EUR", "1,234"},       {"de_DE", "1234.5", "USD", "1.234,50"},
      {"C", "1234.5", "USD", "1,234.50"},       {"en_IN", "1234567", "INR", "1,234,567.00"},
      {"fr_FR", "1234.5", "EUR", std::nullopt}, {"ar_EG", "12.5", "EGP", "\u0661\u0662\u066b\u0665\u0660"},
  };
  for (const auto& c : cases) {
    const QLocale locale(QString::fromLatin1(c.locale));
    SCOPED_TRACE(std::string(c.locale) + ' ' + c.amount + ' ' + c.currency);
    const QString shown = CurrencyFormatter::amountText(dec(c.amount), QString::fromLatin1(c.currency), locale);
    if (c.shown) {
      EXPECT_EQ(shown, *c.shown);
    }
    EXPECT_EQ(pellworth::TypedNumber::read(shown, locale), dec(c.amount));
  }
}

}  // namespace

// An amount a copy's row shows as it is: what the price field takes, and all an import keeps.
TEST(CurrencyFormatter, ShowsWholeOnlyAmountsOfTheCurrencysDecimalsBelowABillion) {
  const auto amount = [](const char16_t* text) { return *Decimal::fromString(text); };
  EXPECT_TRUE(CurrencyFormatter::showsWhole(amount(u"12.50"), "USD"));
  EXPECT_TRUE(CurrencyFormatter::showsWhole(amount(u"999999999.99"), "USD"));
  EXPECT_TRUE(CurrencyFormatter::showsWhole(amount(u"0.125"), "KWD"));
  EXPECT_FALSE(CurrencyFormatter::showsWhole(amount(u"0.005"), "USD"));
  EXPECT_FALSE(CurrencyFormatter::showsWhole(amount(u"12.3"), "JPY"));
  EXPECT_FALSE(CurrencyFormatter::showsWhole(amount(u"-5"), "EUR"));
  EXPECT_FALSE(CurrencyFormatter::showsWhole(amount(u"1000000000"), "EUR"));
  for (const char* code : {"USD", "EUR", "JPY", "CHF", "GBP"}) EXPECT_TRUE(CurrencyFormatter::isCurrencyCode(code));
  for (const char* code : {"XYZ", "usd", "US$", "€", ""}) EXPECT_FALSE(CurrencyFormatter::isCurrencyCode(code));
}
