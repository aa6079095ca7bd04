#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

namespace pellworth {
namespace {

const QString kColorColumns = QStringLiteral("SELECT id, name, rgb, is_trans FROM colors");

bool isNumericQuery(const QString& query) {
  if (query.isEmpty()) return false;
  for (uint scalar : query.toUcs4()) {
    const QChar::Category category = QChar::category(scalar);
    if (category != QChar::Number_DecimalDigit && category != QChar::Number_Letter && category != QChar::Number_Other)
      return false;
  }
  return true;
}

// The browser's rows are the distinct (part, colour, image) triples of the
// inventory lines. The derived table holds exactly those triples with the part
// and colour names beside them, indexed in the browser's order, so the first
// rows come without sorting every inventory line.
QString browseSQL(bool fast, const QStringList& conditions) {
  QString sql = QStringLiteral(
                    "SELECT DISTINCT p.part_num, p.name, p.part_cat_id, pc.name,\n"
                    "       c.id, c.name, c.rgb, c.is_trans, ip.img_url\n"
                    "FROM %1 ip\n"
                    "JOIN parts p ON ip.part_num = p.part_num\n"
                    "JOIN part_categories pc ON p.part_cat_id = pc.id\n"
                    "JOIN colors c ON ip.color_id = c.id")
                    .arg(fast ? QStringLiteral("catalog_part_colors") : QStringLiteral("inventory_parts"));
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  sql += fast ? QStringLiteral(
                    " ORDER BY ip.part_name ASC, ip.color_name ASC, ip.part_num ASC, ip.color_id ASC, "
                    "ip.img_url ASC LIMIT ?")
              : QStringLiteral(" ORDER BY p.name ASC, c.name ASC LIMIT ?");
  return sql;
}

}  // namespace

QList<RebrickableCatalog::CatalogBrowsePartResult> RebrickableCatalog::browseParts(const QString& query,
                                                                                   std::optional<int> categoryID,
                                                                                   const QList<int>& colorIDs,
                                                                                   int limit) const {
  const QString trimmed = query.trimmed();
  if (isElementNumber(trimmed)) {
    if (const std::optional<ElementLookup> element = elementLookup(trimmed)) {
      if (!colorIDs.isEmpty() && !colorIDs.contains(element->colorID)) return {};
      const std::optional<CatalogBrowsePartResult> found = partInColor(element->partNum, element->colorID);
      if (found && (!categoryID || found->partCatID == *categoryID)) return {*found};
      return {};
    }
  }

  const bool numeric = isNumericQuery(trimmed);
  std::optional<QString> match;
  if (!trimmed.isEmpty() && hasPartsFTS_) match = ftsMatchText(trimmed, numeric);

  QStringList conditions;
  QVariantList values;
  if (!colorIDs.isEmpty()) {
    // On the derived rows "+" leaves the colour out of the index choice: they
    // are read in name order and the colours tested, so the first page comes
    // without sorting every row of a common colour.
    const QString column = usesFastPaths() ? QStringLiteral("+ip.color_id") : QStringLiteral("ip.color_id");
    conditions.append(column + QStringLiteral(" IN (") + placeholders(colorIDs.size()) + QLatin1Char(')'));
    values += variantList(colorIDs);
  }
  if (categoryID) {
    conditions.append(QStringLiteral("p.part_cat_id = ?"));
    values.append(*categoryID);
  }
  if (match) {
    conditions.append(QStringLiteral("p.rowid IN (SELECT rowid FROM parts_fts WHERE parts_fts MATCH ?)"));
    values.append(*match);
  } else {
    for (const QString& word : whitespaceWords(trimmed)) {
      const QString pattern = QLatin1Char('%') + word + QLatin1Char('%');
      if (numeric) {
        conditions.append(QStringLiteral("p.part_num LIKE ?"));
        values << pattern;
      } else {
        conditions.append(QStringLiteral("(p.name LIKE ? OR p.part_num LIKE ?)"));
        values << pattern << pattern;
      }
    }
  }
  values.append(limit);
  return queryBrowseParts(browseSQL(usesFastPaths(), conditions), values);
}

std::optional<RebrickableCatalog::ElementLookup> RebrickableCatalog::elementLookup(const QString& elementID) const {
  return queryFirst<ElementLookup>(QStringLiteral("SELECT part_num, color_id FROM elements WHERE element_id = ?"),
                                   {elementID}, [](const CatalogStatement& row) {
                                     return ElementLookup{row.text(0), row.integer(1)};
                                   });
}

std::optional<RebrickableCatalog::CatalogBrowsePartResult> RebrickableCatalog::partInColor(const QString& partNum,
                                                                                           int colorID) const {
  const QString inInventory = QStringLiteral(
      "SELECT p.part_num, p.name, p.part_cat_id, pc.name,\n"
      "       c.id, c.name, c.rgb, c.is_trans, ip.img_url\n"
      "FROM inventory_parts ip\n"
      "JOIN parts p ON ip.part_num = p.part_num\n"
      "JOIN part_categories pc ON p.part_cat_id = pc.id\n"
      "JOIN colors c ON ip.color_id = c.id\n"
      "WHERE p.part_num = ? AND c.id = ?\n"
      "LIMIT 1");
  if (auto found = queryFirst<CatalogBrowsePartResult>(inInventory, {partNum, colorID}, readBrowsePart)) return found;

  const QString anyColor = QStringLiteral(
      "SELECT p.part_num, p.name, p.part_cat_id, COALESCE(pc.name, ''),\n"
      "       c.id, c.name, c.rgb, c.is_trans, NULL\n"
      "FROM parts p\n"
      "LEFT JOIN part_categories pc ON p.part_cat_id = pc.id\n"
      "JOIN colors c ON c.id = ?\n"
      "WHERE p.part_num = ?\n"
      "LIMIT 1");
  return queryFirst<CatalogBrowsePartResult>(anyColor, {colorID, partNum}, readBrowsePart);
}

std::optional<RebrickableCatalog::CatalogPartResult> RebrickableCatalog::part(const QString& partNum) const {
  return queryFirst<CatalogPartResult>(
      QStringLiteral("SELECT part_num, name, part_cat_id FROM parts WHERE part_num = ?"), {partNum},
      [](const CatalogStatement& row) {
        return CatalogPartResult{row.text(0), row.text(1), row.integer(2)};
      });
}

QList<RebrickableCatalog::CatalogPartResult> RebrickableCatalog::partsByNumbers(const QStringList& numbers) const {
  QStringList distinct = numbers;
  distinct.removeDuplicates();
  QList<CatalogPartResult> parts;
  for (qsizetype start = 0; start < distinct.size(); start += kNumbersPerStatement) {
    const QStringList chunk = distinct.mid(start, kNumbersPerStatement);
    parts += queryRows<CatalogPartResult>(
        QStringLiteral("SELECT part_num, name, part_cat_id FROM parts WHERE part_num IN (") +
            placeholders(chunk.size()) + QLatin1Char(')'),
        variantList(chunk), [](const CatalogStatement& row) {
          return CatalogPartResult{row.text(0), row.text(1), row.integer(2)};
        });
  }
  return parts;
}

QList<RebrickableCatalog::CatalogInventoryPartResult> RebrickableCatalog::inventoryParts(const QString& setNum) const {
  const QString sql = QStringLiteral(
      "SELECT ip.part_num, ip.color_id, ip.quantity, ip.is_spare, ip.img_url\n"
      "FROM inventory_parts ip\n"
      "JOIN inventories i ON ip.inventory_id = i.id\n"
      "WHERE i.set_num = ?\n"
      "AND i.version = (SELECT MAX(i2.version) FROM inventories i2 WHERE i2.set_num = ?)\n"
      "ORDER BY ip.part_num");
  return queryRows<CatalogInventoryPartResult>(sql, {setNum, setNum}, [](const CatalogStatement& row) {
    return CatalogInventoryPartResult{row.text(0), row.integer(1), row.integer(2), row.boolean(3),
                                      partImageURL(row.optionalText(4))};
  });
}

QList<RebrickableCatalog::CatalogPartCategoryResult> RebrickableCatalog::partCategories() const {
  return queryRows<CatalogPartCategoryResult>(QStringLiteral("SELECT id, name FROM part_categories ORDER BY name"), {},
                                              [](const CatalogStatement& row) {
                                                return CatalogPartCategoryResult{row.integer(0), row.text(1)};
                                              });
}

std::optional<QString> RebrickableCatalog::partCategoryName(int categoryID) const {
  return queryFirst<QString>(QStringLiteral("SELECT name FROM part_categories WHERE id = ?"), {categoryID},
                             [](const CatalogStatement& row) { return row.text(0); });
}

QList<RebrickableCatalog::CatalogColorResult> RebrickableCatalog::allColors() const {
  return queryRows<CatalogColorResult>(kColorColumns + QStringLiteral(" ORDER BY name"), {}, readColorRow);
}

std::optional<RebrickableCatalog::CatalogColorResult> RebrickableCatalog::color(int colorID) const {
  return queryFirst<CatalogColorResult>(kColorColumns + QStringLiteral(" WHERE id = ?"), {colorID}, readColorRow);
}

QList<RebrickableCatalog::CatalogColorResult> RebrickableCatalog::colorsForPart(const QString& partNum) const {
  const QString sql = QStringLiteral(
      "SELECT DISTINCT c.id, c.name, c.rgb, c.is_trans\n"
      "FROM inventory_parts ip\n"
      "JOIN colors c ON ip.color_id = c.id\n"
      "WHERE ip.part_num = ?\n"
      "ORDER BY c.name");
  return queryRows<CatalogColorResult>(sql, {partNum}, readColorRow);
}

}  // namespace pellworth
