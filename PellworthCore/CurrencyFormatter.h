#pragma once

#include "Decimal.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace pellworth {

// Formats money for display in the current locale's currency style (read at each call, so a
// changed default locale applies at once); the C locale formats as English does. The currency
// is fallbackCode() unless a code is given; amounts are rounded half-even to the currency's minor
// unit, exactly, from the decimal value.
struct CurrencyFormatter {
  CurrencyFormatter() = delete;

  // The currency of an amount stored without one: the preferred currency, which the application
  // sets at start and whenever the setting changes ("USD" until then). Safe from any thread.
  static void setFallbackCode(const QString& code);
  static QString fallbackCode();

  // "N/A" when there is no amount.
  static QString format(const std::optional<Decimal>& amount,
                        const std::optional<QString>& currencyCode = std::nullopt);
  // "N/A" when the amount is not a number (or infinite).
  static QString format(double amount, const std::optional<QString>& currencyCode = std::nullopt);

  // The same rules for an explicit locale (tests, and callers that hold their own).
  static QString format(const Decimal& amount, const QString& currencyCode, const QLocale& locale);

  // An amount as a price field shows it: no symbol, the locale's digits, decimal separator and
  // grouping by threes (as typed numbers read), at least the currency's minor unit of decimals and
  // every decimal the amount has: never rounded.
  static QString amountText(const Decimal& amount, const QString& currencyCode, const QLocale& locale);

  // One billion: no set or figure costs that, and a copy row has room for every amount below it.
  static constexpr qint64 kLargestAmount = 1'000'000'000;
  // Whether a copy's row and editor show `amount` in `currencyCode` as it is: not negative, below
  // kLargestAmount, and with no more decimals than the currency has (else it shows rounded).
  static bool showsWhole(const Decimal& amount, const QString& currencyCode);
  // The code a stored currency text names: trimmed, and in upper case when it looks like an ISO
  // code ("eur" is EUR); empty when the text is.
  static QString storedCode(const QString& code);
  // Whether `code` is an ISO 4217 code of a currency some locale uses ("USD"; not "US$", "XYZ").
  static bool isCurrencyCode(const QString& code);

  // Digits after the decimal point for an ISO 4217 code (JPY 0, KWD 3, most 2).
  static int fractionDigits(const QString& currencyCode);
  // The symbol shown for a currency in `locale` ("$" for USD, "€" for EUR, the code when none).
  static QString symbol(const QString& currencyCode, const QLocale& locale);
};

}  // namespace pellworth
