/*
 * Trims and shortens a collection name, and finds a numbered variant when a name is already taken.
 * unused returns a free name just as it came, so kMaxLength holds for that result only if the name
 * went through cleaned first.
 */
#include "SmartCollections/SmartCollectionName.h"

namespace pellworth::SmartCollectionName {

namespace {

// At most `length` UTF-16 units, a surrogate pair never split.
QString cut(const QString& text, qsizetype length) {
  if (text.size() <= length) return text;
  if (length > 0 && text[length - 1].isHighSurrogate()) --length;
  return text.first(length);
}

}  // namespace

QString cleaned(const QString& name) {
  const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  qsizetype start = 0;
  qsizetype end = name.size();
  while (start < end && blank(name[start])) ++start;
  while (end > start && blank(name[end - 1])) --end;
  return cut(name.mid(start, end - start), kMaxLength);
}

QString unused(const QString& name, const QSet<QString>& taken) {
  if (!taken.contains(name)) return name;
  for (qsizetype number = 2;; ++number) {
    const QString suffix = u' ' + QString::number(number);
    // The suffix gets its room first: the name keeps 98 units before " 2" and 97 before " 10".
    const QString candidate = cut(name, kMaxLength - suffix.size()) + suffix;
    if (!taken.contains(candidate)) return candidate;
  }
}

}  // namespace pellworth::SmartCollectionName
