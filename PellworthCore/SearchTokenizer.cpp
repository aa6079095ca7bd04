/*
 * Cuts a query into words, marks those that name a year, and supplies the apostrophe rules for
 * comparing names. `tokenize` asks `yearOf` about each word and keeps the typed text beside the
 * year. `withoutApostrophes` and `withoutApostrophesSQL` must drop the same characters, or
 * comparisons in memory and in SQL would differ.
 */
#include "SearchTokenizer.h"

#include <algorithm>

namespace pellworth {

namespace {

bool isApostrophe(QChar c) { return c == u'\'' || c == u'\u2019'; }

}  // namespace

std::optional<int> SearchTokenizer::yearOf(QStringView word) {
  if (word.size() != 4) return std::nullopt;
  int year = 0;
  for (const QChar c : word) {
    // Only ASCII digits pass, so the arithmetic below holds; with four of them the value cannot
    // exceed 9999.
    if (c < u'0' || c > u'9') return std::nullopt;
    year = year * 10 + (c.unicode() - u'0');
  }
  if (year < kFirstYear || year > kLastYear) return std::nullopt;
  return year;
}

QString SearchTokenizer::withoutApostrophes(QStringView text) {
  QString plain = text.toString();
  plain.removeIf(isApostrophe);
  return plain;
}

QString SearchTokenizer::withoutApostrophesSQL(const QString& column) {
  // Inside an SQL literal an apostrophe is doubled, so '''' is the text of a single one.
  return QStringLiteral("replace(replace(%1, '''', ''), '\u2019', '')").arg(column);
}

QStringList SearchTokenizer::apostropheSpellings(QStringView word) {
  const QString plain = withoutApostrophes(word);
  if (plain.isEmpty()) return {};
  QStringList spellings{plain};
  qsizetype first = 0;
  qsizetype last = word.size();
  while (first < last && isApostrophe(word[first])) ++first;
  while (last > first && isApostrophe(word[last - 1])) --last;
  const QString inner = word.mid(first, last - first).toString();
  // A difference means an inner apostrophe, as the outer ones are already cut off: "king's"
  // differs from "kings", while "kings'" does not and gets the possessives below.
  if (inner != plain) {
    spellings << QString(inner).replace(u'\u2019', u'\'') << QString(inner).replace(u'\'', u'\u2019');
  } else if (plain.size() > 2 && plain.endsWith(u's', Qt::CaseInsensitive) &&
             !plain.endsWith(QStringLiteral("ss"), Qt::CaseInsensitive) &&
             std::none_of(plain.begin(), plain.end(), [](QChar c) { return c.isDigit(); })) {
    const QString stem = plain.chopped(1);
    // The typed last letter is reused to keep its case: "KINGS" gives "KING'S".
    spellings << stem + QStringLiteral("'") + plain.back() << stem + QStringLiteral("\u2019") + plain.back();
  }
  spellings.removeDuplicates();
  return spellings;
}

QList<SearchTokenizer::Token> SearchTokenizer::tokenize(QStringView query) {
  QList<Token> tokens;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= query.size(); ++i) {
    const bool separator = i == query.size() || query[i].isSpace();
    if (!separator && start < 0) start = i;
    if (separator && start >= 0) {
      const QStringView word = query.mid(start, i - start);
      tokens.append(Token{word.toString(), yearOf(word)});
      start = -1;
    }
  }
  return tokens;
}

}  // namespace pellworth
