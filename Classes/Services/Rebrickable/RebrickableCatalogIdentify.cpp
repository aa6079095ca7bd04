#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

#include "SmartCollections/FilterQueryEngine.h"
#include "Identify/PartDimensionParser.h"

#include <limits>

namespace pellworth {
namespace {

constexpr double kColorShare = 0.15;
constexpr int kStickerCategory = 58;
constexpr int kAnimalCategory = 28;
const QString kNoSets = QStringLiteral("SELECT 0 WHERE 1=0");

// The quantity clause of a contains filter, with "QTY_COL" still to be replaced.
std::optional<std::pair<QString, QVariantList>> quantityClause(const RebrickableCatalog::IdentifyPartFilter& filter) {
  if (!filter.maxQuantity) {
    if (filter.minQuantity < 2) return std::nullopt;
    return std::pair{QStringLiteral("HAVING SUM(QTY_COL) >= ?"), QVariantList{filter.minQuantity}};
  }
  const int minimum = filter.minQuantity < 2 ? 1 : filter.minQuantity;
  return std::pair{QStringLiteral("HAVING SUM(QTY_COL) BETWEEN ? AND ?"), QVariantList{minimum, *filter.maxQuantity}};
}

void appendStickerOrAnimal(QStringList& subSelects, QVariantList& values, std::optional<bool> required, int category) {
  if (!required) return;
  if (*required) {
    subSelects.append(QStringLiteral(
        "SELECT DISTINCT i.set_num\nFROM inventory_parts ip\nJOIN inventories i ON ip.inventory_id = i.id\n"
        "JOIN parts p ON p.part_num = ip.part_num\nWHERE p.part_cat_id = ?"));
  } else {
    subSelects.append(QStringLiteral(
        "SELECT i.set_num FROM inventories i\nWHERE i.set_num NOT IN (\n    SELECT i2.set_num\n"
        "    FROM inventory_parts ip\n    JOIN inventories i2 ON ip.inventory_id = i2.id\n"
        "    JOIN parts p ON p.part_num = ip.part_num\n    WHERE p.part_cat_id = ?\n)"));
  }
  values.append(category);
}

}  // namespace

QList<int> RebrickableCatalog::colorIDs(ColorGroup group) const {
  std::lock_guard lock(colorCacheMutex_);
  const auto cached = colorCache_.constFind(group);
  if (cached != colorCache_.constEnd()) return *cached;

  QHash<ColorGroup, QList<int>> groups;
  for (const CatalogColorResult& color : allColors()) {
    for (ColorGroup candidate : allCases<ColorGroup>()) {
      if (contains(candidate, color.rgb, color.isTransparent)) groups[candidate].append(color.id);
    }
  }
  colorCache_ = groups;
  return groups.value(group);
}

QList<int> RebrickableCatalog::colorIDsForGroups(const QList<ColorGroup>& groups) const {
  QList<int> ids;
  for (ColorGroup group : groups) ids += colorIDs(group);
  return ids;
}

// The build stores each group's colours beside its per-set quantities; they are
// read only when they are the very colours this catalog's rules give the group.
bool RebrickableCatalog::colorGroupTableMatches(ColorGroup group, const QList<int>& ids) const {
  {
    std::lock_guard lock(colorCacheMutex_);
    const auto known = colorGroupTableMatch_.constFind(group);
    if (known != colorGroupTableMatch_.constEnd()) return *known;
  }
  const QList<int> stored =
      queryRows<int>(QStringLiteral("SELECT color_id FROM catalog_color_groups WHERE color_group = ?"),
                     {rawValue(group)}, [](const CatalogStatement& row) { return row.integer(0); });
  const bool matches = QSet<int>(stored.begin(), stored.end()) == QSet<int>(ids.begin(), ids.end());
  std::lock_guard lock(colorCacheMutex_);
  colorGroupTableMatch_.insert(group, matches);
  return matches;
}

QString RebrickableCatalog::colorGroupSubSelect(ColorGroup group, const QList<int>& ids, QVariantList& values) const {
  if (usesFastPaths() && colorGroupTableMatches(group, ids)) {
    values << rawValue(group) << kColorShare;
    return QStringLiteral(
        "SELECT g.set_num\nFROM inventory_color_group_quantities g\n"
        "JOIN inventory_quantities t ON t.set_num = g.set_num\n"
        "WHERE g.color_group = ?\nAND g.quantity * 1.0 / NULLIF(t.quantity, 0) >= ?");
  }
  values += variantList(ids);
  values.append(kColorShare);
  return QStringLiteral(
             "SELECT i.set_num\nFROM inventory_parts ip\nJOIN inventories i ON ip.inventory_id = i.id\n"
             "WHERE ip.is_spare = 0\nGROUP BY i.set_num\nHAVING SUM(CASE WHEN ip.color_id IN (") +
         placeholders(ids.size()) +
         QStringLiteral(") THEN ip.quantity ELSE 0 END) * 1.0\n       / NULLIF(SUM(ip.quantity), 0) >= ?");
}

RebrickableCatalog::SQLWithValues RebrickableCatalog::identifySetSQL(const IdentifyCriteria& criteria,
                                                                    const QString& prefix, const QString& suffix,
                                                                    bool appendLimit, int limit) const {
  const SQLWithValues nothing{kNoSets, {}};
  QStringList subSelects;
  QVariantList values;

  for (ColorGroup group : criteria.colorGroups) {
    const QList<int> ids = colorIDs(group);
    if (ids.isEmpty()) return nothing;
    subSelects.append(colorGroupSubSelect(group, ids, values));
  }

  for (const IdentifyPartFilter& filter : criteria.partFilters) {
    const auto quantity = quantityClause(filter);
    const QString select = quantity ? QStringLiteral("SELECT ") : QStringLiteral("SELECT DISTINCT ");
    const bool searchTerm = filter.kind.kind == IdentifyPartFilter::KindCase::searchTerm ||
                            filter.kind.kind == IdentifyPartFilter::KindCase::minifigSearchTerm;
    const QVariant match = searchTerm ? QVariant(FilterQueryEngine::likeContainsPattern(filter.kind.text)) : QVariant(filter.kind.text);

    if (filter.kind.isMinifig()) {
      const bool byName = filter.kind.kind == IdentifyPartFilter::KindCase::minifigSearchTerm;
      QString sql = select + QStringLiteral("i.set_num\nFROM inventory_minifigs im\nJOIN inventories i ON im.inventory_id = i.id\n") +
                    (byName ? QStringLiteral("JOIN minifigs m ON m.fig_num = im.fig_num") : QString()) +
                    QStringLiteral("\nWHERE ") +
                    (byName ? QStringLiteral("m.name LIKE ? ESCAPE '\\'") : QStringLiteral("im.fig_num = ?"));
      values.append(match);
      if (quantity) {
        sql += QStringLiteral("\nGROUP BY i.set_num\n") + QString(quantity->first).replace(QStringLiteral("QTY_COL"), QStringLiteral("im.quantity"));
        values += quantity->second;
      }
      subSelects.append(sql);
      continue;
    }

    QList<int> ids;
    for (ColorGroup group : filter.colorGroups) ids += colorIDs(group);
    if (!filter.colorGroups.isEmpty() && ids.isEmpty()) return nothing;
    const QString colorList = QStringLiteral(" AND %1.color_id IN (") + placeholders(ids.size()) + QLatin1Char(')');
    const bool byName = filter.kind.kind == IdentifyPartFilter::KindCase::searchTerm;

    QString sql;
    QString quantityColumn;
    if (byName && usesFastPaths()) {
      // Quantities summed per part, colour and set at build time; the part names
      // are matched first, then only their rows are read.
      sql = select + QStringLiteral("q.set_num\nFROM inventory_part_quantities q\n"
                                    "WHERE q.part_num IN (SELECT part_num FROM parts WHERE name LIKE ? ESCAPE '\\')");
      if (!ids.isEmpty()) sql += colorList.arg(QStringLiteral("q"));
      if (quantity) sql += QStringLiteral("\nGROUP BY q.set_num\n");
      quantityColumn = QStringLiteral("q.quantity");
    } else {
      sql = select + QStringLiteral("i.set_num\nFROM inventory_parts ip\nJOIN inventories i ON ip.inventory_id = i.id\n") +
            (byName ? QStringLiteral("JOIN parts p ON p.part_num = ip.part_num") : QString()) +
            QStringLiteral("\nWHERE ") +
            (byName ? QStringLiteral("p.name LIKE ? ESCAPE '\\'") : QStringLiteral("ip.part_num = ?"));
      if (!ids.isEmpty()) sql += colorList.arg(QStringLiteral("ip"));
      if (quantity) sql += QStringLiteral("\nGROUP BY i.set_num\n");
      quantityColumn = QStringLiteral("ip.quantity");
    }
    values.append(match);
    values += variantList(ids);
    if (quantity) {
      sql += QString(quantity->first).replace(QStringLiteral("QTY_COL"), quantityColumn);
      values += quantity->second;
    }
    subSelects.append(sql);
  }

  QStringList bounds;
  auto addBound = [&](const std::optional<int>& value, const QString& condition) {
    if (!value) return;
    bounds.append(condition);
    values.append(*value);
  };
  addBound(criteria.minPieces, QStringLiteral("num_parts >= ?"));
  if (criteria.maxPieces != std::numeric_limits<int>::max()) addBound(criteria.maxPieces, QStringLiteral("num_parts <= ?"));
  addBound(criteria.minYear, QStringLiteral("year >= ?"));
  addBound(criteria.maxYear, QStringLiteral("year <= ?"));
  if (!bounds.isEmpty()) subSelects.append(QStringLiteral("SELECT set_num FROM sets WHERE ") + bounds.join(QStringLiteral(" AND ")));

  if (criteria.minMinifigCount) {
    if (*criteria.minMinifigCount < 1) {
      subSelects.append(QStringLiteral(
          "SELECT i.set_num FROM inventories i\nWHERE i.set_num NOT IN (\n"
          "    SELECT i2.set_num FROM inventory_minifigs im\n    JOIN inventories i2 ON im.inventory_id = i2.id\n)"));
    } else {
      subSelects.append(QStringLiteral(
          "SELECT i.set_num\nFROM inventory_minifigs im\nJOIN inventories i ON im.inventory_id = i.id\n"
          "GROUP BY i.set_num\nHAVING SUM(im.quantity) >= ?"));
      values.append(*criteria.minMinifigCount);
    }
  }
  appendStickerOrAnimal(subSelects, values, criteria.requireStickers, kStickerCategory);
  appendStickerOrAnimal(subSelects, values, criteria.requireAnimals, kAnimalCategory);

  if (subSelects.isEmpty()) return nothing;
  subSelects.append(QStringLiteral("SELECT set_num FROM sets"));
  SQLWithValues query{prefix + subSelects.join(QStringLiteral("\nINTERSECT\n")) + QLatin1Char('\n') + suffix, values};
  if (appendLimit) query.values.append(limit);
  return query;
}

QList<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::identifySets(const IdentifyCriteria& criteria,
                                                                            int limit) const {
  const SQLWithValues query = identifySetSQL(
      criteria, QStringLiteral("SELECT s.set_num, s.name, s.year, s.theme_id, s.num_parts, s.img_url FROM ("),
      QStringLiteral(") AS matched\nJOIN sets s ON s.set_num = matched.set_num\nORDER BY s.year DESC, s.name ASC\nLIMIT ?"),
      true, limit);
  return querySets(query.sql, query.values);
}

QStringList RebrickableCatalog::setNumbersContainingPart(FilterFieldID field, const QString& identifier,
                                                       const QStringList& colorGroupRawValues) const {
  std::optional<IdentifyPartFilter::KindCase> kind;
  switch (field) {
    case FilterFieldID::containsPart: kind = IdentifyPartFilter::KindCase::specific; break;
    case FilterFieldID::containsPartName: kind = IdentifyPartFilter::KindCase::searchTerm; break;
    case FilterFieldID::containsMinifig: kind = IdentifyPartFilter::KindCase::specificMinifig; break;
    case FilterFieldID::containsMinifigName: kind = IdentifyPartFilter::KindCase::minifigSearchTerm; break;
    default: return {};
  }
  QSet<ColorGroup> groups;
  for (const QString& raw : colorGroupRawValues) {
    if (const std::optional<ColorGroup> group = fromRawValue<ColorGroup>(raw)) groups.insert(*group);
  }
  IdentifyCriteria criteria;
  criteria.partFilters = {IdentifyPartFilter({*kind, identifier}, QString(), groups)};
  QStringList numbers;
  for (const CatalogSetResult& set : identifySets(criteria, 100000)) numbers.append(set.setNum);
  return numbers;
}

int RebrickableCatalog::identifySetCount(const IdentifyCriteria& criteria) const {
  const SQLWithValues query =
      identifySetSQL(criteria, QStringLiteral("SELECT COUNT(*) FROM ("), QStringLiteral(")"), false, 0);
  return queryInt(query.sql, query.values);
}

QVariantList RebrickableCatalog::anyBindValues(const QList<IdentifyPieceBindParam>& params) {
  QVariantList values;
  for (const IdentifyPieceBindParam& param : params) {
    std::visit([&values](const auto& value) { values.append(value); }, param);
  }
  return values;
}

namespace {

IdentifyPieceSources pieceSources(bool fast) {
  if (!fast) return {};
  return {QStringLiteral("catalog_part_colors"), true};
}

}  // namespace

QList<IdentifyPieceResult> RebrickableCatalog::identifyPieces(const IdentifyPieceCriteria& criteria, int limit) const {
  const int fetchLimit = criteria.dimensionAxes.isEmpty()
                             ? limit
                             : IdentifyPieceQueryBuilder::widenedLimitForDimensionFilter(limit);
  const QList<int> ids = colorIDsForGroups(criteria.colorGroups);
  const std::optional<IdentifyPieceQuery> query =
      IdentifyPieceQueryBuilder::fetchQuery(criteria, ids, fetchLimit, pieceSources(usesFastPaths()));
  if (!query) return {};
  const QList<IdentifyPieceResult> rows =
      queryRows<IdentifyPieceResult>(query->sql, anyBindValues(query->params), [](const CatalogStatement& row) {
        const QString name = row.text(1);
        return IdentifyPieceResult{row.text(0), name, row.integer(2), row.text(3),
                                   partImageURL(row.optionalText(4)), PartDimensionParser::parse(name)};
      });
  return IdentifyPieceDimensionFilter::apply(rows, criteria.dimensionAxes, criteria.dimensionExactAxisCount, limit);
}

int RebrickableCatalog::identifyPieceCount(const IdentifyPieceCriteria& criteria) const {
  const std::optional<IdentifyPieceQuery> query = IdentifyPieceQueryBuilder::countQuery(
      criteria, colorIDsForGroups(criteria.colorGroups), pieceSources(usesFastPaths()));
  if (!query) return 0;
  return queryInt(query->sql, anyBindValues(query->params));
}

}  // namespace pellworth
