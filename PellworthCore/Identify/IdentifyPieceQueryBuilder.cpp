#include "Identify/IdentifyPieceQueryBuilder.h"

#include "SmartCollections/FilterQueryEngine.h"

#include <QStringList>
#include <algorithm>

namespace pellworth {
namespace {

const QString kNameLike = QStringLiteral("p.name LIKE ? ESCAPE '\\'");
const QString kFromParts = QStringLiteral("SELECT p.part_num FROM parts p\nWHERE ");

const QList<int> kTechnicCategories{8, 12, 22, 25, 26, 40, 44, 45, 46, 51, 52, 53, 54, 55};
const QList<int> kCurvedCategories{6, 20, 21, 37, 47, 67};
const QStringList kCurvedPatterns{QStringLiteral("%curved%"), QStringLiteral("%round%"), QStringLiteral("%dish%")};
const QList<int> kSlopedCategories{3};
const QStringList kSlopedPatterns{QStringLiteral("%slope%")};
const QStringList kSideStudPatterns{QStringLiteral("%studs on side%"), QStringLiteral("%stud on side%"),
                                    QStringLiteral("%sideways%"), QStringLiteral("%side stud%")};
const QList<int> kBrickCategories{3, 5, 6, 8, 11, 20, 37};
const QStringList kStudsOnTopPatterns{QStringLiteral("% plate%"), QStringLiteral("% brick%"),
                                      QStringLiteral("%no studs%")};
const QStringList kStudsOnBottomPatterns{QStringLiteral("%inverted%")};

QString placeholders(qsizetype count) {
  QStringList marks;
  marks.fill(QStringLiteral("?"), count);
  return marks.join(QLatin1Char(','));
}

QString nameLikes(qsizetype count) {
  QStringList likes;
  likes.fill(kNameLike, count);
  return likes.join(QStringLiteral(" OR "));
}

// Collects the sub-selects and their parameters in statement order.
class Intersection {
public:
  void add(QString subSelect, const QList<int>& ids = {}, const QStringList& texts = {}) {
    subSelects_.append(std::move(subSelect));
    for (int id : ids) params_.append(id);
    for (const QString& text : texts) params_.append(text);
  }

  bool isEmpty() const { return subSelects_.isEmpty(); }

