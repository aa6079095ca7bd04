#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

#include "Identify/PartDimensionParser.h"
#include "SmartCollections/FilterQueryEngine.h"

#include <algorithm>
#include <limits>

namespace pellworth {
namespace {

constexpr int kStickerCategory = 58;
constexpr int kAnimalCategory = 28;
const QString kNoSets = QStringLiteral("SELECT 0 WHERE 1=0");
const QString kNamedParts = QStringLiteral("SELECT part_num FROM parts WHERE name LIKE ? ESCAPE '\\'");

using PartFilter = RebrickableCatalog::IdentifyPartFilter;

// The quantity clause of a contains filter, with "QTY_COL" still to be replaced.
std::optional<std::pair<QString, QVariantList>> quantityClause(const PartFilter& filter) {
  if (!filter.maxQuantity) {
    if (filter.minQuantity < 2) return std::nullopt;
    return std::pair{QStringLiteral("HAVING SUM(QTY_COL) >= ?"), QVariantList{filter.minQuantity}};
  }
  const int minimum = filter.minQuantity < 2 ? 1 : filter.minQuantity;
  return std::pair{QStringLiteral("HAVING SUM(QTY_COL) BETWEEN ? AND ?"), QVariantList{minimum, *filter.maxQuantity}};
}

QString withQuantityColumn(const QString& clause, const QString& column) {
  return QString(clause).replace(QStringLiteral("QTY_COL"), column);
}

bool isSearchTerm(const PartFilter& filter) {
  return filter.kind.kind == PartFilter::KindCase::searchTerm ||
         filter.kind.kind == PartFilter::KindCase::minifigSearchTerm;
}

QVariant matchValue(const PartFilter& filter) {
  return isSearchTerm(filter) ? QVariant(FilterQueryEngine::likeContainsPattern(filter.kind.text))
                              : QVariant(filter.kind.text);
}

// The sets holding any non-spare piece of the colours. The colours rank the sets
// rather than cut them: a collector's idea of a set's main colours rarely makes up
// a fixed share of its pieces.
QString colorGroupSubSelect(const QList<int>& ids, QVariantList& values) {
  values += variantList(ids);
  return QStringLiteral(
             "SELECT DISTINCT i.set_num\nFROM inventory_parts ip\nJOIN inventories i ON ip.inventory_id = i.id\n"
             "WHERE ip.is_spare = 0 AND ip.quantity > 0 AND ip.color_id IN (") +
         placeholders(ids.size()) + QLatin1Char(')');
}

// The share of the set's non-spare pieces that have one of the colours, for the set "s".
QString colorShareOfSet(const QList<int>& ids, QVariantList& values) {
  values += variantList(ids);
  return QStringLiteral("(SELECT SUM(CASE WHEN ip.color_id IN (") + placeholders(ids.size()) +
         QStringLiteral(
             ") THEN ip.quantity ELSE 0 END) * 1.0 / NULLIF(SUM(ip.quantity), 0)\n"
             " FROM inventories i JOIN inventory_parts ip ON ip.inventory_id = i.id\n"
             " WHERE i.set_num = s.set_num AND ip.is_spare = 0)");
}

// The colours of all the chosen groups, each once; none when a chosen group has no colour
// in the catalog (nothing can match it).
std::optional<QList<int>> identifyColorIDs(const RebrickableCatalog& catalog,
                                           const RebrickableCatalog::IdentifyCriteria& criteria) {
  QList<int> distinct;
  for (ColorGroup group : criteria.colorGroups) {
    const QList<int> ids = catalog.colorIDs(group);
    if (ids.isEmpty()) return std::nullopt;
    for (int id : ids) {
      if (!distinct.contains(id)) distinct.append(id);
    }
  }
  return distinct;
}

QVariantList groupNames(const QList<ColorGroup>& groups) {
  QVariantList names;
  for (ColorGroup group : groups) names.append(rawValue(group));
  return names;
}

QString minifigSubSelect(const PartFilter& filter, QVariantList& values) {
  const auto quantity = quantityClause(filter);
  const bool byName = filter.kind.kind == PartFilter::KindCase::minifigSearchTerm;
  QString sql =
      (quantity ? QStringLiteral("SELECT ") : QStringLiteral("SELECT DISTINCT ")) +
      QStringLiteral("i.set_num\nFROM inventory_minifigs im\nJOIN inventories i ON im.inventory_id = i.id\n") +
      (byName ? QStringLiteral("JOIN minifigs m ON m.fig_num = im.fig_num") : QString()) + QStringLiteral("\nWHERE ") +
      (byName ? QStringLiteral("m.name LIKE ? ESCAPE '\\'") : QStringLiteral("im.fig_num = ?"));
  values.append(matchValue(filter));
  if (quantity) {
    sql +=
        QStringLiteral("\nGROUP BY i.set_num\n") + withQuantityColumn(quantity->first, QStringLiteral("im.quantity"));
    values += quantity->second;
  }
  return sql;
}

QString colorList(const QString& column, const QList<int>& ids, QVariantList& values) {
  if (ids.isEmpty()) return {};
  values += variantList(ids);
  return QStringLiteral(" AND %1 IN (").arg(column) + placeholders(ids.size()) + QLatin1Char(')');
}

QString partSubSelect(const PartFilter& filter, const QList<int>& ids, QVariantList& values) {
  const auto quantity = quantityClause(filter);
  const bool byName = filter.kind.kind == PartFilter::KindCase::searchTerm;
  values.append(matchValue(filter));
  QString sql = (quantity ? QStringLiteral("SELECT ") : QStringLiteral("SELECT DISTINCT ")) +
                QStringLiteral("i.set_num\nFROM inventory_parts ip\nJOIN inventories i ON ip.inventory_id = i.id\n") +
                (byName ? QStringLiteral("JOIN parts p ON p.part_num = ip.part_num") : QString()) +
                QStringLiteral("\nWHERE ") +
                (byName ? QStringLiteral("p.name LIKE ? ESCAPE '\\'") : QStringLiteral("ip.part_num = ?")) +
                colorList(QStringLiteral("ip.color_id"), ids, values);
  if (quantity) {
    sql +=
        QStringLiteral("\nGROUP BY i.set_num\n") + withQuantityColumn(quantity->first, QStringLiteral("ip.quantity"));
    values += quantity->second;
  }
  return sql;
}

QString minifigCountSubSelect(int minimum, QVariantList& values) {
  if (minimum < 1) {
    return QStringLiteral(
        "SELECT i.set_num FROM inventories i\nWHERE i.set_num NOT IN (\n"
        "    SELECT i2.set_num FROM inventory_minifigs im\n    JOIN inventories i2 ON im.inventory_id = i2.id\n)");
  }
  values.append(minimum);
  return QStringLiteral(
      "SELECT i.set_num\nFROM inventory_minifigs im\nJOIN inventories i ON im.inventory_id = i.id\n"
      "GROUP BY i.set_num\nHAVING SUM(im.quantity) >= ?");
}

// A memory a little off still finds the set: the figure ranges are none, one to four, and five or
// more, and a set one range off the chosen one is listed below those that fit. "None" reaches to
// four figures, "one or more" to none (every set with an inventory), "five or more" to one.
constexpr int kFewFigures = 4;

QString nearMinifigCountSubSelect(int minimum, QVariantList& values) {
  if (minimum < 1) {
    values.append(kFewFigures);
    return QStringLiteral(
        "SELECT i.set_num FROM inventories i\nWHERE i.set_num NOT IN (\n"
        "    SELECT i2.set_num FROM inventory_minifigs im\n    JOIN inventories i2 ON im.inventory_id = i2.id\n"
        "    GROUP BY i2.set_num HAVING SUM(im.quantity) > ?\n)");
  }
  if (minimum <= 1) return QStringLiteral("SELECT i.set_num FROM inventories i");
  return minifigCountSubSelect(minimum > kFewFigures ? 1 : minimum - 1, values);
}

// How far outside a range a remembered value may lie: two years either side, a quarter of the
// piece range's width (of its least count where it is open).
constexpr int kYearsOff = 2;
int piecesOff(const RebrickableCatalog::IdentifyCriteria& criteria) {
  const int least = criteria.minPieces.value_or(0);
  if (!criteria.maxPieces || *criteria.maxPieces == std::numeric_limits<int>::max()) return least / 4;
  return (*criteria.maxPieces - least + 1 + 3) / 4;
}

QString categorySubSelect(bool required, int category, QVariantList& values) {
  values.append(category);
  if (required) {
    return QStringLiteral(
        "SELECT DISTINCT i.set_num\nFROM inventory_parts ip\nJOIN inventories i ON ip.inventory_id = i.id\n"
        "JOIN parts p ON p.part_num = ip.part_num\nWHERE p.part_cat_id = ?");
  }
  return QStringLiteral(
      "SELECT i.set_num FROM inventories i\nWHERE i.set_num NOT IN (\n    SELECT i2.set_num\n"
      "    FROM inventory_parts ip\n    JOIN inventories i2 ON ip.inventory_id = i2.id\n"
      "    JOIN parts p ON p.part_num = ip.part_num\n    WHERE p.part_cat_id = ?\n)");
}

// The piece-count and year bounds, each as a condition on the sets table: those given, or with
// `near` those widened by what a memory may be off.
QStringList boundConditions(const RebrickableCatalog::IdentifyCriteria& criteria, const QString& table,
                            QVariantList& values, bool near = true) {
  QStringList bounds;
  auto add = [&](const std::optional<int>& value, const char* condition, qint64 off) {
    if (!value) return;
    bounds.append(table + QLatin1String(condition));
    values.append(qint64(*value) + (near ? off : 0));
  };
  const int pieces = piecesOff(criteria);
  add(criteria.minPieces, "num_parts >= ?", -pieces);
  if (criteria.maxPieces != std::numeric_limits<int>::max()) add(criteria.maxPieces, "num_parts <= ?", pieces);
  add(criteria.minYear, "year >= ?", -kYearsOff);
  add(criteria.maxYear, "year <= ?", kYearsOff);
  return bounds;
}

// 0 for a set that fits every range given, else the number of ranges it lies outside.
std::optional<QString> rangesMissed(const RebrickableCatalog::IdentifyCriteria& criteria, QVariantList& values) {
  QStringList misses;
  for (const QString& bound : boundConditions(criteria, QStringLiteral("s."), values, false))
    misses.append(QStringLiteral("(NOT (%1))").arg(bound));
  if (criteria.minMinifigCount) {
    misses.append(QStringLiteral("(s.set_num NOT IN (") + minifigCountSubSelect(*criteria.minMinifigCount, values) +
                  QStringLiteral("))"));
  }
  if (misses.isEmpty()) return std::nullopt;
  return misses.join(QStringLiteral(" + "));
}

// Adds the grouping and quantity clause of a filter to a sub-select of
// "inventory_part_quantities q" rows.
QString withSetQuantity(const PartFilter& filter, const QString& subSelect, QVariantList& values) {
  const auto quantity = quantityClause(filter);
  if (!quantity) return subSelect;
  values += quantity->second;
  return subSelect + QStringLiteral(" GROUP BY q.set_num ") +
         withQuantityColumn(quantity->first, QStringLiteral("q.quantity"));
}

// The conditions of the sets-driven statement, with their values in text order.
struct SetConditions {
  QStringList conditions;
  QVariantList values;

