#include "SearchTokenizer.h"

namespace pellworth {

namespace {

std::optional<int> yearOf(QStringView word) {
  if (word.size() != 4 || word[0] != u'2') return std::nullopt;
  int year = 0;
  for (const QChar c : word) {
    if (c < u'0' || c > u'9') return std::nullopt;
    year = year * 10 + (c.unicode() - u'0');
  }
  return year;
}

}  // namespace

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
