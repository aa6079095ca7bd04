/*
 * Turns decimal amounts into money text for a locale and keeps one preferred currency for the
 * whole process. The overloads with an optional code fill in a missing amount or currency and then
 * call the one that takes a locale, which rounds, writes the digits and sets them into the
 * locale's currency pattern. amountText gives the number alone and keeps extra decimals instead of
 * rounding them away. The preferred currency is the only state that changes, and a mutex guards
 * it.
 */
#include "CurrencyFormatter.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <cmath>

namespace pellworth {

namespace {

const QString kNotAvailable = QStringLiteral("N/A");
const QString kDefaultCurrency = QStringLiteral("USD");

// The C (POSIX) locale of a plain system install has no currency style of its own and would put
// the symbol after the number; money reads as in English there.
QLocale moneyLocale(const QLocale& locale) {
  return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

struct Fallback {
  QMutex mutex;
  QString code = kDefaultCurrency;
};
// Created on first use, and that creation is thread-safe; later reads and writes of the code need
// the mutex.
Fallback& fallback() {
  static Fallback shared;
  return shared;
}

// The stored code, or the preferred currency when there is none.
QString effectiveCode(const std::optional<QString>& code) {
  // storedCode trims, so a code of blanks only also falls back to the preferred currency.
  const QString stored = code ? CurrencyFormatter::storedCode(*code) : QString();
  return stored.isEmpty() ? CurrencyFormatter::fallbackCode() : stored;
}

// ASCII digits in the locale's own digits.
QString localDigits(QStringView ascii, const QLocale& locale) {
  // Expects the digits 0 to 9 only. Callers pass absolute amounts and put the sign on afterwards.
  const QString zero = locale.zeroDigit();
  QString text;
  for (const QChar digit : ascii) {
    if (zero.size() == 1) {
      // Decimal digits lie in a row in Unicode, so an offset from the zero is enough: U+0660 plus
      // 5 is U+0665. A zero that takes two code units goes through the locale instead.
      text += QChar(zero[0].unicode() + (digit.unicode() - u'0'));
    } else {
      text += locale.toString(digit.unicode() - u'0');
    }
  }
  return text;
}

enum class Grouping { locale, threes };

// Plain digits with "." in the locale's digits, grouping and decimal separator: its own grouping
// (3, or lakh), or threes wherever its grouping sign is one character, as typed numbers read.
QString localizedNumber(const QString& plain, const QLocale& locale, Grouping grouping) {
  const qsizetype point = plain.indexOf(u'.');
  const QString integerDigits = point < 0 ? plain : plain.left(point);
  const QString fraction = point < 0 ? QString() : plain.mid(point + 1);

  bool fits = false;
  // Whole parts beyond 64 bits do not fit and are grouped by hand in the other branch, so no
  // digits are lost.
  const qlonglong integer = integerDigits.toLongLong(&fits);
  QString text;
  if (fits && grouping == Grouping::locale) {
    text = locale.toString(integer);
  } else {
    const QString group =
        locale.groupSeparator().size() == 1 || grouping == Grouping::locale ? locale.groupSeparator() : QString();
    for (qsizetype i = 0; i < integerDigits.size(); ++i) {
      // Counts the digits still to come: "1234567" gets a separator before the digits at index 1
      // (6 left) and 4 (3 left), giving 1,234,567.
      if (i > 0 && (integerDigits.size() - i) % 3 == 0) text += group;
      text += localDigits(QStringView(integerDigits).mid(i, 1), locale);
    }
  }
  if (!fraction.isEmpty()) text += locale.decimalPoint() + localDigits(fraction, locale);
  return text;
}

}  // namespace

// True when rounding to the currency's decimals changes nothing: 12.50 passes for USD, 12.345 does
// not, and 12.5 fails for JPY. The upper bound itself is excluded.
bool CurrencyFormatter::showsWhole(const Decimal& amount, const QString& currencyCode) {
  return !amount.isNegative() && amount < Decimal(kLargestAmount) &&
         amount.rounded(fractionDigits(currencyCode)) == amount;
}

QString CurrencyFormatter::storedCode(const QString& code) {
  const QString trimmed = code.trimmed();
  // Only three ASCII letters are put in upper case, so " usd " becomes "USD", while a longer free
  // text keeps its case.
  const bool isoLike = trimmed.size() == 3 && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
                         return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
                       });
  return isoLike ? trimmed.toUpper() : trimmed;
}

bool CurrencyFormatter::isCurrencyCode(const QString& code) {
  // Collected once, on the first call, from the locales Qt knows. The lookup is case-sensitive, so
  // a typed code should go through storedCode first.
  static const QSet<QString> codes = [] {
    QSet<QString> found;
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
      const QString iso = locale.currencySymbol(QLocale::CurrencyIsoCode);
      if (iso.size() == 3) found.insert(iso);
    }
    return found;
  }();
  return codes.contains(code);
}

