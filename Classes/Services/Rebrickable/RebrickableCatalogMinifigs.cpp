/*
 * Answers questions about minifigures from the catalogue database: text search, lookup by number,
 * the figures of a set or theme, and the years a figure appears in. Each method joins SQL
 * fragments into one statement and hands it, with a list of values, to queryRows or queryFirst,
 * which fill result structs by column position. The values bind to the question marks from left to
 * right, so fragments and values have to be joined in the same order. A figure reaches its sets
 * through inventory_minifigs and inventories, and a set may have several inventory versions.
 */
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

#include "SearchTokenizer.h"
#include "SmartCollections/FilterQueryEngine.h"

namespace pellworth {
namespace {

// readMinifigRow reads these columns by position, so the hand-written selects that use it list the
// same four in the same order. The alias m is needed because kFirstYearIs and the search order
// name m.fig_num and m.name.
const QString kMinifigColumns = QStringLiteral("SELECT fig_num, name, num_parts, img_url FROM minifigs m");
// The figures whose first year (the earliest year above 0 of the sets holding them) is the value.
const QString kFirstYearIs = QStringLiteral(
    "\nAND m.fig_num IN (SELECT im.fig_num FROM inventory_minifigs im\n"
    "JOIN inventories i ON im.inventory_id = i.id\n"
    "JOIN sets s ON i.set_num = s.set_num\n"
    "WHERE s.year > 0 GROUP BY im.fig_num HAVING MIN(s.year) = ?)");
// Takes the set number twice, once for the set and once for its highest version. Without the
// version test a set with versions 1 and 2 would list the figures of both.
const QString kLatestInventory = QStringLiteral(
    "WHERE i.set_num = ?\nAND i.version = (SELECT MAX(i2.version) FROM inventories i2 WHERE i2.set_num = ?)");
// Aggregates over this text have no GROUP BY, so a figure without dated sets still yields one row,
// holding NULL instead of a year.
const QString kYearsOfMinifig = QStringLiteral(
    "\nFROM inventory_minifigs im\n"
    "JOIN inventories i ON im.inventory_id = i.id\n"
    "JOIN sets s ON i.set_num = s.set_num\n"
    "WHERE im.fig_num = ? AND s.year > 0");

}  // namespace

// Uses one of three statements: a plain list by name for blank text, the full-text index where it
// exists and the text gives a match expression, and otherwise LIKE tests on each word.
QList<RebrickableCatalog::CatalogMinifigResult> RebrickableCatalog::searchMinifigs(const QString& query, int limit,
                                                                                   std::optional<int> firstYear) const {
  const QString trimmed = query.trimmed();
  // The year filter runs before the limit, so a cut list is cut among the figures of that year.
  const QString yearClause = firstYear ? kFirstYearIs : QString();
  // Stays empty when there is no year, in step with yearClause, so the number of values still
  // equals the number of question marks.
  const QVariantList yearValue = firstYear ? QVariantList{*firstYear} : QVariantList{};
  // The year clause opens with AND, so "WHERE 1" gives it a condition to follow, and is also valid
  // when no year is given.
  if (trimmed.isEmpty()) {
    return queryRows<CatalogMinifigResult>(
        kMinifigColumns + QStringLiteral(" WHERE 1") + yearClause + QStringLiteral(" ORDER BY name ASC LIMIT ?"),
        yearValue + QVariantList{limit}, readMinifigRow);
  }
  // The order brings its own bound values, which go after the year and before the limit because
  // order.sql stands between those two.
  const SearchOrder order = searchOrder(whitespaceWords(trimmed), QStringLiteral("m.fig_num"), QStringLiteral("m.name"),
                                        [](const QString& number) { return number; });
  if (hasMinifigsFTS_) {
    if (const std::optional<QString> match = ftsMatchText(trimmed, false)) {
      const QString sql = QStringLiteral(
                              "SELECT m.fig_num, m.name, m.num_parts, m.img_url\n"
                              "FROM minifigs_fts f JOIN minifigs m ON m.rowid = f.rowid\n"
                              "WHERE minifigs_fts MATCH ?") +
                          yearClause + order.sql + QStringLiteral(" LIMIT ?");
      return queryRows<CatalogMinifigResult>(sql, QVariantList{*match} + yearValue + order.values + QVariantList{limit},
                                             readMinifigRow);
    }
  }
  // Each word must occur in the name or the figure number. "red cap" gives two clauses joined by
  // AND and four values: the pattern for "red" twice, then the one for "cap" twice.
  QStringList clauses;
  QVariantList values;
  const QString clause = QStringLiteral("(%1 LIKE ? ESCAPE '\\' OR fig_num LIKE ? ESCAPE '\\')")
                             .arg(SearchTokenizer::withoutApostrophesSQL(QStringLiteral("name")));
  for (const QString& word : whitespaceWords(trimmed)) {
    const QString plain = SearchTokenizer::withoutApostrophes(word);
    // A word made only of apostrophes has nothing left to look for and adds no clause.
    if (plain.isEmpty()) continue;
    const QString pattern = FilterQueryEngine::likeContainsPattern(plain);
    clauses.append(clause);
    values << pattern << pattern;
  }
  // Text that leaves no clause finds nothing, and an empty WHERE is never built.
  if (clauses.isEmpty()) return {};
  return queryRows<CatalogMinifigResult>(kMinifigColumns + QStringLiteral(" WHERE ") +
                                             clauses.join(QStringLiteral(" AND ")) + yearClause + order.sql +
                                             QStringLiteral(" LIMIT ?"),
                                         values + yearValue + order.values + QVariantList{limit}, readMinifigRow);
}

std::optional<RebrickableCatalog::CatalogMinifigResult> RebrickableCatalog::minifig(const QString& figNum) const {
  return queryFirst<CatalogMinifigResult>(kMinifigColumns + QStringLiteral(" WHERE fig_num = ?"), {figNum},
                                          readMinifigRow);
}

// Reads the lines without joining minifigs, so a figure missing from that table is still reported.
// setMinifigDetails uses an inner join and leaves such a figure out.
QList<RebrickableCatalog::InventoryMinifigResult> RebrickableCatalog::inventoryMinifigs(const QString& setNum) const {
  const QString sql = QStringLiteral(
                          "SELECT im.fig_num, im.quantity\n"
                          "FROM inventory_minifigs im\n"
                          "JOIN inventories i ON im.inventory_id = i.id\n") +
                      kLatestInventory;
  return queryRows<InventoryMinifigResult>(sql, {setNum, setNum}, [](const CatalogStatement& row) {
    return InventoryMinifigResult{row.text(0), row.integer(1)};
  });
}

QList<RebrickableCatalog::SetMinifigDetail> RebrickableCatalog::setMinifigDetails(const QString& setNum) const {
  const QString sql = QStringLiteral(
                          "SELECT m.fig_num, m.name, m.num_parts, m.img_url, im.quantity\n"
                          "FROM inventory_minifigs im\n"
                          "JOIN inventories i ON im.inventory_id = i.id\n"
                          "JOIN minifigs m ON im.fig_num = m.fig_num\n") +
                      kLatestInventory + QStringLiteral("\nORDER BY m.name");
  return queryRows<SetMinifigDetail>(sql, {setNum, setNum}, [](const CatalogStatement& row) {
    return SetMinifigDetail{row.text(0), row.text(1), nonNegative(row.integer(2)), row.optionalText(3), row.integer(4)};
  });
}

// Inventories of every version count here. DISTINCT folds equal lines: a set holding 3 of the
// figure in versions 1 and 2 comes once, while quantities 1 and 2 give two rows.
QList<RebrickableCatalog::SubSetResult> RebrickableCatalog::setsContainingMinifig(const QString& figNum) const {
  const QString sql = QStringLiteral(
      "SELECT DISTINCT i.set_num, im.quantity\n"
      "FROM inventory_minifigs im\n"
      "JOIN inventories i ON im.inventory_id = i.id\n"
      "WHERE im.fig_num = ?");
  return queryRows<SubSetResult>(sql, {figNum}, [](const CatalogStatement& row) {
    return SubSetResult{row.text(0), row.integer(1)};
  });
}

std::optional<int> RebrickableCatalog::minifigFirstYear(const QString& figNum) const {
  const std::optional<int> year = queryFirst<int>(QStringLiteral("SELECT MIN(s.year)") + kYearsOfMinifig, {figNum},
                                                  [](const CatalogStatement& row) { return row.integer(0); });
  // The aggregate row exists even when no dated set holds the figure, so testing the optional
  // alone would not be enough.
  if (!year || *year <= 0) return std::nullopt;
  return year;
}

std::optional<RebrickableCatalog::YearRange> RebrickableCatalog::minifigYearRange(const QString& figNum) const {
  const std::optional<YearRange> range = queryFirst<YearRange>(
      QStringLiteral("SELECT MIN(s.year), MAX(s.year)") + kYearsOfMinifig, {figNum}, [](const CatalogStatement& row) {
        return YearRange{row.integer(0), row.integer(1)};
      });
  // MIN and MAX cover the same rows, so a first year above 0 means that the last one is valid too.
  if (!range || range->first <= 0) return std::nullopt;
  return range;
}

// Covers the theme and the themes below it. DISTINCT is needed because the joins repeat a figure
// for each inventory that holds it.
QList<RebrickableCatalog::CatalogMinifigResult> RebrickableCatalog::minifigsInTheme(int themeID, int limit) const {
  const QList<int> ids = themeAndDescendantIDs(themeID);
  // No ids means no figures, and the return avoids building an empty IN list.
  if (ids.isEmpty()) return {};
  const QString sql = QStringLiteral(
                          "SELECT DISTINCT m.fig_num, m.name, m.num_parts, m.img_url\n"
                          "FROM minifigs m\n"
                          "JOIN inventory_minifigs im ON im.fig_num = m.fig_num\n"
                          "JOIN inventories i ON i.id = im.inventory_id\n"
                          "JOIN sets s ON s.set_num = i.set_num\n"
                          "WHERE s.theme_id IN (") +
                      placeholders(ids.size()) + QStringLiteral(")\nORDER BY m.name ASC\nLIMIT ?");
  return queryRows<CatalogMinifigResult>(sql, variantList(ids) + QVariantList{limit}, readMinifigRow);
}

}  // namespace pellworth