  IdentifyPieceQuery build(const QString& prefix, const QString& suffix, bool appendLimit, int limit) const {
    IdentifyPieceQuery query{prefix + subSelects_.join(QStringLiteral("\nINTERSECT\n")) + QLatin1Char('\n') + suffix,
                             params_};
    if (appendLimit) query.params.append(limit);
    return query;
  }

private:
  QStringList subSelects_;
  QList<IdentifyPieceBindParam> params_;
};

void addCategoryClause(Intersection& into, bool wanted, const QList<int>& ids) {
  into.add(kFromParts + QStringLiteral("p.part_cat_id ") + (wanted ? QStringLiteral("IN (") : QStringLiteral("NOT IN (")) +
               placeholders(ids.size()) + QLatin1Char(')'),
           ids);
}

void addCategoryOrNameClause(Intersection& into, bool wanted, const QList<int>& ids, const QStringList& patterns) {
  const QString match = QStringLiteral("p.part_cat_id IN (") + placeholders(ids.size()) + QStringLiteral(") OR (") +
                        nameLikes(patterns.size()) + QLatin1Char(')');
  into.add(kFromParts + (wanted ? match : QStringLiteral("NOT (") + match + QLatin1Char(')')), ids, patterns);
}

void addNameClause(Intersection& into, bool wanted, const QStringList& patterns) {
  const QString match = nameLikes(patterns.size());
  into.add(kFromParts + (wanted ? match : QStringLiteral("NOT (") + match + QLatin1Char(')')), {}, patterns);
}

void addStudsOnTopClause(Intersection& into, bool wanted) {
  const QList<int> ids = kBrickCategories + IdentifyPieceQueryBuilder::plateCategoryIDs;
  const QString marks = placeholders(ids.size());
  const QString sql =
      wanted ? QStringLiteral("WHERE (p.part_cat_id IN (") + marks +
                   QStringLiteral(")\n       OR %1\n       OR %1)\n  AND p.name NOT LIKE ? ESCAPE '\\'").arg(kNameLike)
             : QStringLiteral("WHERE NOT (p.part_cat_id IN (") + marks +
                   QStringLiteral(")\n           OR %1\n           OR %1)\n   OR %1").arg(kNameLike);
  into.add(QStringLiteral("SELECT p.part_num FROM parts p\n") + sql, ids, kStudsOnTopPatterns);
}

void addTransparencyClause(Intersection& into, bool wanted, const QString& partColors) {
  if (wanted) {
    into.add(QStringLiteral("SELECT DISTINCT ip.part_num\nFROM %1 ip\nJOIN colors c ON c.id = ip.color_id\n"
                            "WHERE c.is_trans = 1")
                 .arg(partColors));
  } else {
    into.add(QStringLiteral("SELECT DISTINCT p.part_num FROM parts p\nWHERE p.part_num NOT IN (\n"
                            "    SELECT ip2.part_num FROM %1 ip2\n    JOIN colors c2 ON c2.id = ip2.color_id\n"
                            "    WHERE c2.is_trans = 1\n)")
                 .arg(partColors));
  }
}

}  // namespace

const QList<int> IdentifyPieceQueryBuilder::plateCategoryIDs{9, 14, 21, 49};
const QString IdentifyPieceQueryBuilder::emptyResultSQL = QStringLiteral("SELECT NULL AS part_num WHERE 1=0");

std::optional<IdentifyPieceQuery> IdentifyPieceQueryBuilder::intersectQuery(const IdentifyPieceCriteria& criteria,
                                                                            const QList<int>& resolvedColorIDs,
                                                                            const QString& prefix,
                                                                            const QString& suffix, bool appendLimit,
                                                                            int limit, const IdentifyPieceSources& sources) {
  const IdentifyPieceQuery nothing{emptyResultSQL, {}};
  Intersection query;

  if (!criteria.colorGroups.isEmpty()) {
    if (resolvedColorIDs.isEmpty()) return nothing;
    query.add(QStringLiteral("SELECT DISTINCT ip.part_num\nFROM %1 ip\nWHERE ip.color_id IN (")
                      .arg(sources.partColors) +
                  placeholders(resolvedColorIDs.size()) + QLatin1Char(')'),
              resolvedColorIDs);
  } else if (criteria.isEmpty()) {
    return std::nullopt;
  }
  if (criteria.requireTransparent) addTransparencyClause(query, *criteria.requireTransparent, sources.partColors);
  if (criteria.shape) {
    const QList<int> ids = categoryIDs(*criteria.shape);
    if (ids.isEmpty()) return nothing;
    query.add(kFromParts + QStringLiteral("p.part_cat_id IN (") + placeholders(ids.size()) + QLatin1Char(')'), ids);
  }
  if (criteria.requireTechnic) addCategoryClause(query, *criteria.requireTechnic, kTechnicCategories);
  if (criteria.requireCurved)
    addCategoryOrNameClause(query, *criteria.requireCurved, kCurvedCategories, kCurvedPatterns);
  if (criteria.requireSloped)
    addCategoryOrNameClause(query, *criteria.requireSloped, kSlopedCategories, kSlopedPatterns);
  if (criteria.requireStudsOnSide) addNameClause(query, *criteria.requireStudsOnSide, kSideStudPatterns);
  if (criteria.requireStudsOnTop) addStudsOnTopClause(query, *criteria.requireStudsOnTop);
  if (criteria.requireStudsOnBottom) addNameClause(query, *criteria.requireStudsOnBottom, kStudsOnBottomPatterns);

  const QString term = criteria.nameSearchTerm.trimmed();
  if (!term.isEmpty()) query.add(kFromParts + kNameLike, {}, {FilterQueryEngine::likeContainsPattern(term)});

  if (query.isEmpty()) return std::nullopt;
  return query.build(prefix, suffix, appendLimit, limit);
}

std::optional<IdentifyPieceQuery> IdentifyPieceQueryBuilder::countQuery(const IdentifyPieceCriteria& criteria,
                                                                        const QList<int>& resolvedColorIDs,
                                                                        const IdentifyPieceSources& sources) {
  return intersectQuery(criteria, resolvedColorIDs, QStringLiteral("SELECT COUNT(*) FROM ("), QStringLiteral(")"),
                        false, 0, sources);
}

std::optional<IdentifyPieceQuery> IdentifyPieceQueryBuilder::fetchQuery(const IdentifyPieceCriteria& criteria,
                                                                        const QList<int>& resolvedColorIDs, int limit,
                                                                        const IdentifyPieceSources& sources) {
  if (sources.stableOrder) {
    // The page of parts is chosen first and only its images are looked up; each
    // image is the part's earliest inventory line that has one.
    const QString prefix = QStringLiteral(
        "SELECT ranked.part_num, ranked.name, ranked.part_cat_id, ranked.category_name,\n"
        "       (SELECT ip2.img_url FROM inventory_parts ip2\n"
        "        WHERE ip2.part_num = ranked.part_num AND ip2.img_url IS NOT NULL\n"
        "        ORDER BY ip2.rowid LIMIT 1) AS img_url\n"
        "FROM (SELECT p.part_num, p.name, p.part_cat_id, COALESCE(pc.name, '') AS category_name\nFROM (");
    const QString suffix = QStringLiteral(
        ") AS matched\nJOIN parts p ON p.part_num = matched.part_num\n"
        "LEFT JOIN part_categories pc ON pc.id = p.part_cat_id\nORDER BY p.name ASC, p.part_num ASC\nLIMIT ?) AS ranked\n"
        "ORDER BY ranked.name ASC, ranked.part_num ASC");
    return intersectQuery(criteria, resolvedColorIDs, prefix, suffix, true, limit, sources);
  }
  const QString prefix = QStringLiteral(
      "SELECT p.part_num, p.name, p.part_cat_id, COALESCE(pc.name, ''),\n"
      "       (SELECT ip2.img_url FROM inventory_parts ip2\n"
      "        WHERE ip2.part_num = p.part_num AND ip2.img_url IS NOT NULL\n"
      "        LIMIT 1) AS img_url\nFROM (");
  const QString suffix = QStringLiteral(
      ") AS matched\nJOIN parts p ON p.part_num = matched.part_num\n"
      "LEFT JOIN part_categories pc ON pc.id = p.part_cat_id\nORDER BY p.name ASC\nLIMIT ?");
  return intersectQuery(criteria, resolvedColorIDs, prefix, suffix, true, limit, sources);
}

int IdentifyPieceQueryBuilder::widenedLimitForDimensionFilter(int displayLimit) {
  return static_cast<int>(std::min<qint64>(qint64(displayLimit) * 8, 5000));
}

QList<IdentifyPieceResult> IdentifyPieceDimensionFilter::apply(const QList<IdentifyPieceResult>& rows,
                                                               const QList<qint64>& axes, bool exactAxisCount,
                                                               int displayLimit) {
  const qsizetype limit = std::max(displayLimit, 0);
  if (axes.isEmpty()) return rows.first(std::min(limit, rows.size()));
  QList<IdentifyPieceResult> kept;
  for (const IdentifyPieceResult& row : rows) {
    if (kept.size() == limit) break;
    if (row.dimensions && row.dimensions->matches(axes, exactAxisCount)) kept.append(row);
  }
  return kept;
}

}  // namespace pellworth
