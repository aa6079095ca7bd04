/*
 * Turns the criteria for a loose part into one SQL statement with bound parameters. intersectQuery
 * adds each criterion to an Intersection, which joins them either as INTERSECTed sub-selects or,
 * with singlePass, as conditions of one walk over the parts table. countQuery and fetchQuery wrap
 * that body in their own prefix and suffix. Marks and parameters are matched by position, so their
 * order must agree throughout. SQL narrows sizes only roughly by name;
 * IdentifyPieceDimensionFilter then checks the parsed dimensions of the fetched rows.
 */
#include "Identify/IdentifyPieceQueryBuilder.h"

#include "PartSearchText.h"
#include "SearchTokenizer.h"
#include "SmartCollections/FilterQueryEngine.h"

#include <QStringList>
#include <algorithm>

namespace pellworth {
namespace {

// The backslash as escape character lets a bound pattern hold a literal percent sign or
// underscore.
const QString kNameLike = QStringLiteral("p.name LIKE ? ESCAPE '\\'");
// Ends in WHERE, so a condition must follow, and conditions on parts must use the alias p.
const QString kFromParts = QStringLiteral("SELECT p.part_num FROM parts p\nWHERE ");
// A printed or patterned part: its number carries "pr" or "pat" and digits, or its name says so.
const QString kPrinted = QStringLiteral(
    "(p.part_num GLOB '*pr[0-9]*' OR p.part_num GLOB '*pat[0-9]*' OR p.name LIKE '%print%' OR "
    "p.name LIKE '%pattern%')");

// These ids alone decide the technic criterion; the curved and sloped ones below also accept a
// part by its name.
const QList<int> kTechnicCategories{8, 12, 22, 25, 26, 40, 44, 45, 46, 51, 52, 53, 54, 55};
const QList<int> kCurvedCategories{6, 20, 21, 37, 47, 67};
const QStringList kCurvedPatterns{QStringLiteral("%curved%"), QStringLiteral("%round%"), QStringLiteral("%dish%")};
const QList<int> kSlopedCategories{3};
const QStringList kSlopedPatterns{QStringLiteral("%slope%")};
// Studs on a side as names write them ("with Stud on 1 Side", "4 Studs on One Side", "Side Studs",
// "Headlight"), over the name after a blank, so that "Inside Stud Holder" is none.
const QStringList kSideStudPatterns{QStringLiteral("% stud on %side%"), QStringLiteral("% studs on %side%"),
                                    QStringLiteral("%sideways%"), QStringLiteral("% side stud%"),
                                    QStringLiteral("%headlight%")};
const QList<int> kBrickCategories{3, 5, 6, 8, 11, 20, 37};
// The category of hinges, arms and turntables holds parts of many shapes: a name tells which
// ("Hinge Brick 1 x 2" a brick, "Turntable 2 x 2 Plate" a plate).
constexpr int kHingeCategory = 18;
QStringList hingeNamePatterns(ShapeFamily family) {
  switch (family) {
    case ShapeFamily::brick: return {QStringLiteral("%brick%")};
    case ShapeFamily::plateOrTile:
      return {QStringLiteral("%plate%"), QStringLiteral("%tile%"), QStringLiteral("turntable%")};
    case ShapeFamily::panel: return {QStringLiteral("%panel%")};
    default: return {};
  }
}
// The order matters: addStudsOnTopClause lets the first two patterns add parts to those found by
// category and the third take parts away.
const QStringList kStudsOnTopPatterns{QStringLiteral("% plate%"), QStringLiteral("% brick%"),
                                      QStringLiteral("%no studs%")};
const QStringList kStudsOnBottomPatterns{QStringLiteral("%inverted%")};

// A count of 3 gives "?,?,?", so ids are bound and not written into the statement.
QString placeholders(qsizetype count) {
  QStringList marks;
  marks.fill(QStringLiteral("?"), count);
  return marks.join(QLatin1Char(','));
}

// The terms are joined by OR without outer parentheses, so a caller that adds AND or NOT must
// supply them.
QString nameLikes(qsizetype count) {
  QStringList likes;
  likes.fill(kNameLike, count);
  return likes.join(QStringLiteral(" OR "));
}

// Collects the criteria in statement order: each as a sub-select of part
// numbers and, for those that read the parts table, as a condition on it.
class Intersection {
 public:
  // For criteria that do not read the parts table. The empty condition marks them, and the
  // one-pass form wraps their sub-select in an IN test.
  void add(QString subSelect, const QList<int>& ids = {}, const QStringList& texts = {}) {
    members_.append({std::move(subSelect), QString(), parameters(ids, texts)});
  }
  void addOnParts(const QString& condition, const QList<int>& ids = {}, const QStringList& texts = {}) {
    members_.append({kFromParts + condition, condition, parameters(ids, texts), false});
  }
  // A condition on the parts table that itself reads a sub-select.
  void addProbingParts(QString subSelect, const QString& condition) {
    // Takes no parameters, so the condition must hold no marks. The probes flag moves it behind
    // the plain column conditions in the one-pass form.
    members_.append({std::move(subSelect), condition, {}, true});
  }

