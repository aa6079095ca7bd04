#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace pellworth {

// Splits a search query into words and recognises years among them.
struct SearchTokenizer {
  SearchTokenizer() = delete;

  struct Token {
    QString text;             // the word as typed
    std::optional<int> year;  // set for a four-digit word from kFirstYear to kLastYear (1984, 2019)
    friend bool operator==(const Token&, const Token&) = default;
  };

  // The years a set search reads as years rather than words: the catalog's first sets to 2100.
  static constexpr int kFirstYear = 1949;
  static constexpr int kLastYear = 2100;

  // The words of `query` in order, split at runs of Unicode white space; a blank query gives
  // no tokens.
  static QList<Token> tokenize(QStringView query);
  // The year a word names, as `tokenize` reads it.
  static std::optional<int> yearOf(QStringView word);
  // The spellings a name may hold a word in, whether its apostrophes were typed or left out: the
  // word without them first ("kings" for "king's" and "kings'"), then the word as typed with an
  // inner apostrophe in either form, or for a word ending in "s" its possessive ("king's" and
  // "king’s" for "kings"). A word of apostrophes alone has none.
  static QStringList apostropheSpellings(QStringView word);
  // The text without its apostrophes (' and ’).
  static QString withoutApostrophes(QStringView text);
  // The same of an SQL column, for the searches that compare names in SQL.
  static QString withoutApostrophesSQL(const QString& column);
};

}  // namespace pellworth
