/*
 * Checks how filter rules become a SQL WHERE clause plus a list of bound values, first as exact
 * text and then by running the result. The helpers at the top build rules and stand in for the
 * colour-group and element-number lookups that buildSQL calls back into. The BuildSQL tests
 * compare clause and parameters literally, so any change in wording, spacing or placeholder order
 * shows up there. The CatalogRun tests pass the same build results to a small catalog and compare
 * the ids that come back, so they still hold if a clause is reworded without changing its meaning.
 */
#include "SmartCollections/FilterDomains.h"
#include "SmartCollections/FilterQueryEngine.h"

#include "CatalogFixture.h"
#include "QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace pellworth {
namespace {

using FQE = FilterQueryEngine::SQLQuery;
using F = FilterFieldID;
using O = FilterOperator;
using V = FilterValue;

FilterCondition rule(F field, O op, const FilterValue& value) { return FilterCondition::make(field, op, value); }

// With the defaults the filter names a part or minifigure and nothing else: a min of 0 with no max
// adds no quantity condition, and an empty colour list adds no colour condition.
FilterValue parts(const QString& identifier, QStringList colors = {}, qint64 min = 0,
                  std::optional<qint64> max = std::nullopt) {
  return V::inventoryFilter({identifier, "", colors, min, max});
}

// Stands in for the colour-group lookup. A group may give several ids, one or none.
QList<qint64> colorIDs(const QString& group) {
  if (group == "red") return {4};
  if (group == "blue") return {1};
  if (group == "redAndBlue") return {4, 1};
  // An unknown group such as "tan" has no ids. A part filter that names only such groups must
  // match nothing, rather than lose its colour condition and match too much.
  return {};
}

// Stands in for the element-number lookup, with one known element: 300121 is part 3001 in colour
// 1. Null means the text is not an element number, and the engine then reads it as a part
// reference.
std::optional<PartReference> elements(const QString& text) {
  if (text == "300121") return PartReference{"3001", 1};
  return std::nullopt;
}

// Fixes the two lookups so that a test supplies just the domain, the rules and the sets. The owned
// and wishlisted arguments have the same type, so swapping them compiles without a warning.
FQE build(const FilterDomain& domain, const QList<FilterCondition>& rules, const QSet<QString>& owned = {},
          const QSet<QString>& wishlisted = {}) {
  return FilterQueryEngine::buildSQL(domain, rules, owned, wishlisted, colorIDs, elements);
}

// ---- The clause text, exactly ----

TEST(BuildSQL, NoRulesMatchEverything) {
  // An empty rule list still has to give a valid condition, because callers put the clause
  // straight after WHERE.
  const FQE query = build(AllSetsDomain(), {});
  EXPECT_EQ(query.whereClause, "1=1");
  EXPECT_TRUE(query.params.isEmpty());
}

TEST(BuildSQL, SameFieldIsOrDifferentFieldsAreAnd) {
  const FQE query =
      build(AllSetsDomain(), {FilterCondition::year(O::equals, 1999), FilterCondition::name(O::contains, "x"),
                              FilterCondition::year(O::equals, 2001)});
  // Rules are grouped by field, and the groups keep the order in which their fields first appear.
  // The two year rules are therefore joined by OR although a name rule stands between them in the
  // input. The lower bound of 1 on the year is written as a literal and takes no placeholder.
  EXPECT_EQ(query.whereClause, "((s.year >= 1 AND s.year = ?) OR (s.year >= 1 AND s.year = ?)) AND s.name LIKE ? ESCAPE '\\' COLLATE NOCASE");
  // Values follow the placeholders in the clause, not the input rules: 2001 was given last but is
  // bound second, ahead of the name pattern.
  EXPECT_EQ(query.params, QVariantList({qint64(1999), qint64(2001), "%x%"}));
}

TEST(BuildSQL, OwnedAndWishlistClauses) {
  const AllSetsDomain sets;
  // Returns just the clause, since the numbers themselves are not written into it; the text
  // depends on whether the set is empty, not on what it holds.
  auto owned = [&](bool wanted, const QSet<QString>& numbers) {
    return build(sets, {rule(F::inMyCollection, O::equals, V::boolean(wanted))}, numbers).whereClause;
  };
  // With nothing owned the answer is known in advance, so the clause is a constant and does not
  // refer to _owned_sets at all.
  EXPECT_EQ(owned(true, {}), "0");
  EXPECT_EQ(owned(false, {}), "1");
  EXPECT_EQ(owned(true, {"1-1"}), "s.set_num IN (SELECT set_num FROM _owned_sets)");
  EXPECT_EQ(owned(false, {"1-1"}), "s.set_num NOT IN (SELECT set_num FROM _owned_sets)");
  // A boolean rule is decided by its value: notEquals with true gives the same IN clause that
  // equals with true would give.
  EXPECT_EQ(build(sets, {rule(F::onMyWishlist, O::notEquals, V::boolean(true))}, {}, {"1-1"}).whereClause,
            "s.set_num IN (SELECT set_num FROM _wishlist_sets)");
}

TEST(BuildSQL, LikePatternsEscapeWildcardsAndTheEscapeCharacter) {
  // The user's % and _ each get a backslash so that LIKE takes them literally; the outer two %
  // signs are the wildcards that make it a "contains" search.
  EXPECT_EQ(build(AllSetsDomain(), {FilterCondition::name(O::contains, "50%_off")}).params,
            QVariantList({"%50\\%\\_off%"}));
  // Without the C++ escaping, the input a\%b becomes %a\\\%b%. The backslash is doubled and the
  // percent sign gets its own backslash; if the backslash were left single, it would pair with the
  // wrong character under ESCAPE.
  EXPECT_EQ(FilterQueryEngine::likeContainsPattern("a\\%b"), "%a\\\\\\%b%");
}

TEST(BuildSQL, ThemePathBecomesARecursiveTreeQuery) {
  // The path is matched from its last segment upwards. B must have a parent named A, and A must
  // have no parent, which anchors the path at a root. The recursive part then adds all descendants
  // of B, and notEquals merely turns IN into NOT IN.
  const FQE query = build(AllSetsDomain(), {FilterCondition::theme(O::notEquals, "A > B")});
  EXPECT_EQ(query.whereClause,
            "s.theme_id NOT IN (WITH RECURSIVE theme_tree(id) AS (SELECT id FROM themes WHERE name COLLATE "
            "NOCASE = ? AND parent_id IN (SELECT id FROM themes WHERE name COLLATE NOCASE = ? AND "
            "parent_id IS NULL) UNION ALL SELECT t.id FROM themes t JOIN theme_tree tt ON t.parent_id "
            "= tt.id) SELECT id FROM theme_tree)");
  // The child's name is bound before its parent's because its placeholder comes first in the
  // nested query.
  EXPECT_EQ(query.params, QVariantList({"B", "A"}));
  // A theme without any path segment cannot start a tree search, so the rule falls back to a plain
  // comparison with the theme's name.
  const FQE empty = build(AllSetsDomain(), {FilterCondition::theme(O::equals, "")});
  EXPECT_EQ(empty.whereClause, "+t.name COLLATE NOCASE = ?");
  EXPECT_EQ(empty.params, QVariantList({""}));
}

TEST(BuildSQL, InventoryFilterExamples) {
  // Colour groups resolve to ids 4 and 5; the quantity counts from two.
  const auto fourAndFive = [](const QString& group) { return group == "red" ? QList<qint64>{4} : QList<qint64>{5}; };
  // Two colour groups with one id each merge into a single IN list with two placeholders. The
  // quantity is checked with HAVING on the sum per set, so copies spread over several inventories
  // or over both colours count together.
  const FQE exact = FilterQueryEngine::buildSQL(
      AllSetsDomain(), {rule(F::containsPart, O::equals, parts("3001", {"red", "blue"}, 2))}, {}, {}, fourAndFive);
  EXPECT_EQ(exact.whereClause,
            "s.set_num IN (SELECT i.set_num FROM inventory_parts ip JOIN inventories i ON "
            "ip.inventory_id = i.id WHERE ip.part_num = ? AND ip.color_id IN (?,?) GROUP BY "
            "i.set_num HAVING SUM(ip.quantity) >= ?)");
  // Binding order is part number, colour ids, then quantity, matching the placeholders from left
  // to right.
  EXPECT_EQ(exact.params, QVariantList({"3001", qint64(4), qint64(5), qint64(2)}));

  // Without a quantity there is nothing to sum, so DISTINCT replaces GROUP BY and HAVING.
  const FQE plain = build(AllSetsDomain(), {rule(F::containsPart, O::equals, parts("3001"))});
  EXPECT_EQ(plain.whereClause,
            "s.set_num IN (SELECT DISTINCT i.set_num FROM inventory_parts ip JOIN inventories i ON "
            "ip.inventory_id = i.id WHERE ip.part_num = ?)");
  // Giving both limits turns the minimum check into BETWEEN, which includes both ends: 1, 2 and 3
  // pass. The "red" group leaves no trace in the clause, because colours do not apply to
  // minifigure filters.
  const FQE bounded = build(AllSetsDomain(), {rule(F::containsMinifigName, O::equals, parts("fire", {"red"}, 1, 3))});
  EXPECT_EQ(bounded.whereClause,
            "s.set_num IN (SELECT i.set_num FROM inventory_minifigs im JOIN inventories i ON "
            "im.inventory_id = i.id JOIN minifigs m ON m.fig_num = im.fig_num WHERE m.name LIKE ? "
            "ESCAPE '\\' GROUP BY i.set_num HAVING SUM(im.quantity) BETWEEN ? AND ?)");
  EXPECT_EQ(bounded.params, QVariantList({"%fire%", qint64(1), qint64(3)}));
  // Neither group has any colour id. The whole condition collapses to a false constant, and the
  // name pattern must not be bound either, or the values would outnumber the placeholders.
  const FQE noColor = build(AllSetsDomain(), {rule(F::containsPartName, O::equals, parts("x", {"tan", "nope"}))});
  EXPECT_EQ(noColor.whereClause, "0 = 1");
  EXPECT_TRUE(noColor.params.isEmpty());
}

TEST(BuildSQL, MinifigurePartReference) {
  const AllMinifiguresDomain figures;
  // For minifigures the rule takes text in the form part:colour. The figure's own parts are
  // reached through inventories, whose set_num column is matched against the figure number here.
  const FQE colored = build(figures, {rule(F::containsPart, O::equals, V::string("3001:5"))});
  EXPECT_EQ(colored.whereClause,
            "m.fig_num IN (SELECT i.set_num FROM inventories i JOIN inventory_parts ip ON i.id = "
            "ip.inventory_id WHERE ip.part_num = ? AND ip.color_id = ?)");
  EXPECT_EQ(colored.params, QVariantList({"3001", qint64(5)}));
  // A colour that is not a number is ignored and the part number still counts.
  const FQE plain = build(figures, {rule(F::containsPart, O::equals, V::string("3001:x"))});
  EXPECT_EQ(plain.whereClause,
            "m.fig_num IN (SELECT i.set_num FROM inventories i JOIN inventory_parts ip ON i.id = "
            "ip.inventory_id WHERE ip.part_num = ?)");
  EXPECT_EQ(plain.params, QVariantList({"3001"}));
  // A lone colon names no part, so the rule is dropped and the clause is the same as for no rules.
  EXPECT_EQ(build(figures, {rule(F::containsPart, O::equals, V::string(":"))}).whereClause, "1=1");
}

TEST(BuildSQL, ComparisonsByValueKind) {
  const AllSetsDomain sets;
  struct Case {
    FilterCondition condition;
    const char* clause;
    QVariantList params;
  };
  // Half a second before the Unix epoch, in UTC so that the local time zone has no effect. It must
  // be bound as 0, not -1: the fraction is cut towards zero.
  const QDateTime justBefore1970(QDate(1969, 12, 31), QTime(23, 59, 59, 500), QTimeZone::utc());
  // The kind of value decides the shape of the clause. Nil checks ignore their value and bind
  // nothing. Booleans become = 1 or = 0 whatever the order operator says. Whole numbers and
  // decimals on year carry the lower bound of 1, while dates and booleans do not. "Contains" on a
  // number means equality, and a range binds its two ends in order, with both ends included.
  const Case cases[] = {
      {rule(F::year, O::isNil, V::integer(1)), "s.year IS NULL", {}},
      {rule(F::name, O::isNotNil, V::none()), "s.name IS NOT NULL", {}},
      {rule(F::year, O::notEquals, V::boolean(true)), "s.year = ?", {qint64(1)}},
      {rule(F::year, O::greaterThan, V::boolean(false)), "s.year = ?", {qint64(0)}},
      {rule(F::year, O::lessOrEqual, *V::number(2.5)), "(s.year >= 1 AND s.year <= ?)", {2.5}},
      {rule(F::year, O::contains, V::integer(3)), "(s.year >= 1 AND s.year = ?)", {qint64(3)}},
      {rule(F::year, O::greaterThan, *V::date(justBefore1970)), "s.year > ?", {qint64(0)}},
      {rule(F::name, O::notContains, V::string("a")), "s.name NOT LIKE ? ESCAPE '\\' COLLATE NOCASE", {"%a%"}},
      {rule(F::name, O::notEquals, V::string("a")), "+s.name COLLATE NOCASE != ?", {"a"}},
      {rule(F::year, O::inRange, V::integerRange(1, 2)), "(s.year >= 1 AND s.year >= ? AND s.year <= ?)", {qint64(1), qint64(2)}},
      {rule(F::year, O::inRange, *V::numberRange(1.5, 2)), "(s.year >= 1 AND s.year >= ? AND s.year <= ?)", {1.5, 2.0}},
  };
  for (const Case& c : cases) {
    const FQE query = build(sets, {c.condition});
    EXPECT_EQ(query.whereClause, c.clause);
    EXPECT_EQ(query.params, c.params) << c.clause;
  }
}

TEST(BuildSQL, UntranslatableRulesAreDropped) {
  const AllSetsDomain sets;
  // Each of these pairs an operator, field or value kind that has no SQL form here. The last two
  // hold the extreme day counts of a 64-bit integer: the smallest has no positive counterpart, and
  // neither can be turned into a usable date, so they must be dropped without overflowing.
  for (const FilterCondition& dropped : {
           FilterCondition::isFavorite(true),                   // not an allSets field
           rule(F::isWishlisted, O::equals, V::boolean(true)),  // in no domain
           rule(F::name, O::greaterThan, V::string("a")),       // text with an order
           rule(F::year, O::inRange, V::integer(3)),            // range without a range
           rule(F::year, O::equals, V::integerRange(1, 2)),     // range outside inRange
           rule(F::year, O::equals, V::none()),
           rule(F::year, O::equals, V::daysAgo(3)),  // days-ago needs within/before
           rule(F::year, O::equals, parts("3001")),  // inventory filter elsewhere
           rule(F::year, O::withinLast, V::daysAgo(std::numeric_limits<qint64>::min())),
           rule(F::year, O::beforeLast, V::daysAgo(std::numeric_limits<qint64>::max())),
       }) {
    // A dropped rule leaves no condition behind, so it widens the result to everything instead of
    // emptying it.
    EXPECT_EQ(build(sets, {dropped}).whereClause, "1=1");
  }
}

TEST(BuildSQL, DaysAgoCutoffIsThatManyDaysBeforeNow) {
  // The engine reads the clock itself, so the expected cutoff is not one fixed value. Taking the
  // time before and after the call gives a window in which it must lie.
  const QDateTime before = QDateTime::currentDateTime();
  const FQE within = build(AllSetsDomain(), {rule(F::year, O::withinLast, V::daysAgo(7))});
  const QDateTime after = QDateTime::currentDateTime();
  EXPECT_EQ(within.whereClause, "s.year >= ?");
  ASSERT_EQ(within.params.size(), 1);
  const qint64 cutoff = within.params[0].toLongLong();
  // Days are counted with addDays on local time, so a daylight-saving change within the week
  // shifts the cutoff away from exactly 7 * 86400 seconds. The extra second absorbs a difference
  // in how fractions of a second are cut.
  EXPECT_GE(cutoff, before.addDays(-7).toSecsSinceEpoch() - 1);
  EXPECT_LE(cutoff, after.addDays(-7).toSecsSinceEpoch());
  EXPECT_EQ(build(AllSetsDomain(), {rule(F::year, O::beforeLast, V::daysAgo(7))}).whereClause, "s.year < ?");
}

TEST(ParsePartRef, SplitsAtTheFirstColon) {
  struct Case {
    const char* text;
    std::optional<PartReference> expected;
  };
  // A colour must be a whole number that fits the integer type; signs are accepted, but a leading
  // space, a second colon or twenty digits are not, and then the part number is kept without a
  // colour. In ":5" the empty piece before the colon is skipped, so 5 is the part number. With no
  // part number at all the result is null.
  const Case cases[] = {
      {"3001", PartReference{"3001", std::nullopt}},
      {"973pr1:0", PartReference{"973pr1", 0}},
      {"3001:-1", PartReference{"3001", -1}},
      {"3001:+5", PartReference{"3001", 5}},
      {"3001:", PartReference{"3001", std::nullopt}},
      {":5", PartReference{"5", std::nullopt}},
      {"3001:abc", PartReference{"3001", std::nullopt}},
      {"3001:5:7", PartReference{"3001", std::nullopt}},
      {"3001: 5", PartReference{"3001", std::nullopt}},
      {"3001:99999999999999999999", PartReference{"3001", std::nullopt}},
      {":", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterQueryEngine::parsePartRef(c.text), c.expected) << c.text;
  // The element lookup wins over parsing: 300121 would also be a valid part number by itself.
  // "3001:4" is unknown to the lookup and is therefore parsed. The parentheses around the expected
  // value stop the macro from splitting it at the comma.
  EXPECT_EQ(FilterQueryEngine::resolvePartRef("300121", elements), (PartReference{"3001", 1}));
  EXPECT_EQ(FilterQueryEngine::resolvePartRef("3001:4", elements), (PartReference{"3001", 4}));
}

// ---- The clauses run against a small catalog ----

struct RunCase {
  const char* title;
  QList<FilterCondition> rules;
  // List equality depends on order, so the ids must stand in the order the catalog returns them;
  // the tables below list them in ascending text order.
  QStringList expected;
  // The defaults let a case leave out both sets. Wishlisted comes last, so a case that needs it
  // must also spell out an owned set, even an empty one.
  QSet<QString> owned = {};
  QSet<QString> wishlisted = {};
};

class CatalogRun : public ::testing::Test {
 protected:
  // The select text needs a %1, which is replaced by the domain's FROM clause, and must end where
  // a condition can follow. The domain must have a FROM clause, since the result is dereferenced
  // unchecked.
  void run(const FilterDomain& domain, const char* select, const QList<RunCase>& cases) {
    for (const RunCase& c : cases) {
      const FQE query = build(domain, c.rules, c.owned, c.wishlisted);
      // Must come before the query: a clause built from a non-empty set reads _owned_sets or
      // _wishlist_sets, and those have to hold this case's numbers by then.
      catalog_.setOwnedAndWishlisted(c.owned, c.wishlisted);
      const QString from = *domain.baseSQLFrom();
      EXPECT_EQ(catalog_.query(QString(select).arg(from), query.whereClause, query.params), c.expected)
          << c.title << ": " << query.whereClause.toStdString();
      // Text from a rule must reach the database as a bound value. Strings of one or two
      // characters are skipped, because something like "s" turns up in ordinary SQL by chance.
      for (const QVariant& param : query.params) {
        if (param.typeId() == QMetaType::QString && param.toString().size() > 2) {
          EXPECT_FALSE(query.whereClause.contains(param.toString())) << "value pasted into SQL";
        }
      }
    }
  }
  // GoogleTest creates a new fixture object for each TEST_F, so the tests do not share a catalog,
  // but all cases within one run call do.
  test::CatalogFixture catalog_;
};

// The complete set list of the catalog, expected whenever nothing is filtered out. A set added to
// the catalog must be added here too, or the negated cases will fail.
const QStringList kAllSets{"100-1", "101-1", "102-1", "103-1", "104-1", "105-1", "106-1"};

// Takes its list by value, so kAllSets itself stays unchanged.
QStringList except(QStringList list, const QStringList& removed) {
  for (const QString& item : removed) list.removeAll(item);
  return list;
}

TEST_F(CatalogRun, AllSetsFieldsAndOperators) {
  const auto year = [](O op, qint64 n) { return FilterCondition::year(op, n); };
  // Accepts both forms of the part rule: a structured filter from parts, or plain text such as
  // "3001:4" or an element number.
  const auto containsPart = [](FilterValue v) { return rule(F::containsPart, O::equals, v); };
  // Several cases only make sense together. "Police" alone finds nothing because a single segment
  // must be a root theme, while "Town > Police" and "Space > Police" give different sets. Part
  // 3001 reaches a quantity of 3 in 100-1 and 102-1, but in red only in 102-1, so 100-1 gets there
  // by adding its blue ones. Element 300121 gives the same set as part 3001 in blue.
  run(AllSetsDomain(), "SELECT DISTINCT s.set_num FROM %1 WHERE ",
      {
          {"no rules", {}, kAllSets},
          {"year =", {year(O::equals, 1999)}, {"100-1"}},
          {"year !=", {year(O::notEquals, 1999)}, except(kAllSets, {"100-1"})},
          {"year >", {year(O::greaterThan, 2010)}, {"102-1", "104-1"}},
          {"year <", {year(O::lessThan, 1999)}, {"103-1"}},
          {"year >=", {year(O::greaterOrEqual, 2010)}, {"102-1", "104-1", "105-1"}},
          {"year <=", {year(O::lessOrEqual, 1990)}, {"103-1"}},
          {"year range", {rule(F::year, O::inRange, V::integerRange(1999, 2005))}, {"100-1", "101-1", "106-1"}},
          {"year OR, AND name",
           {year(O::equals, 1999), year(O::equals, 2010), FilterCondition::name(O::contains, "station")},
           {"100-1", "105-1"}},
          {"theme root and descendants",
           {FilterCondition::theme(O::equals, "Town")},
           {"100-1", "101-1", "102-1", "105-1"}},
          {"theme path", {FilterCondition::theme(O::equals, "town > police")}, {"100-1", "105-1"}},
          {"same name, other root", {FilterCondition::theme(O::equals, "Space > Police")}, {"103-1"}},
          {"non-root name alone", {FilterCondition::theme(O::equals, "Police")}, {}},
          {"theme !=", {FilterCondition::theme(O::notEquals, "Town")}, {"103-1", "104-1", "106-1"}},
          {"theme OR",
           {FilterCondition::theme(O::equals, "Town > Fire"), FilterCondition::theme(O::equals, "Space")},
           {"101-1", "103-1", "104-1"}},
          {"pieces >", {FilterCondition::pieceCount(O::greaterThan, 500)}, {"102-1", "105-1"}},
          {"pieces range", {rule(F::pieceCount, O::inRange, V::integerRange(100, 500))}, {"100-1", "101-1", "103-1"}},
          {"set number =", {FilterCondition::setNumber(O::equals, "100-1")}, {"100-1"}},
          {"set number !=", {FilterCondition::setNumber(O::notEquals, "100-1")}, except(kAllSets, {"100-1"})},
          {"set number ~", {FilterCondition::setNumber(O::contains, "3-")}, {"103-1"}},
          {"set number !~", {FilterCondition::setNumber(O::notContains, "-1")}, {}},
          {"name = ignores case", {FilterCondition::name(O::equals, "fire truck")}, {"101-1"}},
          {"name !=", {FilterCondition::name(O::notEquals, "Fire Truck")}, except(kAllSets, {"101-1"})},
          {"name ~ escaped %", {FilterCondition::name(O::contains, "%")}, {"104-1"}},
          {"name ~ escaped _", {FilterCondition::name(O::contains, "_")}, {"104-1"}},
          {"name ~ literal", {FilterCondition::name(O::contains, "50%_off")}, {"104-1"}},
          {"name !~", {FilterCondition::name(O::notContains, "police")}, except(kAllSets, {"100-1", "103-1"})},
          {"name injection stays a value", {FilterCondition::name(O::equals, "x' OR '1'='1")}, {}},
          {"owned", {rule(F::inMyCollection, O::equals, V::boolean(true))}, {"100-1", "102-1"}, {"100-1", "102-1"}},
          {"not owned",
           {rule(F::inMyCollection, O::equals, V::boolean(false))},
           except(kAllSets, {"100-1", "102-1"}),
           {"100-1", "102-1"}},
          {"owned, nothing owned", {rule(F::inMyCollection, O::equals, V::boolean(true))}, {}},
          {"not owned, nothing owned", {rule(F::inMyCollection, O::equals, V::boolean(false))}, kAllSets},
          {"wishlisted", {rule(F::onMyWishlist, O::equals, V::boolean(true))}, {"104-1"}, {}, {"104-1"}},
          {"part", {containsPart(parts("3001"))}, {"100-1", "101-1", "102-1"}},
          {"part in red", {containsPart(parts("3001", {"red"}))}, {"100-1", "101-1", "102-1"}},
          {"part in blue", {containsPart(parts("3001", {"blue"}))}, {"100-1"}},
          {"part, quantity over all versions and colours", {containsPart(parts("3001", {}, 3))}, {"100-1", "102-1"}},
          {"part in red, at least 3", {containsPart(parts("3001", {"red"}, 3))}, {"102-1"}},
          {"part, exactly one", {containsPart(parts("3001", {}, 1, 1))}, {"101-1"}},
          {"part, colour group without colours", {containsPart(parts("3001", {"tan"}))}, {}},
          {"spare parts count", {containsPart(parts("3003", {}, 5))}, {"105-1"}},
          {"part name", {rule(F::containsPartName, O::equals, parts("brick 2"))}, {"100-1", "101-1", "102-1", "105-1"}},
          {"part name, escaped", {rule(F::containsPartName, O::equals, parts("_"))}, {}},
          {"part name in blue", {rule(F::containsPartName, O::equals, parts("brick", {"blue"}))}, {"100-1", "102-1"}},
          {"minifigure", {rule(F::containsMinifig, O::equals, parts("fig-001"))}, {"100-1", "103-1"}},
          {"minifigure, two of them", {rule(F::containsMinifig, O::equals, parts("fig-001", {"red"}, 2))}, {"100-1"}},
          {"minifigure name", {rule(F::containsMinifigName, O::equals, parts("FIRE"))}, {"101-1", "102-1"}},
          {"minifigure name, bounded", {rule(F::containsMinifigName, O::equals, parts("fire", {}, 2, 5))}, {}},
          {"part text", {containsPart(V::string("3001:4"))}, {"100-1", "101-1", "102-1"}},
          {"part text, no colour", {containsPart(V::string("3020"))}, {"101-1", "103-1"}},
          {"element number", {containsPart(V::string("300121"))}, {"100-1"}},
          {"foreign field dropped", {FilterCondition::isFavorite(true)}, kAllSets},
      });
}

TEST_F(CatalogRun, AllMinifiguresFieldsAndOperators) {
  const auto figures = [](F field, O op, FilterValue v) { return rule(field, op, v); };
  // There is no DISTINCT here, so a figure returned twice would fail the comparison. Colour 0 is a
  // real colour and not a missing one: "973pr1:0" finds fig-001, while "973pr1:4" finds nothing.
  run(AllMinifiguresDomain(), "SELECT m.fig_num FROM %1 WHERE ",
      {
          {"name ~", {figures(F::name, O::contains, V::string("police"))}, {"fig-001"}},
          {"name !~", {figures(F::name, O::notContains, V::string("o"))}, {"fig-002"}},
          {"name =", {figures(F::name, O::equals, V::string("astronaut"))}, {"fig-003"}},
          {"name !=", {figures(F::name, O::notEquals, V::string("astronaut"))}, {"fig-001", "fig-002"}},
          {"fig =", {figures(F::figNum, O::equals, V::string("fig-002"))}, {"fig-002"}},
          {"fig !=", {figures(F::figNum, O::notEquals, V::string("fig-002"))}, {"fig-001", "fig-003"}},
          {"fig ~", {figures(F::figNum, O::contains, V::string("00"))}, {"fig-001", "fig-002", "fig-003"}},
          {"parts =", {figures(F::numParts, O::equals, V::integer(4))}, {"fig-001", "fig-002"}},
          {"parts >", {figures(F::numParts, O::greaterThan, V::integer(4))}, {"fig-003"}},
          {"parts <", {figures(F::numParts, O::lessThan, V::integer(5))}, {"fig-001", "fig-002"}},
          {"parts >=", {figures(F::numParts, O::greaterOrEqual, V::integer(5))}, {"fig-003"}},
          {"parts <=", {figures(F::numParts, O::lessOrEqual, V::integer(3))}, {}},
          {"contains part", {figures(F::containsPart, O::equals, V::string("973pr1"))}, {"fig-001"}},
          {"contains part in colour", {figures(F::containsPart, O::equals, V::string("973pr1:0"))}, {"fig-001"}},
          {"contains part, other colour", {figures(F::containsPart, O::equals, V::string("973pr1:4"))}, {}},
      });
}

TEST_F(CatalogRun, AllPartsFieldsAndOperators) {
  const auto part = [](F field, O op, const char* text) { return rule(field, op, V::string(text)); };
  // A result row is a part in one colour, written as part number and colour id, so one part can
  // appear several times. In the last case the two colours are joined by OR and give 3001:1,
  // 3003:1, 3003:15 and 3020:15; the category then leaves just 3020:15, the one plate among them.
  run(AllPartsDomain(), "SELECT DISTINCT p.part_num || ':' || c.id FROM %1 WHERE ",
      {
          {"part =", {part(F::partNum, O::equals, "3001")}, {"3001:1", "3001:4"}},
          {"part !=",
           {part(F::partNum, O::notEquals, "3001")},
           {"3003:1", "3003:15", "3020:15", "3020:47", "973pr1:0"}},
          {"part ~", {part(F::partNum, O::contains, "pr")}, {"973pr1:0"}},
          {"name ~", {part(F::name, O::contains, "plate")}, {"3020:15", "3020:47"}},
          {"name !~", {part(F::name, O::notContains, "brick")}, {"3020:15", "3020:47", "973pr1:0"}},
          {"name =", {part(F::name, O::equals, "torso police")}, {"973pr1:0"}},
          {"name !=",
           {part(F::name, O::notEquals, "Brick 2 x 4")},
           {"3003:1", "3003:15", "3020:15", "3020:47", "973pr1:0"}},
          {"category =", {part(F::category, O::equals, "bricks")}, {"3001:1", "3001:4", "3003:1", "3003:15"}},
          {"category !=", {part(F::category, O::notEquals, "Bricks")}, {"3020:15", "3020:47", "973pr1:0"}},
          {"category ~", {part(F::category, O::contains, "upper")}, {"973pr1:0"}},
          {"color =", {part(F::color, O::equals, "Blue")}, {"3001:1", "3003:1"}},
          {"color !=", {part(F::color, O::notEquals, "white")}, {"3001:1", "3001:4", "3003:1", "3020:47", "973pr1:0"}},
          {"color ~", {part(F::color, O::contains, "trans")}, {"3020:47"}},
          {"color OR, AND category",
           {part(F::color, O::equals, "Blue"), part(F::color, O::equals, "White"),
            part(F::category, O::equals, "Plates")},
           {"3020:15"}},
      });
}

}  // namespace
}  // namespace pellworth
