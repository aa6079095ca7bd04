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
    std::optional<int> year;  // set for a four-digit word starting with "2" (2019)
    friend bool operator==(const Token&, const Token&) = default;
  };

  // The words of `query` in order, split at runs of Unicode white space; a blank query gives
  // no tokens.
  static QList<Token> tokenize(QStringView query);
};

}  // namespace pellworth
