/*
 * Translates filter rules into a WHERE clause with positional placeholders, and holds the
 * part-reference, day-cutoff and LIKE helpers. buildSQL groups the rules by field and sends each
 * through translate(), except plain text equalities, which it gathers into one membership test.
 * Each translated rule travels as a Fragment, text and parameters together. Because binding goes
 * by position, a change to the order of text must be matched by the same change to the order of
 * parameters.
 */
#include "SmartCollections/FilterQueryEngine.h"

#include "SmartCollections/RuleGroups.h"
#include "SqlTerms.h"

#include <QRegularExpression>

#include <limits>

namespace pellworth {

// Gives the form that parsePartRef reads back: part 3001 with colour 5 becomes "3001:5", and
// without a colour just "3001".
QString PartReference::text() const {
  return colorID ? partNum + QLatin1Char(':') + QString::number(*colorID) : partNum;
}

namespace FilterQueryEngine {

namespace {
using F = FilterFieldID;
using O = FilterOperator;

// One translated rule: clause text and its parameters in placeholder order.
struct Fragment {
  QString text;
  QVariantList params;
};
using MaybeFragment = std::optional<Fragment>;

// Inputs shared by every rule of one buildSQL call.
struct SQLContext {
  // The sets and resolvers are borrowed from buildSQL's arguments, so a context must not outlive
  // that call.
  const QSet<QString>& owned;
  const QSet<QString>& wishlist;
  const ColorGroupResolver& colorGroupResolver;
  const PartRefResolver& partRefResolver;
  // Read once per call, so that several days-ago rules in one query measure from the same instant.
  QDateTime now;
};

// The temporary table is named only when the set has entries, so an empty set needs no table at
// all. The table name goes into the text unbound and must therefore be a literal from this code.
Fragment membership(const QString& column, bool wanted, bool setIsEmpty, const char* table) {
  // An empty set means nothing is owned (wished for): true matches nothing, false everything.
  if (setIsEmpty) return {wanted ? QStringLiteral("0") : QStringLiteral("1"), {}};
  return {column + (wanted ? QStringLiteral(" IN") : QStringLiteral(" NOT IN")) +
              QStringLiteral(" (SELECT set_num FROM ") + QLatin1String(table) + QLatin1Char(')'),
          {}};
}

// For "3001:5" the text gains a second placeholder and the parameters are "3001" then 5; for
// "3001" the colour test is absent and a part in whatever colour matches.
MaybeFragment partSubSelect(const QString& column, const QString& text, const SQLContext& ctx) {
  auto reference = resolvePartRef(text, ctx.partRefResolver);
  if (!reference) return std::nullopt;
  QString sql = column + QStringLiteral(
                             " IN (SELECT i.set_num FROM inventories i JOIN inventory_parts ip "
                             "ON i.id = ip.inventory_id WHERE ip.part_num = ?");
  QVariantList params{reference->partNum};
  if (reference->colorID) {
    sql += QStringLiteral(" AND ip.color_id = ?");
    params.append(*reference->colorID);
  }
  return Fragment{sql + QLatin1Char(')'), params};
}

// Matches sets in the theme at the end of the path or in a theme below it. The path picks the
// starting theme, and the recursive query then adds children level by level, which relies on
// parent links that form no loop.
Fragment themeTree(const QString& path, O op) {
  const QStringList components = path.split(QStringLiteral(" > "));
  QString inner = QStringLiteral("SELECT id FROM themes WHERE name COLLATE NOCASE = ? AND parent_id IS NULL");
  // Each pass wraps the select so far as the parent of the next component. "Town > Police" ends as
  // a search for Police whose parent is a Town that has no parent, so a Police theme under another
  // root is not taken.
  for (qsizetype i = 1; i < components.size(); ++i) {
    inner = QStringLiteral("SELECT id FROM themes WHERE name COLLATE NOCASE = ? AND parent_id IN (") + inner +
            QLatin1Char(')');
  }
  QVariantList params;
  // Wrapping puts the last component's placeholder first in the text, so the values are bound in
  // reverse: "Police", then "Town".
  for (auto it = components.crbegin(); it != components.crend(); ++it) params.append(*it);
  const QString in = op == O::notEquals ? QStringLiteral("NOT IN") : QStringLiteral("IN");
  return {QStringLiteral("s.theme_id ") + in + QStringLiteral(" (WITH RECURSIVE theme_tree(id) AS (") + inner +
              QStringLiteral(" UNION ALL SELECT t.id FROM themes t JOIN theme_tree tt ON "
                             "t.parent_id = tt.id) SELECT id FROM theme_tree)"),
          params};
}

// Both ends are included, so 1990 to 1995 accepts 1990 and 1995. Bounds keep their own type, whole
// numbers or doubles, and a value that is no range gives no fragment.
MaybeFragment range(const QString& column, const FilterValue& value) {
  const QString text = column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" <= ?");
  if (auto r = value.asIntegerRange()) return Fragment{text, {r->min, r->max}};
  if (auto r = value.asNumberRange()) return Fragment{text, {r->min, r->max}};
  return std::nullopt;
}

// An operator without a case of its own is compared as equality.
QString suffix(O op) {
  switch (op) {
    case O::notEquals: return QStringLiteral(" != ?");
    case O::greaterThan: return QStringLiteral(" > ?");
    case O::lessThan: return QStringLiteral(" < ?");
    case O::greaterOrEqual: return QStringLiteral(" >= ?");
    case O::lessOrEqual: return QStringLiteral(" <= ?");
    default: return QStringLiteral(" = ?");
  }
}

// The column as an operand that compares without regard to case. SQLite 3.40 answers
// equalities on an indexed column (also one joined to it, as p.part_num is to ip.part_num)
// through index lookups that compare exactly: "castle" OR "town" on the set name, and IN on a
// joined part number, missed "Castle" and "TOWN". The unary plus makes the column an expression
// no index or join constraint stands for, and the collation on it sets the comparison.
QString caseBlind(const QString& column) { return u'+' + column + QStringLiteral(" COLLATE NOCASE"); }

// A NULL column passes none of these tests, the negated ones included, since SQL comparisons with
// NULL yield NULL and WHERE keeps a row only when its condition is true.
MaybeFragment textComparison(const QString& column, O op, const QString& text) {
  switch (op) {
    case O::equals: return Fragment{caseBlind(column) + QStringLiteral(" = ?"), {text}};
    case O::notEquals: return Fragment{caseBlind(column) + QStringLiteral(" != ?"), {text}};
    case O::contains:
      return Fragment{column + QStringLiteral(" LIKE ? ESCAPE '\\' COLLATE NOCASE"), {likeContainsPattern(text)}};
    case O::notContains:
      return Fragment{column + QStringLiteral(" NOT LIKE ? ESCAPE '\\' COLLATE NOCASE"), {likeContainsPattern(text)}};
    default: return std::nullopt;
  }
}

// Dates are compared as whole seconds: 1999 ms gives 1, and -1500 ms, before 1970, gives -1.
qint64 unixSeconds(const QDateTime& date) {
  return date.toMSecsSinceEpoch() / 1000;  // truncates toward zero
}

// The null tests come first because they need no value. After them the kind of value held decides
// the form of the comparison, and a kind not handled here yields no fragment, which drops the
// rule.
MaybeFragment comparison(const QString& column, O op, const FilterValue& value, const SQLContext& ctx) {
  if (op == O::isNil) return Fragment{column + QStringLiteral(" IS NULL"), {}};
  if (op == O::isNotNil) return Fragment{column + QStringLiteral(" IS NOT NULL"), {}};
  // The cast binds the flag as a qint64, one of the three parameter types that SQLQuery promises.
  if (auto b = value.asBool()) return Fragment{column + QStringLiteral(" = ?"), {qint64(*b ? 1 : 0)}};
  if (auto s = value.asString()) return textComparison(column, op, *s);
  if (auto d = value.asDate()) return Fragment{column + suffix(op), {unixSeconds(*d)}};
  if (auto x = value.asNumber()) return Fragment{column + suffix(op), {*x}};
  if (auto n = value.asInteger()) return Fragment{column + suffix(op), {*n}};
  if (auto n = value.asDaysAgo()) {
    // A day count has meaning only with these two operators, which split time at the cutoff. With
    // 7 days and now at noon on 10 May, the cutoff is noon on 3 May: withinLast takes that instant
    // and later, beforeLast takes what is earlier.
    if (op != O::withinLast && op != O::beforeLast) return std::nullopt;
    auto cutoff = daysAgoCutoff(*n, ctx.now);
    if (!cutoff) return std::nullopt;
    const QString compare = op == O::withinLast ? QStringLiteral(" >= ?") : QStringLiteral(" < ?");
    return Fragment{column + compare, {unixSeconds(*cutoff)}};
  }
  return std::nullopt;
}

bool isPartField(F field) { return field == F::containsPart || field == F::containsPartName; }
bool isMinifigField(F field) { return field == F::containsMinifig || field == F::containsMinifigName; }

// Builds a subquery for the sets whose inventory holds a part or minifigure, found by number or by
// name. The pieces are prepared separately and joined at the end, so their parameters must be
// added in the order match, colours, quantity.
MaybeFragment inventory(const QString& column, F field, const FilterValue::InventoryFilter& filter,
                        const SQLContext& ctx) {
  if (!isPartField(field) && !isMinifigField(field)) return std::nullopt;

  QString selector = QStringLiteral("DISTINCT i.set_num");
  QString grouping;
  QVariantList quantityParams;
  // A minimum of 1 without a maximum is already met by a matching row, so DISTINCT suffices.
  // Otherwise the quantities of the matching rows are summed per set: minimum 3 gives SUM >= 3,
  // while minimum 0 with maximum 4 gives BETWEEN 1 AND 4.
  if (filter.minQuantity >= 2 || filter.maxQuantity) {
    // GROUP BY already yields one row per set, so DISTINCT is not needed here.
    selector = QStringLiteral("i.set_num");
    const qint64 minimum = filter.minQuantity >= 2 ? filter.minQuantity : 1;
    const QString quantity = isPartField(field) ? QStringLiteral("ip.quantity") : QStringLiteral("im.quantity");
    grouping = QStringLiteral(" GROUP BY i.set_num HAVING SUM(") + quantity +
               (filter.maxQuantity ? QStringLiteral(") BETWEEN ? AND ?") : QStringLiteral(") >= ?"));
    quantityParams.append(minimum);
    if (filter.maxQuantity) quantityParams.append(*filter.maxQuantity);
  }

  QString match;
  QString join;
  QVariant first = filter.identifier;
  switch (field) {
    case F::containsPart: match = QStringLiteral("ip.part_num = ?"); break;
    // A search by name needs the joined catalog table, while a search by number can be answered
    // from the inventory rows themselves.
    case F::containsPartName:
      match = QStringLiteral("p.name LIKE ? ESCAPE '\\'");
      first = likeContainsPattern(filter.identifier);
      join = QStringLiteral(" JOIN parts p ON p.part_num = ip.part_num");
      break;
    case F::containsMinifig: match = QStringLiteral("im.fig_num = ?"); break;
    default:
      match = QStringLiteral("m.name LIKE ? ESCAPE '\\'");
      first = likeContainsPattern(filter.identifier);
      join = QStringLiteral(" JOIN minifigs m ON m.fig_num = im.fig_num");
      break;
  }

  QVariantList params{first};
  // Minifigures have no colour clause, so the quantity bounds directly follow the identifier.
  if (isMinifigField(field)) {
    params += quantityParams;
    return Fragment{column + QStringLiteral(" IN (SELECT ") + selector +
                        QStringLiteral(" FROM inventory_minifigs im JOIN inventories i ON "
                                       "im.inventory_id = i.id") +
                        join + QStringLiteral(" WHERE ") + match + grouping + QLatin1Char(')'),
                    params};
  }

  QString colorClause;
  // Without a resolver the colour groups are ignored and the part matches in whatever colour. With
  // one, groups that resolve to 1, 4 and to 4 give IN (?,?,?); the repeated id does no harm.
  if (ctx.colorGroupResolver && !filter.colorGroupRawValues.isEmpty()) {
    QStringList placeholders;
    for (const QString& group : filter.colorGroupRawValues) {
      for (qint64 id : ctx.colorGroupResolver(group)) {
        params.append(id);
        placeholders.append(QStringLiteral("?"));
      }
    }
    // Colour groups that name no colour leave nothing to match.
    if (placeholders.isEmpty()) return Fragment{QStringLiteral("0 = 1"), {}};
    colorClause = QStringLiteral(" AND ip.color_id IN (") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  // Added after the colour ids because HAVING stands behind the WHERE clause in the text.
  params += quantityParams;
  return Fragment{column + QStringLiteral(" IN (SELECT ") + selector +
                      QStringLiteral(" FROM inventory_parts ip JOIN inventories i ON "
                                     "ip.inventory_id = i.id") +
                      join + QStringLiteral(" WHERE ") + match + colorClause + grouping + QLatin1Char(')'),
                  params};
}

// The text of a rule that becomes a plain case-blind equality on the field's column (what
// translate() gives through textComparison), none for every other rule.
std::optional<QString> plainTextEquality(const FilterField& field, const FilterCondition& condition) {
  const QString* text = condition.value.asString();
  // A returned text guarantees that the field has a column, which buildSQL relies on when it later
  // dereferences sqlColumn.
  if (!text || condition.op != O::equals || !field.sqlColumn || field.sqlColumn->isEmpty()) return std::nullopt;
  // Keeps in step with translate(), which sends non-empty part and theme texts to subqueries of
  // their own. An empty text gets no such treatment there and remains a plain equality on the
  // column.
  if (!text->isEmpty() && (field.id == F::containsPart || field.isTheme)) return std::nullopt;
  return *text;
}

// Equalities on one column as one membership test: SQLite answers it through one lookup in
// the values whatever their number, where thousands of alternatives cost each row thousands of
// comparisons.
Fragment textEqualities(const QString& column, const QStringList& texts) {
  // Needs at least one text, since none would produce an empty list. The dereference holds because
  // textComparison has a result for equals whatever the text.
  if (texts.size() == 1) return *textComparison(column, O::equals, texts.first());
  QVariantList params(texts.cbegin(), texts.cend());
  return {
      caseBlind(column) + QStringLiteral(" IN (") + QStringList(texts.size(), QStringLiteral("?")).join(u',') + u')',
      params};
}

// A value below 1 answers a number rule as an empty value does in the collection's rules: no
// comparison holds, and "is not" does.
Fragment asEmptyBelowOne(const QString& column, O op, Fragment fragment) {
  // With "less than 5" a stored 0 fails on >= 1, and with "is not 5" it passes on < 1. The outer
  // parentheses keep the added OR from mixing with the ANDs that buildSQL puts around the
  // fragment.
  if (op == O::notEquals)
    fragment.text = u'(' + column + QStringLiteral(" < 1 OR ") + fragment.text + u')';
  else
    fragment.text = u'(' + column + QStringLiteral(" >= 1 AND ") + fragment.text + u')';
  return fragment;
}

// Tries the special forms before the plain column comparison: membership, inventory, part text,
// theme. Their order matters, because a rule caught early never reaches the general code, and an
// empty part or theme text falls through to it.
MaybeFragment translate(const FilterField& field, const FilterCondition& condition, const SQLContext& ctx) {
  const bool hasColumn = field.sqlColumn && !field.sqlColumn->isEmpty();
  // The set number stands in for fields without a column of their own, so that membership and
  // inventory tests still have something to compare. The check further down stops such fields
  // before a plain comparison.
  const QString column = hasColumn ? *field.sqlColumn : QStringLiteral("s.set_num");
  const FilterValue& value = condition.value;
  const QString* text = value.asString();
  const bool nonEmptyText = text && !text->isEmpty();

  if (field.id == F::onMyWishlist && value.asBool()) {
    return membership(column, *value.asBool(), ctx.wishlist.isEmpty(), "_wishlist_sets");
  }
  if (field.id == F::inMyCollection && value.asBool()) {
    return membership(column, *value.asBool(), ctx.owned.isEmpty(), "_owned_sets");
  }
  if (auto filter = value.asInventoryFilter()) {
    if (auto fragment = inventory(column, field.id, *filter, ctx)) return fragment;
  }
  if (field.id == F::containsPart && nonEmptyText) return partSubSelect(column, *text, ctx);
  if (field.isTheme && nonEmptyText) return themeTree(*text, condition.op);
  if (!hasColumn) return std::nullopt;
  auto fragment = condition.op == O::inRange ? range(column, value) : comparison(column, condition.op, value, ctx);
  // Null tests must stay unwrapped: a column cannot be NULL and >= 1 at once, so a wrapped IS NULL
  // would match no row.
  const bool nil = condition.op == O::isNil || condition.op == O::isNotNil;
  if (fragment && field.unknownBelowOne && value.isNumeric() && !nil) return asEmptyBelowOne(column, condition.op, *fragment);
  return fragment;
}
}  // namespace

// Within a field, alternatives are joined by OR and negating rules by AND; the fields are then
// joined by AND. A rule without a translation adds neither text nor parameters, so the two stay
// aligned.
SQLQuery buildSQL(const FilterDomain& domain, const QList<FilterCondition>& conditions,
                  const QSet<QString>& ownedSetNumbers, const QSet<QString>& wishlistSetNumbers,
                  const ColorGroupResolver& colorGroupResolver, const PartRefResolver& partRefResolver) {
  const SQLContext ctx{ownedSetNumbers, wishlistSetNumbers, colorGroupResolver, partRefResolver,
                       QDateTime::currentDateTime()};
  const QList<FilterField> fields = domain.fields();
  QStringList clauses;
  SQLQuery query;
  for (const RuleGroup& group : groupByField(conditions)) {
    const FilterField* field = findField(fields, group.fieldID);
    // Rules on a field that this domain does not offer are left out.
    if (!field) continue;
    // The equalities stand together where the first of them stood.
    QStringList fragments;
    QList<QVariantList> params;
    QStringList negations;  // each must hold
    QVariantList negationParams;
    QStringList equalTexts;
    qsizetype equalitiesAt = -1;
    for (const FilterCondition& condition : group.conditions) {
      if (const std::optional<QString> text = plainTextEquality(*field, condition)) {
        // The first equality reserves an empty slot in both lists, filled once all texts of the
        // group are known. Reserving both keeps fragments and params at matching indexes.
        if (equalitiesAt < 0) {
          equalitiesAt = fragments.size();
          fragments.append(QString());
          params.append(QVariantList());
        }
        equalTexts.append(*text);
      } else if (auto fragment = translate(*field, condition, ctx)) {
        // Negations cannot join the alternatives: "is not A" OR "is not B" would hold for each row
        // with a value.
        if (FilterOperators::isNegating(condition.op)) {
          negations.append(fragment->text);  // no fragment has an OR outside parentheses
          negationParams += fragment->params;
        } else {
          fragments.append(fragment->text);
          params.append(fragment->params);
        }
      }
    }
    if (equalitiesAt >= 0) {
      Fragment equalities = textEqualities(*field->sqlColumn, equalTexts);
      fragments[equalitiesAt] = equalities.text;
      params[equalitiesAt] = equalities.params;
    }
    // Parameters of the alternatives go first and those of the negations last, the order in which
    // the two parts are written into the clause below.
    for (const QVariantList& values : std::as_const(params)) query.params += values;
    query.params += negationParams;
    QStringList allOf;  // the alternatives as one term, then each negating rule
    // Greater than 2000, less than 1980 and is not 1990 on one column become ((c > ? OR c < ?) AND
    // c != ?), bound as 2000, 1980, 1990. A single term needs no parentheses of its own.
    if (fragments.size() == 1) allOf.append(fragments.first());
    if (fragments.size() > 1)
      allOf.append(QLatin1Char('(') + joinSqlTerms(std::move(fragments), QStringLiteral(" OR ")) + QLatin1Char(')'));
    allOf += negations;
    if (allOf.size() == 1) clauses.append(allOf.first());
    if (allOf.size() > 1)
      clauses.append(QLatin1Char('(') + joinSqlTerms(std::move(allOf), QStringLiteral(" AND ")) + QLatin1Char(')'));
  }
  // With no usable rule, 1=1 keeps the clause valid and lets all rows through.
  query.whereClause =
      clauses.isEmpty() ? QStringLiteral("1=1") : joinSqlTerms(std::move(clauses), QStringLiteral(" AND "));
  return query;
}

std::optional<PartReference> parsePartRef(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  // Splits at the first colon only, then drops empty pieces. "3001:5:6" leaves "5:6", which is no
  // integer, so no colour results; ":5" leaves one piece, which becomes the part number.
  QStringList pieces = colon < 0 ? QStringList{text} : QStringList{text.left(colon), text.mid(colon + 1)};
  pieces.removeAll(QString());
  if (pieces.isEmpty()) return std::nullopt;

  PartReference reference{pieces.first(), std::nullopt};
  // Stricter than toLongLong, which would ignore surrounding spaces: "3001: 5" yields no colour.
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  if (pieces.size() == 2 && integer.match(pieces[1]).hasMatch()) {
    bool ok = false;
    const qint64 color = pieces[1].toLongLong(&ok);
    // Digits too large for 64 bits leave the colour unset, yet the part number is still used.
    if (ok) reference.colorID = color;
  }
  return reference;
}

std::optional<PartReference> resolvePartRef(const QString& text, const PartRefResolver& resolver) {
  // A resolver that answers nothing does not end the search; the text is then parsed as written.
  if (resolver) {
    if (auto resolved = resolver(text)) return resolved;
  }
  return parsePartRef(text);
}

std::optional<QDateTime> daysAgoCutoff(qint64 days, const QDateTime& now) {
  // Beyond this the instant leaves the range QDateTime keeps in 64-bit milliseconds.
  constexpr qint64 kMaximumDays = 10'000'000'000;
  // Checked before the count is negated, because the lowest 64-bit value has no positive
  // counterpart and negating it would overflow.
  if (days > kMaximumDays || days < -kMaximumDays) return std::nullopt;
  // Counting calendar days in local time keeps the clock time across a daylight-saving change,
  // where subtracting multiples of 24 hours would shift it by an hour. A negative count gives an
  // instant after now.
  const QDateTime cutoff = now.toLocalTime().addDays(-days);
  if (!cutoff.isValid()) return std::nullopt;
  return cutoff;
}

QString likeEscaped(const QString& text) {
  QString escaped = text;
  // Backslashes must be doubled first; done later, this would also double those added for "%" and
  // "_". The text 50%_a becomes 50\%\_a.
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return escaped;
}

// An empty text gives "%%", which matches any text but not NULL.
QString likeContainsPattern(const QString& text) { return QLatin1Char('%') + likeEscaped(text) + QLatin1Char('%'); }

}  // namespace FilterQueryEngine
}  // namespace pellworth
