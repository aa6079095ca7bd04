/*
 * Writes dates and reads dates and integers in a fixed text form that does not depend on the
 * user's locale. The shape of the text is checked first and the value second, so text of the right
 * shape can still give no result. Dates that are read come back in UTC, whichever zone they were
 * written in.
 */
#include "CollectionFiles/CSVValues.h"

#include <QRegularExpression>

namespace pellworth::CSVValues {

QString formatDate(const QDateTime& date) {
  return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

QString formatDate(const std::optional<QDateTime>& date) { return date ? formatDate(*date) : QString(); }

std::optional<QDateTime> parseDate(QStringView text) {
  static const QRegularExpression dateTime(
      QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:(Z)|([+-])(\d{2}):(\d{2}))$)"));
  static const QRegularExpression day(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
  const auto number = [](const QRegularExpressionMatch& match, int group) { return match.capturedView(group).toInt(); };
  if (const auto match = dateTime.match(text.toString()); match.hasMatch()) {
    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    const QTime time(number(match, 4), number(match, 5), number(match, 6));
    // The pattern only counts digits, so "2023-02-30" gets this far and is turned down here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    int offset = 0;
    if (!match.capturedView(8).isEmpty()) {
      const int hours = number(match, 9);
      const int minutes = number(match, 10);
      if (hours > 23 || minutes > 59) return std::nullopt;
      // "+01:30" gives 5400 seconds and "-01:30" gives -5400. A "Z" leaves group 8 empty and the
      // offset at 0.
      offset = (hours * 3600 + minutes * 60) * (match.capturedView(8) == u"-" ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
  }
  if (const auto match = day.match(text.toString()); match.hasMatch()) {
    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    if (!date.isValid()) return std::nullopt;
    // startOfDay gives the first moment that exists, which matters where a clock change skips
    // midnight.
    return date.startOfDay(Qt::LocalTime).toUTC();
  }
  return std::nullopt;
}

std::optional<qint64> parseInteger(QStringView text, qint64 minimum, qint64 maximum) {
  const qsizetype start = (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) ? 1 : 0;
  // Catches both empty text (0 == 0) and a lone sign (1 == 1).
  if (start == text.size()) return std::nullopt;
  // toLongLong would accept surrounding spaces, so the characters are checked beforehand.
  for (qsizetype i = start; i < text.size(); ++i)
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  if (!ok || value < minimum || value > maximum) return std::nullopt;
  return value;
}

}  // namespace pellworth::CSVValues
