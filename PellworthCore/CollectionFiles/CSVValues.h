#pragma once

#include <QDateTime>
#include <QStringView>

#include <limits>
#include <optional>

namespace pellworth::CSVValues {

// "2023-11-05T09:30:00Z": UTC, whole seconds.
QString formatDate(const QDateTime& date);
QString formatDate(const std::optional<QDateTime>& date);

// A date-time with its zone ("…Z" or "…+01:00", whole seconds), else a bare "yyyy-MM-dd" as
// local midnight; anything else is no date.
std::optional<QDateTime> parseDate(QStringView text);

// An optional sign and decimal digits within [minimum, maximum]; anything else is none.
std::optional<qint64> parseInteger(QStringView text, qint64 minimum, qint64 maximum);
template <typename T>
std::optional<T> parseInteger(QStringView text) {
  const auto value = parseInteger(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  return value ? std::optional<T>(T(*value)) : std::nullopt;
}

}  // namespace pellworth::CSVValues