  bool isEmpty() const { return members_.isEmpty(); }

  IdentifyPieceQuery build(const QString& prefix, const QString& suffix, bool appendLimit, int limit,
                           bool singlePass) const {
    QList<IdentifyPieceBindParam> params;
    // With no member on the parts table, as when only colours are given, the one-pass form would
    // add a needless walk over parts, so the sub-selects are used alone.
    const QString body = singlePass && readsParts() ? onePass(params) : intersect(params);
    // The limit is bound last because its mark stands in the suffix, after the body. Nothing is
    // bound for the prefix, so it must not contain a mark.
    if (appendLimit) params.emplaceBack(std::in_place_type<int>, limit);
    return {prefix + body + QLatin1Char('\n') + suffix, params};
  }

 private:
  struct Member {
    QString subSelect;
    QString partsCondition;  // empty when the member does not read the parts table
    QList<IdentifyPieceBindParam> params;
    bool probes = false;
  };

  // Ids come before texts, so a condition that uses both must write its id marks first.
  static QList<IdentifyPieceBindParam> parameters(const QList<int>& ids, const QStringList& texts) {
    QList<IdentifyPieceBindParam> params;
    for (int id : ids) params.emplaceBack(std::in_place_type<int>, id);
    for (const QString& text : texts) params.append(text);
    return params;
  }

  bool readsParts() const {
    return std::any_of(members_.begin(), members_.end(), [](const Member& m) { return !m.partsCondition.isEmpty(); });
  }

  // Each member is a complete select of part numbers, and its parameters are appended in the same
  // order as its text. INTERSECT also drops duplicates.
  QString intersect(QList<IdentifyPieceBindParam>& params) const {
    QStringList subSelects;
    for (const Member& member : members_) {
      subSelects.append(member.subSelect);
      params += member.params;
    }
    return subSelects.join(QStringLiteral("\nINTERSECT\n"));
  }

  // The parts that meet every condition are the intersection when one member
  // ranges over the parts table. Conditions on the part's own columns come
  // first, so the sub-selects are only probed for the parts those leave. The
  // parts found are materialized: merged into the fetch, they would let the
  // planner walk every part in name order looking for a page of them.
  QString onePass(QList<IdentifyPieceBindParam>& params) const {
    QStringList conditions;
    QList<IdentifyPieceBindParam> later;
    QStringList laterConditions;
    for (const Member& member : members_) {
      // Tells a plain test of the part's own columns from one that reads a sub-select.
      const bool onColumns = !member.partsCondition.isEmpty() && !member.probes;
      const QString condition = member.partsCondition.isEmpty()
                                    ? QStringLiteral("p.part_num IN (") + member.subSelect + QLatin1Char(')')
                                    : member.partsCondition;
      (onColumns ? conditions : laterConditions).append(QLatin1Char('(') + condition + QLatin1Char(')'));
      (onColumns ? params : later) += member.params;
    }
    // Text and parameters are split in the same way: those of the column conditions first, the
    // rest after them. Appending in member order instead would bind values to the wrong marks as
    // soon as a colour member, added first, is moved behind.
    params += later;
    return QStringLiteral("WITH found AS MATERIALIZED (") + kFromParts +
           (conditions + laterConditions).join(QStringLiteral("\n  AND ")) +
           QStringLiteral(")\nSELECT part_num FROM found");
  }

