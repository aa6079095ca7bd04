/*
 * Answers which sets and which minifigs contain a part, optionally in one colour, by building SQL
 * text and its bind values side by side. Each question mark is filled by position, so a clause
 * added to the text needs its value added at the same place in the list. Figures share the
 * inventories table with sets and are told apart by a set_num starting with 'fig-'. A set
 * therefore holds a part either in its own inventory or through a figure listed in it.
 */
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

#include "SmartCollections/FilterQueryEngine.h"

namespace pellworth {
namespace {

// The text starts with a space and AND because it is appended straight after a part_num condition,
// and it expects inventory_parts under the alias ip. It must be used together with partValues,
// which supplies the matching value.
QString colorCondition(std::optional<int> colorID) {
  return colorID ? QStringLiteral(" AND ip.color_id = ?") : QString();
}

// Gives the values for one part condition and its optional colour, in that order: part 3001 with
// colour 4 gives two values, without a colour just one. The test is for presence, so colour 0 is
// still bound.
QVariantList partValues(const QString& partNum, std::optional<int> colorID) {
  QVariantList values{partNum};
  if (colorID) values.append(*colorID);
  return values;
}

}  // namespace

// The first half finds sets listing the part directly; the second finds figures made with it, then
// the sets listing those figures. UNION, unlike UNION ALL, drops repeated rows, so a set reached
// both ways or through several inventories appears and counts once.
RebrickableCatalog::SQLWithValues RebrickableCatalog::containingSetsSQL(const QString& partNum,
                                                                        std::optional<int> colorID, int limit,
                                                                        bool countOnly) {
  const QString inner = QStringLiteral(
                            "SELECT s.set_num, s.name, s.year, s.theme_id, s.num_parts, s.img_url\n"
                            "FROM inventory_parts ip\n"
                            "JOIN inventories i ON ip.inventory_id = i.id\n"
                            "JOIN sets s ON i.set_num = s.set_num\n"
                            "WHERE ip.part_num = ?") +
                        colorCondition(colorID) +
                        QStringLiteral(
                            "\nUNION\n"
                            "SELECT s.set_num, s.name, s.year, s.theme_id, s.num_parts, s.img_url\n"
                            "FROM inventory_minifigs im\n"
                            "JOIN inventories iset ON iset.id = im.inventory_id\n"
                            "JOIN sets s ON iset.set_num = s.set_num\n"
                            "WHERE im.fig_num IN (\n"
                            "    SELECT DISTINCT ifig.set_num\n"
                            "    FROM inventory_parts ip\n"
                            "    JOIN inventories ifig ON ip.inventory_id = ifig.id\n"
                            "    WHERE ip.part_num = ?") +
                        colorCondition(colorID) + QStringLiteral(" AND ifig.set_num LIKE 'fig-%'\n)");

  SQLWithValues query;
  // Both halves of the UNION have their own placeholders, so the values are needed twice: two in
  // all without a colour, four with one.
  query.values = partValues(partNum, colorID) + partValues(partNum, colorID);
  if (countOnly) {
    query.sql = QStringLiteral("SELECT COUNT(*) FROM (") + inner + QLatin1Char(')');
    return query;
  }
  query.sql = QStringLiteral("SELECT set_num, name, year, theme_id, num_parts, img_url FROM (") + inner +
              QStringLiteral(") ORDER BY year DESC, name ASC");
  // A limit of zero or less means every row. The placeholder ends the statement, so its value must
  // be appended last.
  if (limit > 0) {
    query.sql += QStringLiteral(" LIMIT ?");
    query.values.append(limit);
  }
  return query;
}

int RebrickableCatalog::countSetsContainingPart(const QString& partNum, std::optional<int> colorID) const {
  const SQLWithValues query = containingSetsSQL(partNum, colorID, 0, true);
  return queryInt(query.sql, query.values);
}

QList<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::setsContainingPart(const QString& partNum,
                                                                                   std::optional<int> colorID,
                                                                                   int limit) const {
  const SQLWithValues query = containingSetsSQL(partNum, colorID, limit, false);
  return querySets(query.sql, query.values);
}

int RebrickableCatalog::countMinifigsContainingPart(const QString& partNum, std::optional<int> colorID) const {
  // DISTINCT counts a figure once even when several inventory lines match, as when it has the part
  // in two colours.
  const QString sql = QStringLiteral(
                          "SELECT COUNT(DISTINCT i.set_num)\n"
                          "FROM inventory_parts ip\n"
                          "JOIN inventories i ON ip.inventory_id = i.id\n"
                          "WHERE ip.part_num = ?") +
                      colorCondition(colorID) + QStringLiteral(" AND i.set_num LIKE 'fig-%'");
  return queryInt(sql, partValues(partNum, colorID));
}

QList<RebrickableCatalog::PartMinifigOccurrence> RebrickableCatalog::minifigsContainingPart(const QString& partNum,
                                                                                            std::optional<int> colorID,
                                                                                            int limit) const {
  // The join to minifigs supplies the name and picture, and also keeps out ordinary sets, so no
  // 'fig-%' test is needed here.
  QString sql = QStringLiteral(
                    "SELECT DISTINCT m.fig_num, m.name, m.img_url\n"
                    "FROM inventory_parts ip\n"
                    "JOIN inventories i ON ip.inventory_id = i.id\n"
                    "JOIN minifigs m ON i.set_num = m.fig_num\n"
                    "WHERE ip.part_num = ?") +
                colorCondition(colorID) + QStringLiteral("\nORDER BY m.name ASC");
  QVariantList values = partValues(partNum, colorID);
  if (limit > 0) {
    sql += QStringLiteral(" LIMIT ?");
    values.append(limit);
  }
  // Columns are read by position, so a change to the SELECT list must be matched here.
  return queryRows<PartMinifigOccurrence>(sql, values, [](const CatalogStatement& row) {
    return PartMinifigOccurrence{row.text(0), row.text(1), row.optionalText(2)};
  });
}

// An element number is tried first, and the general part reference syntax only when that finds
// nothing. Input that neither understands gives an empty list, and a reference without a colour
// matches the part in any colour.
QStringList RebrickableCatalog::minifigNumbersContainingPart(const QString& value) const {
  std::optional<PartReference> reference = resolveElementID(value);
  if (!reference) reference = FilterQueryEngine::parsePartRef(value);
  if (!reference) return {};
  const QString& partNum = reference->partNum;
  std::optional<int> colorID;
  if (reference->colorID) colorID = static_cast<int>(*reference->colorID);
  QString sql = QStringLiteral(
      "SELECT DISTINCT i.set_num FROM inventories i JOIN inventory_parts ip ON i.id = ip.inventory_id "
      "WHERE ip.part_num = ?");
  if (colorID) sql += QStringLiteral(" AND ip.color_id = ?");
  sql += QStringLiteral(" AND i.set_num LIKE 'fig-%'");
  return queryRows<QString>(sql, partValues(partNum, colorID), [](const CatalogStatement& row) { return row.text(0); });
}

}  // namespace pellworth
