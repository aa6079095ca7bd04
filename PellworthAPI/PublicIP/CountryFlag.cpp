/*
 * Turns a two-letter country code into a flag emoji, one Unicode regional indicator symbol per
 * letter, and joins flag and code into a label. The letters are not checked against a list of real
 * countries.
 */
#include "PublicIP/CountryFlag.h"

#include <QHash>
#include <QTextBoundaryFinder>

namespace pellworth::CountryFlag {

namespace {

qsizetype graphemeCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

}  // namespace

const QHash<QString, QString>& aliases() {
  static const QHash<QString, QString> table = {{QStringLiteral("UK"), QStringLiteral("GB")},
                                                {QStringLiteral("EL"), QStringLiteral("GR")}};
  return table;
}

std::optional<QString> flag(const std::optional<QString>& code) {
  if (!code || graphemeCount(*code) != 2) return std::nullopt;
  const QString upper = code->toUpper();
  for (const QChar c : upper) {
    if (c < 'A' || c > 'Z') return std::nullopt;
  }
  const QString letters = aliases().value(upper, upper);
  QString symbols;
  for (const QChar c : letters) {
    // 'D' is 3 past 'A' and gives U+1F1E9, which does not fit one QChar, so fromUcs4 stores a
    // surrogate pair.
    const char32_t indicator = U'\U0001F1E6' + (c.unicode() - 'A');
    symbols += QString::fromUcs4(&indicator, 1);
  }
  return symbols;
}

QString label(const std::optional<QString>& code) {
  if (!code) return QString();
  const std::optional<QString> symbols = flag(code);
  // The alias changes only the flag: "uk" gives the GB flag followed by "UK".
  return symbols ? *symbols + ' ' + code->toUpper() : code->toUpper();
}

}  // namespace pellworth::CountryFlag
