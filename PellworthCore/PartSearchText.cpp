#include "PartSearchText.h"

#include <algorithm>

namespace pellworth {

namespace {

bool isTimesSign(QChar c) { return c == u'x' || c == u'X' || c == u'\u00D7'; }

// A measure: digits, or a fraction of them ("2/3").
bool isMeasure(QStringView text) {
  if (text.isEmpty() || !text.front().isDigit() || !text.back().isDigit()) return false;
  int slashes = 0;
  for (const QChar c : text) {
    if (c == u'/')
      ++slashes;
    else if (!c.isDigit())
      return false;
  }
  return slashes <= 1;
}

// Splits "2x4" and "2×4x3" into their measures and signs; any other word stays whole.
void appendPieces(QStringView word, QStringList& pieces) {
  QStringList parts;
  qsizetype start = 0;
  for (qsizetype i = 0; i < word.size(); ++i) {
    if (!isTimesSign(word[i])) continue;
    parts.append(word.mid(start, i - start).toString());
    start = i + 1;
  }
  parts.append(word.mid(start).toString());
  const bool joinedSize = parts.size() > 1 && std::all_of(parts.begin(), parts.end(), [](const QString& part) {
                            return part.isEmpty() || isMeasure(part);
                          });
  if (!joinedSize) {
    pieces.append(word.toString());
    return;
  }
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) pieces.append(QStringLiteral("x"));
    if (!parts[i].isEmpty()) pieces.append(parts[i]);
  }
}

}  // namespace

QList<PartSearchText::Word> PartSearchText::words(QStringView text) {
  QStringList pieces;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const bool separator = i == text.size() || text[i].isSpace();
    if (!separator && start < 0) start = i;
    if (separator && start >= 0) {
      appendPieces(text.mid(start, i - start), pieces);
      start = -1;
    }
  }
  QList<Word> words;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    qsizetype end = i;
    while (end + 2 < pieces.size() && isMeasure(pieces[end]) && pieces[end + 1].size() == 1 &&
           isTimesSign(pieces[end + 1][0]) && isMeasure(pieces[end + 2]))
      end += 2;
    if (end == i) {
      words.append({pieces[i], false});
      continue;
    }
    QStringList measures;
    for (qsizetype at = i; at <= end; at += 2) measures.append(pieces[at]);
    words.append({measures.join(QStringLiteral(" x ")), true});
    i = end;
  }
  return words;
}

QString PartSearchText::normalized(QStringView text) {
  QStringList texts;
  for (const Word& word : words(text)) texts.append(word.text.toLower());
  return texts.join(u' ');
}

QStringList PartSearchText::sizeSpellings(const Word& size) {
  if (!size.isSize) return {size.text};
  return {size.text, QString(size.text).remove(u' '), QString(size.text).remove(u' ').replace(u'x', u'\u00D7')};
}

QString PartSearchText::leadToken(const Word& word) {
  QString token = word.text.toLower();
  if (word.isSize) return token.remove(u' ');
  token.removeIf([](QChar c) { return kDroppedMarks.contains(c); });
  return token;
}

QStringList PartSearchText::categoryForms(const Word& word) {
  const QString token = leadToken(word);
  if (word.isSize || token.isEmpty() || std::any_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); }))
    return {};
  QStringList forms{token, token + u's', token + QStringLiteral("es")};
  if (token.size() > 2 && token.endsWith(u's')) forms.append(token.chopped(1));
  if (token.size() > 3 && token.endsWith(QStringLiteral("es"))) forms.append(token.chopped(2));
  return forms;
}

bool PartSearchText::allWordsIn(const QList<Word>& words, const QStringList& texts) {
  // Each spelling is looked for in the texts as they are: no text is split for it.
  return std::all_of(words.begin(), words.end(), [&](const Word& word) {
    const QStringList spellings = sizeSpellings(word);
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
      return std::any_of(spellings.begin(), spellings.end(),
                         [&](const QString& spelling) { return text.contains(spelling, Qt::CaseInsensitive); });
    });
  });
}

}  // namespace pellworth