  QList<Member> members_;
};

// Not wanted means every category outside the list, not an absent criterion.
void addCategoryClause(Intersection& into, bool wanted, const QList<int>& ids) {
  into.addOnParts(QStringLiteral("p.part_cat_id ") + (wanted ? QStringLiteral("IN (") : QStringLiteral("NOT IN (")) +
                      placeholders(ids.size()) + QLatin1Char(')'),
                  ids);
}

void addCategoryOrNameClause(Intersection& into, bool wanted, const QList<int>& ids, const QStringList& patterns) {
  const QString match = QStringLiteral("p.part_cat_id IN (") + placeholders(ids.size()) + QStringLiteral(") OR (") +
                        nameLikes(patterns.size()) + QLatin1Char(')');
  // NOT needs the parentheses to cover both the category and the name test; without them it would
  // negate only the first. The wanted form may stay bare, since it is either the whole WHERE
  // clause or is wrapped by onePass.
  into.addOnParts(wanted ? match : QStringLiteral("NOT (") + match + QLatin1Char(')'), ids, patterns);
}

void addNameClause(Intersection& into, bool wanted, const QStringList& patterns) {
  const QString match = nameLikes(patterns.size());
  into.addOnParts(wanted ? match : QStringLiteral("NOT (") + match + QLatin1Char(')'), {}, patterns);
}

void addSideStudsClause(Intersection& into, bool wanted) {
  QStringList likes;
  // The added blank lets a pattern that starts with one match the first word too: "Side Studs" is
  // tested as " Side Studs" and meets "% side stud%".
  likes.fill(QStringLiteral("(' ' || p.name) LIKE ?"), kSideStudPatterns.size());
  const QString match = likes.join(QStringLiteral(" OR "));
  into.addOnParts(wanted ? match : QStringLiteral("NOT (") + match + QLatin1Char(')'), {}, kSideStudPatterns);
}

// Sizes are read from the parsed names after the fetch; only a name that holds each size's
// digits and a times sign can give them, so the fetch takes those parts, out of every part when
// nothing else narrows it.
void addSizesClause(Intersection& into, const QList<qint64>& axes) {
  QStringList patterns;
  // A brick or plate named by two measures is one high: a third size of 1 may be unwritten.
  QList<qint64> written = axes;
  // For sizes 2, 4 and 1 only 2 and 4 are required in the name, so "Plate 2 x 4" is still fetched.
  // One 1 is removed at most, so 1, 1 and 1 still asks for a 1.
  if (written.size() == 3) written.removeOne(1);
  for (const qint64 axis : written) {
    // Matches the digits anywhere, so 2 also lets "12" through; the filter on parsed sizes settles
    // it later.
    const QString pattern = QLatin1Char('%') + QString::number(axis) + QLatin1Char('%');
    if (!patterns.contains(pattern)) patterns.append(pattern);
  }
  QStringList likes;
  // Filled before the two times-sign patterns are added, so there is one AND term for each size
  // and the last two patterns belong to the OR pair.
  likes.fill(kNameLike, patterns.size());
  patterns += {QStringLiteral("%x%"), QStringLiteral("%\u00D7%")};
  into.addOnParts(likes.join(QStringLiteral(" AND ")) + QStringLiteral(" AND (") + nameLikes(2) + QLatin1Char(')'), {},
                  patterns);
}

void addStudsOnTopClause(Intersection& into, bool wanted) {
  // Joined at call time because kPlateCategoryIDs is defined further down; a constant at file
  // scope here would be initialized before it.
  const QList<int> ids = kBrickCategories + IdentifyPieceQueryBuilder::kPlateCategoryIDs;
  const QString marks = placeholders(ids.size());
  // The two forms are opposites: wanted is (category or either name) and not "no studs"; unwanted
  // is none of these, or "no studs". Both use their marks in the same order, so one parameter list
  // serves both.
  const QString condition =
      wanted ? QStringLiteral("(p.part_cat_id IN (") + marks +
                   QStringLiteral(")\n       OR %1\n       OR %1)\n  AND p.name NOT LIKE ? ESCAPE '\\'").arg(kNameLike)
             : QStringLiteral("NOT (p.part_cat_id IN (") + marks +
                   QStringLiteral(")\n           OR %1\n           OR %1)\n   OR %1").arg(kNameLike);
  into.addOnParts(condition, ids, kStudsOnTopPatterns);
}

// The one-pass form names the transparent colours by id, so the pairs are read
// through their colour index.
QString transparentPairs(const QString& partColors, const QString& alias, bool byColorID) {
  if (byColorID) {
    return QStringLiteral("FROM %1 %2\nWHERE %2.color_id IN (SELECT id FROM colors WHERE is_trans = 1)")
        .arg(partColors, alias);
  }
  // The colour alias follows the pair alias, c with ip and c2 with ip2. Both forms select the same
  // pairs.
  const QString colors = alias == QLatin1String("ip") ? QStringLiteral("c") : QStringLiteral("c2");
  return QStringLiteral("FROM %1 %2\nJOIN colors %3 ON %3.id = %2.color_id\nWHERE %3.is_trans = 1")
      .arg(partColors, alias, colors);
}

void addTransparencyClause(Intersection& into, bool wanted, const IdentifyPieceSources& sources) {
  // One transparent colour is enough, so a part that comes in both clear and solid colours is
  // found when transparency is wanted and left out when it is not.
  if (wanted) {
    into.add(QStringLiteral("SELECT DISTINCT ip.part_num\n") +
             transparentPairs(sources.partColors, QStringLiteral("ip"), sources.singlePass));
    return;
  }
  const QString pairs = transparentPairs(sources.partColors, QStringLiteral("ip2"), sources.singlePass);
  const QString condition = QStringLiteral("p.part_num NOT IN (\n    SELECT ip2.part_num ") +
                            QString(pairs).replace(QLatin1Char('\n'), QStringLiteral("\n    ")) + QStringLiteral("\n)");
  // The condition is passed twice: inside a full select for INTERSECT, and bare for the one-pass
  // form.
  into.addProbingParts(QStringLiteral("SELECT DISTINCT p.part_num FROM parts p\nWHERE ") + condition, condition);
}

// A brick or plate whose name gives two measures and no height.
bool oneHigh(const IdentifyPieceResult& row) {
  // Reads the dimensions unchecked, so the caller must first make sure that the row has them.
  return row.dimensions->axes.size() == 2 && (row.name.startsWith(QLatin1String("Brick "), Qt::CaseInsensitive) ||
                                              row.name.startsWith(QLatin1String("Plate "), Qt::CaseInsensitive));
}

}  // namespace

const QList<int> IdentifyPieceQueryBuilder::kPlateCategoryIDs{9, 14, 21, 49};
const QString IdentifyPieceQueryBuilder::kEmptyResultSQL = QStringLiteral("SELECT NULL AS part_num WHERE 1=0");

std::optional<IdentifyPieceQuery> IdentifyPieceQueryBuilder::intersectQuery(
    const IdentifyPieceCriteria& criteria, const QList<int>& resolvedColorIDs, const QString& prefix,
    const QString& suffix, bool appendLimit, int limit, const IdentifyPieceSources& sources) {
  const IdentifyPieceQuery nothing{kEmptyResultSQL, {}};
  Intersection query;

  if (!criteria.colorGroups.isEmpty()) {
    // Colours were asked for but none resolved. Skipping the criterion would widen the search to
    // every colour, so the empty statement is returned, without prefix, suffix or parameters.
    if (resolvedColorIDs.isEmpty()) return nothing;
    // A part matches when it comes in at least one of the resolved colours.
    query.add(
        QStringLiteral("SELECT DISTINCT ip.part_num\nFROM %1 ip\nWHERE ip.color_id IN (").arg(sources.partColors) +
            placeholders(resolvedColorIDs.size()) + QLatin1Char(')'),
        resolvedColorIDs);
  } else if (criteria.isEmpty()) {
    // No criteria at all gives no query, which differs from the query that finds nothing.
    return std::nullopt;
  }
  if (criteria.requireTransparent) addTransparencyClause(query, *criteria.requireTransparent, sources);
  if (criteria.shape) {
    const QList<int> ids = categoryIDs(*criteria.shape);
    // A shape without categories can match no part, so it ends the search instead of being
    // ignored.
    if (ids.isEmpty()) return nothing;
    const QStringList hinges = hingeNamePatterns(*criteria.shape);
    QString condition = QStringLiteral("p.part_cat_id IN (") + placeholders(ids.size()) + QLatin1Char(')');
    if (!hinges.isEmpty())
      condition += QStringLiteral(" OR (p.part_cat_id = %1 AND (").arg(kHingeCategory) + nameLikes(hinges.size()) +
                   QStringLiteral("))");
    // The marks for the category ids precede those for the hinge names, as addOnParts binds them.
    // The hinge category is written into the text and needs no parameter.
    query.addOnParts(condition, ids, hinges);
  }
  if (criteria.requireTechnic) addCategoryClause(query, *criteria.requireTechnic, kTechnicCategories);
  if (criteria.requireCurved)
    addCategoryOrNameClause(query, *criteria.requireCurved, kCurvedCategories, kCurvedPatterns);
  if (criteria.requireSloped)
    addCategoryOrNameClause(query, *criteria.requireSloped, kSlopedCategories, kSlopedPatterns);
  if (criteria.requireStudsOnSide) addSideStudsClause(query, *criteria.requireStudsOnSide);
  if (criteria.requireStudsOnTop) addStudsOnTopClause(query, *criteria.requireStudsOnTop);
  if (criteria.requireStudsOnBottom) addNameClause(query, *criteria.requireStudsOnBottom, kStudsOnBottomPatterns);

  // Each word of the name on its own; a word with a digit may be the part's number instead.
  for (const PartSearchText::Word& word : PartSearchText::words(criteria.nameSearchTerm)) {
    auto [condition, texts] = PartSearchText::nameConditionSQL(word, QStringLiteral("p.name"));
    // Typing 3001 finds a part with that number as well as names that contain it. Each word is a
    // member of its own, so all words must match, in whatever order they stand.
    if (!word.isSize && std::any_of(word.text.begin(), word.text.end(), [](QChar c) { return c.isDigit(); })) {
      condition = QLatin1Char('(') + condition + QStringLiteral(" OR p.part_num = ? COLLATE NOCASE)");
      // Appended after the name's own texts because the mark for the number is the last in the
      // condition.
      texts.append(word.text);
    }
    query.addOnParts(condition, {}, texts);
  }
  if (!criteria.dimensionAxes.isEmpty()) addSizesClause(query, criteria.dimensionAxes);

  // Reached with criteria present but no condition made from them, for example a search term that
  // yields no words.
  if (query.isEmpty()) return std::nullopt;
  return query.build(prefix, suffix, appendLimit, limit, sources.singlePass);
}

std::optional<IdentifyPieceQuery> IdentifyPieceQueryBuilder::countQuery(const IdentifyPieceCriteria& criteria,
                                                                        const QList<int>& resolvedColorIDs,
                                                                        const IdentifyPieceSources& sources) {
  // The limit of 0 is not bound, as appendLimit is false. With sizes given, this counts the parts
  // whose names pass the rough patterns, before the parsed sizes are checked.
  return intersectQuery(criteria, resolvedColorIDs, QStringLiteral("SELECT COUNT(*) FROM ("), QStringLiteral(")"),
                        false, 0, sources);
}

std::optional<IdentifyPieceQuery> IdentifyPieceQueryBuilder::fetchQuery(const IdentifyPieceCriteria& criteria,
                                                                        const QList<int>& resolvedColorIDs, int limit,
                                                                        const IdentifyPieceSources& sources) {
  if (sources.stableOrder) {
    // The page of parts is chosen first and only its images are looked up; each
    // image is the part's earliest inventory line that has one.
    const QString image = sources.partImages.isEmpty()
                              ? QStringLiteral(
                                    "(SELECT ip2.img_url FROM inventory_parts ip2\n"
                                    "        WHERE ip2.part_num = ranked.part_num AND ip2.img_url IS NOT NULL\n"
                                    "        ORDER BY ip2.rowid LIMIT 1)")
                              : QStringLiteral("(SELECT img.img_url FROM %1 img WHERE img.part_num = ranked.part_num)")
                                    .arg(sources.partImages);
    // Both forms of the fetch return five columns in the same order: number, name, category id,
    // category name and image. A reader by position relies on this.
    const QString prefix =
        QStringLiteral("SELECT ranked.part_num, ranked.name, ranked.part_cat_id, ranked.category_name,\n       ") +
        image +
        QStringLiteral(
            " AS img_url\nFROM (SELECT p.part_num, p.name, p.part_cat_id, COALESCE(pc.name, '') AS "
            "category_name,\n       ") +
        kPrinted + QStringLiteral(" AS printed,\n       ") + partUsesSQL(sources, QStringLiteral("p.part_num")) +
        QStringLiteral(" AS uses\nFROM (");
    // The inner order decides which parts make the page; the outer one repeats it because SQL does
    // not promise to keep a sub-select's order. Unprinted parts come first, then those with more
    // uses, and the part number breaks ties. The left join keeps parts that have no category row.
    const QString suffix = QStringLiteral(
        ") AS matched\nJOIN parts p ON p.part_num = matched.part_num\n"
        "LEFT JOIN part_categories pc ON pc.id = p.part_cat_id\nORDER BY printed, uses DESC, p.name ASC, p.part_num "
        "ASC\nLIMIT ?) AS ranked\n"
        "ORDER BY ranked.printed, ranked.uses DESC, ranked.name ASC, ranked.part_num ASC");
    return intersectQuery(criteria, resolvedColorIDs, prefix, suffix, true, limit, sources);
  }
  // Here the image lookup has no order of its own, so which of a part's images is returned is up
  // to the database.
  const QString prefix = QStringLiteral(
      "SELECT p.part_num, p.name, p.part_cat_id, COALESCE(pc.name, ''),\n"
      "       (SELECT ip2.img_url FROM inventory_parts ip2\n"
      "        WHERE ip2.part_num = p.part_num AND ip2.img_url IS NOT NULL\n"
      "        LIMIT 1) AS img_url\nFROM (");
  const QString suffix = QStringLiteral(
                             ") AS matched\nJOIN parts p ON p.part_num = matched.part_num\n"
                             "LEFT JOIN part_categories pc ON pc.id = p.part_cat_id\nORDER BY ") +
                         kPrinted + QStringLiteral(", ") + partUsesSQL(sources, QStringLiteral("p.part_num")) +
                         QStringLiteral(" DESC, p.name ASC, p.part_num ASC\nLIMIT ?");
  return intersectQuery(criteria, resolvedColorIDs, prefix, suffix, true, limit, sources);
}

const QString& IdentifyPieceQueryBuilder::printedSQL() { return kPrinted; }

QString IdentifyPieceQueryBuilder::partUsesSQL(const IdentifyPieceSources& sources, const QString& partColumn) {
  // This source comes with ready set counts, so they are looked up instead of counted. A part
  // without a row there counts 0 rather than null.
  if (sources.partColors == QLatin1String("catalog_part_colors"))
    return QStringLiteral("COALESCE((SELECT u.set_count FROM catalog_part_sets u WHERE u.part_num = %1), 0)")
        .arg(partColumn);
  // Counts distinct sets, so a set with several inventories or colours of the part counts once.
  // Inventories whose number is not in the sets table are left out.
  return QStringLiteral(
             "(SELECT COUNT(DISTINCT ui.set_num) FROM inventory_parts u JOIN inventories ui ON ui.id = u.inventory_id "
             "WHERE u.part_num = %1 AND ui.set_num IN (SELECT set_num FROM sets))")
      .arg(partColumn);
}

int IdentifyPieceQueryBuilder::widenedLimitForDimensionFilter(int displayLimit) {
  // Fetches more than is shown because the size filter drops rows afterwards: 100 becomes 800, and
  // from 625 on the cap of 5000 holds. The 64-bit product cannot overflow before the cap applies.
  return static_cast<int>(std::min<qint64>(qint64(displayLimit) * 8, 5000));
}

QList<IdentifyPieceResult> IdentifyPieceDimensionFilter::apply(const QList<IdentifyPieceResult>& rows,
                                                               const QList<qint64>& axes, bool exactAxisCount,
                                                               int displayLimit) {
  // A negative limit becomes 0 and keeps nothing; first needs a count between 0 and the number of
  // rows.
  const qsizetype limit = std::max(displayLimit, 0);
  if (axes.isEmpty()) return rows.first(std::min(limit, rows.size()));
  QList<IdentifyPieceResult> kept;
  // Rows keep their fetched order, so the best ranked matches fill the limit. A row without parsed
  // dimensions can never match once sizes are given.
  for (const IdentifyPieceResult& row : rows) {
    if (kept.size() == limit) break;
    if (!row.dimensions) continue;
    // With 2, 4 and 1 asked for, "Plate 2 x 4" has only the axes 2 and 4, so it gets a second try
    // with its unwritten height of 1 added.
    if (row.dimensions->matches(axes, exactAxisCount) ||
        (axes.size() == 3 && oneHigh(row) &&
         PartDimensions{row.dimensions->axes + QList<qint64>{1}}.matches(axes, exactAxisCount)))
      kept.append(row);
  }
  return kept;
}

}  // namespace pellworth
