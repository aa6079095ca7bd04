/*
 * Turns typed search text into words and sizes, and gives the spellings under which names are
 * matched with them. `words` makes the Word values that the other methods take; a size's text must
 * keep the " x " joint, because `measureOrders` splits at it. `nameForms` supplies both ways of
 * matching a name: `allWordsIn` tests the forms in memory and `nameConditionSQL` puts them into an
 * SQL condition, so the rules of the two have to change together. Leading words and category names
 * go through `leadToken` instead.
 */
#include "PartSearchText.h"

#include "SearchTokenizer.h"
#include "SmartCollections/FilterQueryEngine.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellworth {

namespace {

bool isTimesSign(QChar c) { return c == u'x' || c == u'X' || c == u'\u00D7'; }
bool isApostrophe(QChar c) { return c == u'\'' || c == u'\u2019'; }
bool hasDigit(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The slash belongs to a measure, so "2 x 3" is not found in "1/2 x 3".
bool isMeasureMark(QChar c) { return c.isDigit() || c == u'/'; }

// Whether `text` holds the size with each measure whole: "1 x 2" is not in "1 x 12" or "11 x 2".
bool holdsWhole(const QString& text, const QString& size) {
  // The search goes on one character after a rejected hit, as a good one may follow: in "11 x 2, 1
  // x 2" the hit at 1 has a digit before it, the one at 8 is whole.
  for (qsizetype at = text.indexOf(size); at >= 0; at = text.indexOf(size, at + 1)) {
    const qsizetype end = at + size.size();
    // Only the outer neighbours count, so "2 x 4" is also held by "2 x 4 x 3".
    if ((at == 0 || !isMeasureMark(text[at - 1])) && (end == text.size() || !isMeasureMark(text[end]))) return true;
  }
  return false;
}

// Every order of the measures, each once: "1 x 2" and "2 x 1".
QList<QStringList> measureOrders(const QString& size) {
  QStringList measures = size.split(QStringLiteral(" x "));
  // `next_permutation` ends at the last order in sequence, so only a sorted start reaches them
  // all. Equal measures are not swapped: "2 x 2" gives one order.
  std::sort(measures.begin(), measures.end());
  QList<QStringList> orders;
  do {
    orders.append(measures);
  } while (std::next_permutation(measures.begin(), measures.end()));
  return orders;
}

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
  // A sign at the edge of a word leaves an empty part, which is allowed so that `words` can still
  // join "2 x4" or "2x 4". "box" stays whole because "bo" is no measure.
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

// Works in two passes: the text is cut into pieces, then runs of measure, sign, measure are
// joined. "2x4", "2 x4" and "2 x 4" all reach the second pass as the same three pieces.
QList<PartSearchText::Word> PartSearchText::words(QStringView text) {
  QStringList pieces;
  qsizetype start = -1;
  // The index runs one past the end, which counts as a separator and so closes the last word.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const bool separator = i == text.size() || text[i].isSpace();
    if (!separator && start < 0) start = i;
    if (separator && start >= 0) {
      // The apostrophes must go before the split: "4'" is no measure, and "2x4'" would stay a
      // plain word.
      QStringView word = text.mid(start, i - start);
      while (!word.isEmpty() && isApostrophe(word.front())) word = word.mid(1);
      while (!word.isEmpty() && isApostrophe(word.back())) word.chop(1);
      if (!word.isEmpty()) appendPieces(word, pieces);
      start = -1;
    }
  }
  QList<Word> words;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    qsizetype end = i;
    // `end` moves by two and so always rests on a measure. In "2 x 4 x" it stops at the 4, and the
    // last "x" becomes a word of its own.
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
  // The order typed comes first.
  QList<QStringList> orders = measureOrders(size.text);
  const QStringList typed = size.text.split(QStringLiteral(" x "));
  // The typed order is already among the permutations, so it is moved, not added twice: "4 x 2"
  // gives six spellings, "2 x 2" three.
  orders.removeOne(typed);
  orders.prepend(typed);
  QStringList spellings;
  for (const QStringList& measures : orders)
    spellings << measures.join(QStringLiteral(" x ")) << measures.join(u'x') << measures.join(u'\u00D7');
  return spellings;
}

QStringList PartSearchText::nameForms(const Word& word) {
  if (word.isSize) return sizeSpellings(word);
  QStringList forms;
  for (const QString& spelling : SearchTokenizer::apostropheSpellings(word.text)) forms.append(spelling.toLower());
  // The first form has no apostrophes, so "king's" also yields "king" by way of "kings".
  if (!forms.isEmpty()) forms += singularForms(forms.first());
  forms.removeDuplicates();
  return forms;
}

QString PartSearchText::leadToken(const Word& word) {
  QString token = word.text.toLower();
  if (word.isSize) return token.remove(u' ');
  token.removeIf([](QChar c) { return kDroppedMarks.contains(c); });
  return token;
}

QStringList PartSearchText::leadForms(const Word& word) {
  if (word.isSize) {
    QStringList forms{leadToken(word)};
    for (const QStringList& measures : measureOrders(word.text)) forms.append(measures.join(u'x'));
    forms.removeDuplicates();
    return forms;
  }
  const QString token = leadToken(word);
  return QStringList{token} + singularForms(token);
}

QStringList PartSearchText::singularForms(const QString& word) {
  const QString lower = word.toLower();
  if (lower.size() <= 3 || !lower.endsWith(u's') || lower.endsWith(QStringLiteral("ss")) || hasDigit(lower)) return {};
  QStringList forms{lower.chopped(1)};
  static const QRegularExpression sibilantPlural(QStringLiteral("(x|z|s|ch|sh)es$"));
  // The ending does not tell whether the "e" belongs to the singular, so both are kept: "boxe" and
  // "box", "house" and "hous".
  if (sibilantPlural.match(lower).hasMatch()) forms.append(lower.chopped(2));
  return forms;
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
  QStringList plain;
  for (const QString& text : texts) plain.append(SearchTokenizer::withoutApostrophes(text.toLower()));
  // Each form is looked for in the texts as they are: no text is split for it.
  return std::all_of(words.begin(), words.end(), [&](const Word& word) {
    // Different words may be found in different texts. An empty word list is satisfied; a word
    // without forms is not.
    const QStringList forms = nameForms(word);
    return std::any_of(plain.begin(), plain.end(), [&](const QString& text) {
      return std::any_of(forms.begin(), forms.end(), [&](const QString& form) {
        if (!word.isSize) return text.contains(SearchTokenizer::withoutApostrophes(form));
        return holdsWhole(text, form);
      });
    });
  });
}

// The column is put into the SQL as it stands, while the word travels only in the bound texts.
// Each alternative takes two of them, in the order of its placeholders.
std::pair<QString, QStringList> PartSearchText::nameConditionSQL(const PartSearchText::Word& word,
                                                                        const QString& column) {
  // A plain LIKE comes first in each alternative: it is quick, and it leaves the pattern with
  // character classes and the copy without apostrophes to the few names it cannot decide.
  const QString like = column + QStringLiteral(" LIKE ? ESCAPE '\\'");
  const QString sizeCondition = QStringLiteral("(%1 AND (' ' || lower(%2) || ' ') GLOB ?)").arg(like, column);
  // The second branch finds "King's Castle" for "kings", which the plain LIKE misses.
  const QString wordCondition =
      QStringLiteral("(%1 OR ((instr(%2, '''') > 0 OR instr(%2, '\u2019') > 0) AND %3 LIKE ? ESCAPE '\\'))")
          .arg(like, column, SearchTokenizer::withoutApostrophesSQL(column));
  QStringList conditions;
  QStringList texts;
  for (const QString& form : nameForms(word)) {
    if (word.isSize) {
      // Blanks around the name give every measure a neighbour that is no digit.
      conditions.append(sizeCondition);
      texts << FilterQueryEngine::likeContainsPattern(form)
            << QStringLiteral("*[^0-9/]") + form + QStringLiteral("[^0-9/]*");
      continue;
    }
    const QString pattern = FilterQueryEngine::likeContainsPattern(SearchTokenizer::withoutApostrophes(form));
    // Spellings that differ only in apostrophes give the same pattern: the four forms of "kings"
    // leave two, from "kings" and "king", hence two conditions and four texts.
    if (texts.contains(pattern)) continue;
    conditions.append(wordCondition);
    texts << pattern << pattern;
  }
  if (conditions.isEmpty()) return {QStringLiteral("0"), {}};
  if (conditions.size() == 1) return {conditions.first(), texts};
  // The brackets let the caller join the condition to others with AND.
  return {QLatin1Char('(') + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')'), texts};
}

}  // namespace pellworth