  void add(const QString& condition, const QVariantList& conditionValues) {
    conditions.append(condition);
    values += conditionValues;
  }
  void addMember(const QString& subSelect, const QVariantList& subSelectValues) {
    add(QStringLiteral("s.set_num IN (") + subSelect + QLatin1Char(')'), subSelectValues);
  }
  bool isEmpty() const { return conditions.isEmpty(); }
  QString where() const { return conditions.join(QStringLiteral("\nAND ")); }
};

// How far a set's value in `column` lies from the middle of the range given, over its half
// width: 0 to 1 inside it, 1 for an unknown value. None for a range open at one end, inside
// which every value fits alike.
std::optional<QString> distanceFromMiddle(const QString& column, std::optional<int> minimum, std::optional<int> maximum,
                                          QVariantList& values) {
  if (!minimum || !maximum || *maximum == std::numeric_limits<int>::max()) return std::nullopt;
  values << (double(*minimum) + double(*maximum)) / 2 << std::max(1.0, (double(*maximum) - double(*minimum)) / 2);
  return QStringLiteral("COALESCE(abs(%1 - ?) / ?, 1)").arg(column);
}

}  // namespace

QList<int> RebrickableCatalog::colorIDs(ColorGroup group) const {
  {
    std::lock_guard lock(colorCacheMutex_);
    const auto cached = colorCache_.constFind(group);
    if (cached != colorCache_.constEnd()) return *cached;
  }
  // The colours are read outside the lock: threads that find no groups each read them, alike.
  QHash<ColorGroup, QList<int>> groups;
  for (const CatalogColorResult& color : allColors()) {
    for (ColorGroup candidate : allCases<ColorGroup>()) {
      if (contains(candidate, color.rgb, color.isTransparent)) groups[candidate].append(color.id);
    }
  }
  const QList<int> ids = groups.value(group);
  std::lock_guard lock(colorCacheMutex_);
  colorCache_.swap(groups);
  return ids;
}

QList<int> RebrickableCatalog::colorIDsForGroups(const QList<ColorGroup>& groups) const {
  QList<int> ids;
  for (ColorGroup group : groups) ids += colorIDs(group);
  return ids;
}

// The build stores each group's colours beside the sets it makes up a share of;
// those sets are read only when they are the very colours this catalog's rules
// give the group.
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

bool RebrickableCatalog::colorGroupTablesMatch(const QList<ColorGroup>& groups) const {
  return std::all_of(groups.begin(), groups.end(),
                     [this](ColorGroup group) { return colorGroupTableMatches(group, colorIDs(group)); });
}

// Sets that fit every range given come before those a memory a little off would give, then those
// that fit best: the piece count nearest the middle of the chosen sizes, the year nearest the middle of the years given, the largest share of pieces in
// the chosen colours, each about 0 to 1 and added up; then the newest, then by name. A least
// number of figures is an open range: every set past it fits alike.
RebrickableCatalog::SQLWithValues RebrickableCatalog::identifySetOrder(const IdentifyCriteria& criteria) const {
  const QString byYearAndName = QStringLiteral("s.year DESC, s.name ASC");
  QStringList distances;
  QVariantList values;
  if (auto pieces = distanceFromMiddle(QStringLiteral("s.num_parts"), criteria.minPieces, criteria.maxPieces, values))
    distances.append(*pieces);
  if (auto years = distanceFromMiddle(QStringLiteral("s.year"), criteria.minYear, criteria.maxYear, values))
    distances.append(*years);
  const std::optional<QList<int>> colors = identifyColorIDs(*this, criteria);
  if (colors && !colors->isEmpty()) {
    if (usesFastPaths() && colorGroupTablesMatch(criteria.colorGroups)) {
      const QVariantList names = groupNames(criteria.colorGroups);
      distances.append(
          QStringLiteral(
              "(1 - COALESCE((SELECT SUM(c.quantity) * 1.0 / MAX(c.set_quantity) FROM catalog_color_group_sets c\n"
              " WHERE c.color_group IN (") +
          placeholders(names.size()) + QStringLiteral(") AND c.set_num = s.set_num), 0))"));
      values += names;
    } else {
      distances.append(QStringLiteral("(1 - COALESCE(") + colorShareOfSet(*colors, values) + QStringLiteral(", 0))"));
    }
  }
  QVariantList missValues;
  const std::optional<QString> missed = rangesMissed(criteria, missValues);
  const QString first = missed ? *missed + QStringLiteral(" ASC, ") : QString();
  if (distances.isEmpty()) return {first + byYearAndName, missValues};
  return {first + distances.join(QStringLiteral(" + ")) + QStringLiteral(" ASC, ") + byYearAndName,
          missValues + values};
}

RebrickableCatalog::SQLWithValues RebrickableCatalog::identifySetSQL(const IdentifyCriteria& criteria,
                                                                     const QString& prefix, const QString& suffix,
                                                                     bool appendLimit, int limit) const {
  const SQLWithValues nothing{kNoSets, {}};
  QStringList subSelects;
  QVariantList values;

  const std::optional<QList<int>> colors = identifyColorIDs(*this, criteria);
  if (!colors) return nothing;
  if (!colors->isEmpty()) subSelects.append(colorGroupSubSelect(*colors, values));
  for (const IdentifyPartFilter& filter : criteria.partFilters) {
    if (filter.kind.isMinifig()) {
      subSelects.append(minifigSubSelect(filter, values));
      continue;
    }
    const QList<int> ids = colorIDsForGroups(filter.colorGroups.values());
    if (!filter.colorGroups.isEmpty() && ids.isEmpty()) return nothing;
    subSelects.append(partSubSelect(filter, ids, values));
  }
  const QStringList bounds = boundConditions(criteria, QString(), values);
  if (!bounds.isEmpty())
    subSelects.append(QStringLiteral("SELECT set_num FROM sets WHERE ") + bounds.join(QStringLiteral(" AND ")));
  if (criteria.minMinifigCount) subSelects.append(nearMinifigCountSubSelect(*criteria.minMinifigCount, values));
  if (criteria.requireStickers)
    subSelects.append(categorySubSelect(*criteria.requireStickers, kStickerCategory, values));
  if (criteria.requireAnimals) subSelects.append(categorySubSelect(*criteria.requireAnimals, kAnimalCategory, values));

  if (subSelects.isEmpty()) return nothing;
  subSelects.append(QStringLiteral("SELECT set_num FROM sets"));
  SQLWithValues query{prefix + subSelects.join(QStringLiteral("\nINTERSECT\n")) + QLatin1Char('\n') + suffix, values};
  if (appendLimit) query.values.append(limit);
  return query;
}

// The same sets as the intersection, found from the sets table: each criterion
// is a condition on the set, the colour groups read the sets stored for them,
// and the parts are read from the per-set quantities. A part-name search over
// many parts costs more than looking at a few candidate sets' lines, so when
// the other criteria leave few sets it is checked for each of them instead.
std::optional<RebrickableCatalog::SQLWithValues> RebrickableCatalog::setsDrivenIdentifySQL(
    const IdentifyCriteria& criteria) const {
  SetConditions restrict;
  const QStringList bounds = boundConditions(criteria, QStringLiteral("s."), restrict.values);
  restrict.conditions = bounds;

  const std::optional<QList<int>> colors = identifyColorIDs(*this, criteria);
  if (!colors) return std::nullopt;
  if (!colors->isEmpty()) {
    QVariantList values;
    if (colorGroupTablesMatch(criteria.colorGroups)) {
      values = groupNames(criteria.colorGroups);
      restrict.addMember(QStringLiteral("SELECT set_num FROM catalog_color_group_sets WHERE color_group IN (") +
                             placeholders(values.size()) + QLatin1Char(')'),
                         values);
    } else {
      const QString subSelect = colorGroupSubSelect(*colors, values);
      restrict.addMember(subSelect, values);
    }
  }

  struct Search {
    const IdentifyPartFilter* filter;
    QList<int> ids;
  };
  QList<Search> searches;
  for (const IdentifyPartFilter& filter : criteria.partFilters) {
    QVariantList values;
    if (filter.kind.isMinifig()) {
      const QString subSelect = minifigSubSelect(filter, values);
      restrict.addMember(subSelect, values);
      continue;
    }
    const QList<int> ids = colorIDsForGroups(filter.colorGroups.values());
    if (!filter.colorGroups.isEmpty() && ids.isEmpty()) return std::nullopt;
    if (filter.kind.kind == IdentifyPartFilter::KindCase::searchTerm) {
      searches.append({&filter, ids});
      continue;
    }
    values.append(filter.kind.text);
    QString subSelect = QStringLiteral("SELECT q.set_num FROM inventory_part_quantities q WHERE q.part_num = ?") +
                        colorList(QStringLiteral("q.color_id"), ids, values);
    restrict.addMember(withSetQuantity(filter, subSelect, values), values);
  }
  if (criteria.minMinifigCount) {
    QVariantList values;
    const QString subSelect = nearMinifigCountSubSelect(*criteria.minMinifigCount, values);
    restrict.addMember(subSelect, values);
  }
  // Whether a set has sticker or animal parts is, like a part-name search, a question about all
  // lines of many parts: cheaper set by set once the other criteria leave few sets.
  QList<std::pair<bool, int>> categories;
  for (const auto& [required, category] :
       {std::pair{criteria.requireStickers, kStickerCategory}, std::pair{criteria.requireAnimals, kAnimalCategory}}) {
    if (required) categories.append({*required, category});
  }
  if (restrict.isEmpty() && searches.isEmpty() && categories.isEmpty()) return std::nullopt;

  const bool perCandidate = (!searches.isEmpty() || !categories.isEmpty()) && !restrict.isEmpty() &&
                            queryInt(QStringLiteral("SELECT COUNT(*) FROM sets s\nWHERE ") + restrict.where(),
                                     restrict.values) <= perCandidateSearchLimit_;
  SetConditions all = restrict;
  for (const auto& [required, category] : categories) {
    if (perCandidate) {
      // "+" keeps the category out of the index choice: the lines are found by the set.
      const QString lines = QStringLiteral(
          "EXISTS (SELECT 1 FROM inventories i JOIN inventory_parts ip ON ip.inventory_id = i.id\n"
          "JOIN parts p ON p.part_num = ip.part_num WHERE i.set_num = s.set_num AND +p.part_cat_id = ?)");
      if (required) {
        all.add(lines, {category});
      } else {
        all.add(QStringLiteral("EXISTS (SELECT 1 FROM inventories i WHERE i.set_num = s.set_num) AND NOT ") + lines,
                {category});
      }
    } else {
      QVariantList values;
      const QString subSelect = categorySubSelect(required, category, values);
      all.addMember(subSelect, values);
    }
  }
  for (const Search& search : searches) {
    QVariantList values{matchValue(*search.filter)};
    if (perCandidate) {
      // "+" keeps the part and colour out of the index choice: the lines are
      // found by the set, then tested.
      const QString lines = QStringLiteral(
                                "FROM inventories i JOIN inventory_parts ip ON ip.inventory_id = i.id\n"
                                "WHERE i.set_num = s.set_num AND +ip.part_num IN (") +
                            kNamedParts + QLatin1Char(')') +
                            colorList(QStringLiteral("+ip.color_id"), search.ids, values);
      const auto quantity = quantityClause(*search.filter);
      if (!quantity) {
        all.add(QStringLiteral("EXISTS (SELECT 1 ") + lines + QLatin1Char(')'), values);
      } else {
        values += quantity->second;
        all.add(QStringLiteral("(SELECT SUM(ip.quantity) ") + lines + QStringLiteral(") ") +
                    QString(quantity->first).remove(QStringLiteral("HAVING SUM(QTY_COL) ")),
                values);
      }
    } else {
      QString subSelect = QStringLiteral("SELECT q.set_num FROM inventory_part_quantities q WHERE q.part_num IN (") +
                          kNamedParts + QLatin1Char(')') + colorList(QStringLiteral("q.color_id"), search.ids, values);
      all.addMember(withSetQuantity(*search.filter, subSelect, values), values);
    }
  }
  return SQLWithValues{all.where(), all.values};
}

QList<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::identifySets(const IdentifyCriteria& criteria,
                                                                             int limit) const {
  const QString columns = QStringLiteral("SELECT s.set_num, s.name, s.year, s.theme_id, s.num_parts, s.img_url");
  const SQLWithValues order = identifySetOrder(criteria);
  if (usesFastPaths()) {
    const std::optional<SQLWithValues> where = setsDrivenIdentifySQL(criteria);
    if (!where) return {};
    return querySets(columns + QStringLiteral(" FROM sets s\nWHERE ") + where->sql + QStringLiteral("\nORDER BY ") +
                         order.sql + QStringLiteral("\nLIMIT ?"),
                     QVariantList(where->values) << order.values << limit);
  }
  const SQLWithValues query =
      identifySetSQL(criteria, columns + QStringLiteral(" FROM ("),
                     QStringLiteral(") AS matched\nJOIN sets s ON s.set_num = matched.set_num\nORDER BY ") + order.sql +
                         QStringLiteral("\nLIMIT ?"),
                     false, limit);
  if (query.sql == kNoSets) return {};
  return querySets(query.sql, QVariantList(query.values) << order.values << limit);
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
  if (usesFastPaths()) {
    const std::optional<SQLWithValues> where = setsDrivenIdentifySQL(criteria);
    if (!where) return 0;
    return queryInt(QStringLiteral("SELECT COUNT(*) FROM sets s\nWHERE ") + where->sql, where->values);
  }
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
  return {QStringLiteral("catalog_part_colors"), true, QStringLiteral("catalog_part_images"), true};
}

// An element id alone in the name field stands for its part, as in every other part field.
IdentifyPieceCriteria withElementResolved(const RebrickableCatalog& catalog, IdentifyPieceCriteria criteria) {
  const QString term = criteria.nameSearchTerm.trimmed();
  if (RebrickableCatalog::isElementNumber(term)) {
    if (const auto element = catalog.elementLookup(term)) criteria.nameSearchTerm = element->partNum;
  }
  return criteria;
}

}  // namespace

