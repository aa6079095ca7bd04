/*
 * Turns dates and set facts into display text. The absolute dates share kUnknown for a missing or
 * invalid date and take their pattern from the locale, edited by mediumDateFormat where the medium
 * style is wanted. Relative dates put the earlier moment first, ask largestUnit for one unit and
 * its count, and build a localization key from the direction and that unit. Every text is computed
 * anew at each call, with no cached locale.
 */
#include "DisplayFormatters.h"

#include "Localization.h"

#include <QLocale>
#include <QRegularExpression>

namespace pellworth {

namespace {

const QString kUnknown = QStringLiteral("Unknown");

// The largest calendar unit in which `from` and `to` (from <= to) differ, with its count.
std::pair<const char*, qint64> largestUnit(const QDateTime& from, const QDateTime& to) {
  // The guess is the plain difference of calendar fields, which can be one too many but not too
  // few, so the loop only steps down. From 31 December 2023 to 1 January 2024 the year guess is 1,
  // but a year later passes the end, so the result is 0.
  const auto wholeSteps = [](const QDateTime& start, const QDateTime& end, int guess, auto step) {
    int n = std::max(guess, 0);
    while (n > 0 && step(start, n) > end) --n;
    return n;
  };
  const int years = wholeSteps(from, to, to.date().year() - from.date().year(),
                               [](const QDateTime& d, int n) { return d.addYears(n); });
  if (years > 0) return {"year", years};
  const int months =
      wholeSteps(from, to, (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month(),
                 [](const QDateTime& d, int n) { return d.addMonths(n); });
  if (months > 0) return {"month", months};
  const qint64 seconds = from.secsTo(to);
  // Here less than a whole month has passed, so plain seconds are enough: 10 days read as 1 week,
  // the remainder dropped.
  if (seconds >= 7 * 86400) return {"week", seconds / (7 * 86400)};
  if (seconds >= 86400) return {"day", seconds / 86400};
  if (seconds >= 3600) return {"hour", seconds / 3600};
  if (seconds >= 60) return {"minute", seconds / 60};
  return {"second", seconds};
}

}  // namespace

QString mediumDateFormat(const QLocale& locale) {
  static const QRegularExpression weekday(QStringLiteral("d{3,4}"));
  QString format = locale.dateFormat(QLocale::LongFormat);
  // With "dddd, MMMM d, yyyy" this leaves ", MMMM d, yyyy", and the edge trim below turns it into
  // "MMM d, yyyy". One or two d's are the day number and stay.
  format.remove(weekday);
  format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  static const QRegularExpression edges(QStringLiteral("^[\\s,]+|[\\s,]+$"));
  format.remove(edges);
  return format.simplified();
}

QString fieldDateFormat(const QLocale& locale) {
  // The lookarounds match a run of one or two y's only, so "M/d/yy" becomes "M/d/yyyy" while
  // "yyyy" is left as it is.
  static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,2}(?!y)"));
  QString format = locale.dateFormat(QLocale::ShortFormat);
  format.replace(shortYear, QStringLiteral("yyyy"));
  return format;
}

QString formatOptionalDate(const std::optional<QDateTime>& date) {
  if (!date || !date->isValid()) return kUnknown;
  const QLocale locale;  // the default locale as it is now: it can change while the process runs
  return locale.toString(date->toLocalTime().date(), mediumDateFormat(locale));
}

QString formatShortDate(const QDateTime& date) {
  if (!date.isValid()) return kUnknown;
  return QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

QString formatRelativeDate(const QDateTime& date, const QDateTime& now) {
  const bool future = date > now;
  const QDateTime from = (future ? now : date).toLocalTime();
  const QDateTime to = (future ? date : now).toLocalTime();
  const auto [unit, count] = largestUnit(from, to);
  // Only the seconds fallback can give 0, for moments less than a second apart.
  if (count == 0) return localized(QStringLiteral("relativeDate.now"));
  // Two days back gives the key "relativeDate.past.day %lld" with the count 2, so each direction
  // and unit needs its own localized entry.
  const QString key = QStringLiteral("relativeDate.") + (future ? QStringLiteral("future.") : QStringLiteral("past.")) +
                      QLatin1String(unit) + QStringLiteral(" %lld");
  return localizedFormat(key, {count});
}

QString formatRelativeDate(const std::optional<QDateTime>& date) {
  if (!date || !date->isValid()) return kUnknown;
  return formatRelativeDate(*date, QDateTime::currentDateTime());
}

QString unknownSetFactText() { return QStringLiteral("\u2014"); }

QString formatSetYear(qint64 year) { return isKnownSetFact(year) ? QString::number(year) : unknownSetFactText(); }

QString formatPieceCount(qint64 count) {
  return isKnownSetFact(count) ? QLocale().toString(count) : unknownSetFactText();
}

bool isPricingProviderEnabled(QStringView providerID) {
  return providerID != u"rapidapi" && providerID != u"ebay" && providerID != u"brickowl";
}

}  // namespace pellworth