int CurrencyFormatter::fractionDigits(const QString& code) {
  static const QHash<QString, int> exceptions{{"BIF", 0}, {"CLP", 0}, {"DJF", 0}, {"GNF", 0}, {"ISK", 0}, {"JPY", 0},
                                              {"KMF", 0}, {"KRW", 0}, {"PYG", 0}, {"RWF", 0}, {"UGX", 0}, {"UYI", 0},
                                              {"VND", 0}, {"VUV", 0}, {"XAF", 0}, {"XOF", 0}, {"XPF", 0}, {"BHD", 3},
                                              {"IQD", 3}, {"JOD", 3}, {"KWD", 3}, {"LYD", 3}, {"OMR", 3}, {"TND", 3}};
  // The keys are upper case, and a code that is not listed gets two decimals, so "jpy" would be
  // treated as having two.
  return exceptions.value(code, 2);
}

QString CurrencyFormatter::symbol(const QString& code, const QLocale& locale) {
  // The locale's own currency uses the local symbol; this has to come before the table, which
  // would give "CA$" for CAD even in Canada.
  if (code == locale.currencySymbol(QLocale::CurrencyIsoCode)) return locale.currencySymbol(QLocale::CurrencySymbol);
  static const QHash<QString, QString> symbols{{"USD", "$"},   {"EUR", "€"},  {"GBP", "£"},   {"JPY", "¥"},
                                               {"CAD", "CA$"}, {"AUD", "A$"}, {"NZD", "NZ$"}, {"HKD", "HK$"},
                                               {"MXN", "MX$"}, {"BRL", "R$"}, {"CNY", "CN¥"}, {"INR", "₹"},
                                               {"KRW", "₩"},   {"ILS", "₪"},  {"TWD", "NT$"}, {"VND", "₫"}};
  const QString known = symbols.value(code);
  // A symbol that the locale's own currency already uses would be ambiguous ("$" in Canada).
  if (known.isEmpty() || known == locale.currencySymbol(QLocale::CurrencySymbol)) return code;
  return known;
}

QString CurrencyFormatter::format(const Decimal& amount, const QString& currencyCode, const QLocale& given) {
  const QLocale locale = moneyLocale(given);
  // Halves go to the even neighbour: 0.125 becomes 0.12 and 0.135 becomes 0.14.
  const Decimal rounded = amount.rounded(fractionDigits(currencyCode), Decimal::Rounding::halfEven);
  const QString number = localizedNumber(rounded.abs().toFixed(fractionDigits(currencyCode)), locale, Grouping::locale);
  // The symbol's side and spacing come from the locale's own pattern; a negative amount takes the
  // minus sign in front (the accounting parentheses some locales use are not the display style).
  const QString symbolText = symbol(currencyCode, locale);
  // Formats a plain 1 as a template and swaps the number in: "$1" with "1,234.50" becomes
  // "$1,234.50". The amount itself never passes through a floating-point or 64-bit value here.
  const QString pattern = locale.toCurrencyString(qlonglong(1), symbolText);
  const QString one = locale.toString(1);
  const qsizetype symbolAt = pattern.indexOf(symbolText);
  // symbol can return the code itself, which may contain the digit 1, so the search then starts
  // behind the symbol to avoid replacing part of it.
  const qsizetype numberAt = symbolText.contains(one) && symbolAt >= 0
                                 ? pattern.indexOf(one, symbolAt + symbolText.size())
                                 : pattern.indexOf(one);
  QString text = numberAt < 0 ? number : QString(pattern).replace(numberAt, one.size(), number);
  // The sign comes from the rounded value, so it matches the digits shown.
  if (rounded.isNegative()) text.prepend(locale.negativeSign());
  return text;
}

QString CurrencyFormatter::amountText(const Decimal& amount, const QString& currencyCode, const QLocale& given) {
  const QLocale locale = moneyLocale(given);
  const QString exact = amount.abs().toString();
  const qsizetype point = exact.indexOf(u'.');
  const qsizetype decimals = point < 0 ? 0 : exact.size() - point - 1;
  const int minorUnit = fractionDigits(currencyCode);
  // Pads up to the currency's decimals but never cuts: for USD, 1234.5 becomes 1234.50 while
  // 1234.567 keeps all three decimals.
  const QString plain = decimals >= minorUnit ? exact : amount.abs().toFixed(minorUnit);
  QString text = localizedNumber(plain, locale, Grouping::threes);
  if (amount.isNegative()) text.prepend(locale.negativeSign());
  return text;
}

void CurrencyFormatter::setFallbackCode(const QString& code) {
  const QMutexLocker lock(&fallback().mutex);
  // An empty code restores the default. Other text is stored as given, without the clean-up
  // storedCode does.
  fallback().code = code.isEmpty() ? kDefaultCurrency : code;
}

QString CurrencyFormatter::fallbackCode() {
  const QMutexLocker lock(&fallback().mutex);
  // Returns a copy taken under the lock, so the caller can use it after another thread changes the
  // code.
  return fallback().code;
}

QString CurrencyFormatter::format(const std::optional<Decimal>& amount, const std::optional<QString>& currencyCode) {
  if (!amount) return kNotAvailable;
  // Uses the application's default locale at the time of the call.
  const QString text = format(*amount, effectiveCode(currencyCode), QLocale());
  return text.isEmpty() ? kNotAvailable : text;
}

QString CurrencyFormatter::format(double amount, const std::optional<QString>& currencyCode) {
  // Infinity and NaN have no decimal value, so they are answered before the conversion.
  if (!std::isfinite(amount)) return kNotAvailable;
  return format(std::optional<Decimal>(Decimal::fromDouble(amount)), currencyCode);
}

}  // namespace pellworth