QList<IdentifyPieceResult> RebrickableCatalog::identifyPieces(const IdentifyPieceCriteria& asked, int limit) const {
  const IdentifyPieceCriteria criteria = withElementResolved(*this, asked);
  const int fetchLimit =
      criteria.dimensionAxes.isEmpty() ? limit : IdentifyPieceQueryBuilder::widenedLimitForDimensionFilter(limit);
  const QList<int> ids = colorIDsForGroups(criteria.colorGroups);
  const std::optional<IdentifyPieceQuery> query =
      IdentifyPieceQueryBuilder::fetchQuery(criteria, ids, fetchLimit, pieceSources(usesFastPaths()));
  if (!query) return {};
  const QList<IdentifyPieceResult> rows =
      queryRows<IdentifyPieceResult>(query->sql, anyBindValues(query->params), [](const CatalogStatement& row) {
        const QString name = row.text(1);
        return IdentifyPieceResult{row.text(0),
                                   name,
                                   row.integer(2),
                                   row.text(3),
                                   partImageURL(row.optionalText(4)),
                                   PartDimensionParser::parse(name)};
      });
  return IdentifyPieceDimensionFilter::apply(rows, criteria.dimensionAxes, criteria.dimensionExactAxisCount, limit);
}

int RebrickableCatalog::identifyPieceCount(const IdentifyPieceCriteria& asked) const {
  const IdentifyPieceCriteria criteria = withElementResolved(*this, asked);
  const std::optional<IdentifyPieceQuery> query = IdentifyPieceQueryBuilder::countQuery(
      criteria, colorIDsForGroups(criteria.colorGroups), pieceSources(usesFastPaths()));
  if (!query) return 0;
  return queryInt(query->sql, anyBindValues(query->params));
}

}  // namespace pellworth
