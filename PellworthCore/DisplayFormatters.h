#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace pellworth {

// Shared date texts in the current locale and time zone (the locale is read once, on first
// use). An absent or invalid date reads "Unknown" in every locale. Main thread.

// Medium date style without time ("Jan 5, 2024").
QString formatOptionalDate(const std::optional<QDateTime>& date);
// Short date style without time ("1/5/24"); the inventory spreadsheet's date cells.
QString formatShortDate(const QDateTime& date);
// Relative to now, abbreviated units ("2 days ago", "in 3 hr.").
QString formatRelativeDate(const std::optional<QDateTime>& date);
// The same, against an explicit "now".
QString formatRelativeDate(const QDateTime& date, const QDateTime& now);

// The QLocale format of the medium date style for `locale`: its long format without the
// weekday and with abbreviated month names.
QString mediumDateFormat(const QLocale& locale);

// The QLocale format of date fields for `locale`: its short format with four-digit years
// ("M/d/yyyy", "dd.MM.yyyy"), so that every year can be read and typed.
QString fieldDateFormat(const QLocale& locale);

// A set's year and piece count. Below 1 the value is not known (a number the catalog lacks; a
// book or gear the catalog lists with no pieces), so it reads as the dash, never as "0".
constexpr bool isKnownSetFact(qint64 value) { return value >= 1; }
// The dash that stands for a value not known.
QString unknownSetFactText();
// A year in plain digits, without grouping.
QString formatSetYear(qint64 year);
// A piece count with the locale's grouping.
QString formatPieceCount(qint64 count);

// Price services whose prices are shown: false only for "rapidapi", "ebay" and "brickowl"
// (exact, case-sensitive ids).
bool isPricingProviderEnabled(QStringView providerID);

}  // namespace pellworth
