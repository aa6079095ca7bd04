/*
 * Answers questions about sets by building SQL text with ? marks and a separate list of values,
 * whose order must follow the marks. A search with text goes through the full-text index when the
 * catalog has one. It falls back to LIKE clauses when there is no index, or when the text yields
 * neither words to match nor years. Both routes rank their rows through setSearchOrder.
 */
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

#include "CatalogQueryTables.h"

#include "SearchTokenizer.h"
#include "SetNumberNormalizer.h"

#include <QDate>

namespace pellworth {
namespace {

// The alias s lets setSearchOrder name s.set_num and s.name here as well as in the full-text join.
// readSetRow reads these columns by position, so their order must stay as it is.
const QString kSetColumns = QStringLiteral("SELECT set_num, name, year, theme_id, num_parts, img_url FROM sets s");
const QString kNewestFirst = QStringLiteral(" ORDER BY year DESC, name ASC");

// The search's order over the alias s; years are filters, not words.
SearchOrder setSearchOrder(const QString& trimmed, const QList<int>& years) {
  QStringList words;
  for (const QString& word : whitespaceWords(trimmed)) {
    // With years {2019}, "2019 castle" keeps only "castle" for the ranking. The length test keeps
    // a word such as "02019", which also converts to 2019 but does not have four characters.
    bool isYear = false;
    const int value = word.toInt(&isYear);
    if (!isYear || word.size() != 4 || !years.contains(value)) words.append(word);
  }
  // With only years, or no text at all, there is no word to rank by, so the newest sets lead and
  // no value is bound.
  if (words.isEmpty()) return {kNewestFirst, {}};
  return searchOrder(words, QStringLiteral("s.set_num"), QStringLiteral("s.name"),
                     [](const QString& number) { return SetNumberNormalizer::normalize(number); });
}

}  // namespace

std::optional<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::setByNumber(const QString& setNum) const {
  return queryFirst<CatalogSetResult>(kSetColumns + QStringLiteral(" WHERE set_num = ?"), {setNum}, readSetRow);
}

// A missing theme list means no theme filter. An empty list is different: it gives theme_id IN (),
// which SQLite accepts and which matches no set.
QList<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::searchSets(const QString& query, int limit) const {
  return searchSetsWithin(std::nullopt, query, limit);
}

// The set search of the catalog list, or of one theme and its descendants.
QList<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::searchSetsWithin(
    const std::optional<QList<int>>& themeIDs, const QString& query, int limit) const {
  const QVariantList themes = themeIDs ? variantList(*themeIDs) : QVariantList();
  const QString themeList = QStringLiteral("theme_id IN (") + placeholders(themes.size()) + QLatin1Char(')');
  const QString trimmed = query.trimmed();
  if (!trimmed.isEmpty() && hasFTS_) {
    const SetsFTSQuery fts = setsFTSQuery(trimmed);
    const QVariantList years = variantList(fts.years);
    const QString yearList = QStringLiteral("year IN (") + placeholders(years.size()) + QLatin1Char(')');
    if (fts.matchText) {
      QString sql = QStringLiteral(
          "SELECT s.set_num, s.name, s.year, s.theme_id, s.num_parts, s.img_url\nFROM sets_fts fts\n"
          "JOIN sets s ON s.rowid = fts.rowid\nWHERE sets_fts MATCH ?");
      if (themeIDs) sql += QStringLiteral("\nAND s.") + themeList;
      if (!years.isEmpty()) sql += QStringLiteral(" AND s.") + yearList;
      const SearchOrder order = setSearchOrder(trimmed, fts.years);
      sql += order.sql + QStringLiteral("\nLIMIT ?");
      // The values follow the marks from left to right. For "2019 castle" in two themes, with
      // "castle" as match text and 2019 as year, that is one match text, two themes, one year, one
      // ranking word and the limit: six values for six marks.
      return querySets(sql, QVariantList{*fts.matchText} + themes + years + order.values + QVariantList{limit});
    }
    // Years without match text need no full-text lookup, so the sets table is filtered directly.
    // With neither of them, control goes on to the LIKE search below.
    if (!years.isEmpty()) {
      const QString where = themeIDs ? themeList + QStringLiteral(" AND ") + yearList : yearList;
      return querySets(kSetColumns + QStringLiteral(" WHERE ") + where + kNewestFirst + QStringLiteral(" LIMIT ?"),
                       themes + years + QVariantList{limit});
    }
  }
  const SetsLikeClauses like = setsLikeClauses(trimmed);
  QStringList conditions = like.clauses;
  // The theme condition goes first because its values are also bound first in the final statement.
  // With no condition left, the statement has no WHERE and lists sets up to the limit.
  if (themeIDs) conditions.prepend(themeList);
  QString sql = kSetColumns;
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  QList<int> likeYears;
  for (const SearchTokenizer::Token& token : SearchTokenizer::tokenize(trimmed)) {
    if (token.year) likeYears.append(*token.year);
  }
  const SearchOrder order = setSearchOrder(trimmed, likeYears);
  sql += order.sql + QStringLiteral(" LIMIT ?");
  return querySets(sql, themes + like.values + order.values + QVariantList{limit});
}

// One mistyped year must not stretch every year picker; years outside these bounds are ignored.
RebrickableCatalog::YearRange RebrickableCatalog::yearRange() const {
  const auto range =
      queryFirst<YearRange>(QStringLiteral("SELECT MIN(year), MAX(year) FROM sets WHERE year BETWEEN ? AND ?"),
                            {CatalogQueryTables::kFirstPlausibleYear, CatalogQueryTables::kLastPlausibleYear},
                            [](const CatalogStatement& row) {
                              return YearRange{row.integer(0), row.integer(1)};
                            });
  return range.value_or(YearRange{1949, QDate::currentDate().year()});
}

int RebrickableCatalog::setCount() const { return queryInt(QStringLiteral("SELECT COUNT(*) FROM sets")); }

QSet<QString> RebrickableCatalog::allSetNumbers() const {
  const QStringList numbers = queryRows<QString>(QStringLiteral("SELECT set_num FROM sets"), {},
                                                 [](const CatalogStatement& row) { return row.text(0); });
  return QSet<QString>(numbers.begin(), numbers.end());
}

QList<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::setsByNumbers(const QStringList& numbers) const {
  QList<CatalogSetResult> sets;
  // 2000 numbers run as three statements of 900, 900 and 200. The newest-first order holds within
  // each statement's rows, and a number missing from the catalog simply gives no row.
  for (qsizetype start = 0; start < numbers.size(); start += kNumbersPerStatement) {
    const QStringList chunk = numbers.mid(start, kNumbersPerStatement);
    sets += querySets(kSetColumns + QStringLiteral(" WHERE set_num IN (") + placeholders(chunk.size()) +
                          QLatin1Char(')') + kNewestFirst,
                      variantList(chunk));
  }
  return sets;
}

}  // namespace pellworth
