/*
 * Checks how smart-collection rules turn into one predicate, first as canonical text and then by
 * running it on a small in-memory store. The build helper supplies fake catalog look-ups, so
 * results depend on the tables written here and on the fixture's rows. A finished predicate is an
 * AND of the domain's base predicates followed, when a rule is usable, by one nested AND of the
 * rules. Several tests rely on that shape to pick a single rule out. A rule that makes no sense
 * for its domain is dropped, while one whose look-up finds nothing becomes FALSEPREDICATE; the two
 * have opposite effects on what is selected.
 */
#include "SmartCollections/FilterDomains.h"
#include "SmartCollections/FilterQueryEngine.h"

#include "CollectionStoreFixture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

namespace pellworth {
namespace {

using F = FilterFieldID;
using O = FilterOperator;
using V = FilterValue;
namespace FQE = FilterQueryEngine;

FilterCondition rule(F field, O op, const FilterValue& value) { return FilterCondition::make(field, op, value); }

// Makes the structured form of an inventory value. A V::string value takes another path:
// containsPart accepts both forms, while the other inventory fields drop a rule that holds plain
// text.
FilterValue inventory(const QString& identifier, QStringList colors = {}) {
  return V::inventoryFilter({identifier, "", colors, 1, std::nullopt});
}

// Stands in for the colour table. Red and blue together give IN {4, 1}, in the order the groups
// were asked for; any other group, such as "tan", gives no ids and so a predicate that matches
// nothing.
QList<qint64> colorIDs(const QString& group) {
  if (group == "red") return {4};
  if (group == "blue") return {1};
  return {};
}

// Receives the part text whole, with any colour after the colon, so "3001:4" is matched here as
// one string. An unknown reference returns an empty list, which the rule turns into
// FALSEPREDICATE.
QStringList figuresWith(const QString& reference) {
  if (reference == "973pr1") return {"fig-001"};
  if (reference == "3001:4") return {"fig-002"};
  return {};
}

// Answers for one field and one figure. A containsMinifigName request therefore finds nothing,
// which is how the format table reaches FALSEPREDICATE for "Luke".
QStringList setsWith(const FQE::InventoryFilterRequest& request) {
  if (request.fieldID == F::containsMinifig && request.identifier == "fig-001") return {"100-1", "103-1"};
  return {};
}

// Resolves an element number to a part and colour: "300121" becomes part 3001 in colour 1, so it
// must select the same sets as the text "3001:1". No value means the text is not a known element
// number.
std::optional<PartReference> elements(const QString& text) {
  if (text == "300121") return PartReference{"3001", 1};
  return std::nullopt;
}

// The look-ups are positional: figures, colours, sets, elements. Tests that leave some out call
// buildPredicate directly.
Predicate build(const FilterDomain& domain, const QList<FilterCondition>& rules) {
  return FQE::buildPredicate(domain, rules, figuresWith, colorIDs, setsWith, elements);
}

// ---- The predicate, as canonical text ----

TEST(BuildPredicate, BasePredicatesAlwaysApply) {
  // Without rules there is no nested rule group, only the base predicate. The next check gets the
  // same shape from a year rule, which MyPartsDomain has no field for.
  EXPECT_EQ(build(MyCollectionDomain(), {}), Predicate::andPredicate({Predicate::fromFormat("isTrashed == NO")}));
  EXPECT_EQ(build(MyPartsDomain(), {FilterCondition::year(O::equals, 1999)}),
            Predicate::andPredicate({Predicate::fromFormat("quantityOwned > 0")}));
  // Both base predicates come first and the rule group last, even when that group holds a single
  // rule.
  const Predicate favorites = build(MyMinifiguresDomain(), {FilterCondition::isFavorite(true)});
  EXPECT_EQ(favorites, Predicate::andPredicate(
                           {Predicate::fromFormat("isTrashed == NO"), Predicate::fromFormat("isWishlisted == NO"),
                            Predicate::andPredicate({Predicate::fromFormat("isFavorite == YES")})}));
  // A domain without base predicates or usable rules is always true.
  EXPECT_EQ(build(AllSetsDomain(), {FilterCondition::isFavorite(true)}).format(), Predicate::andPredicate({}).format());
}

TEST(BuildPredicate, RulesOnOneFieldAreAlternatives) {
  // The two set-number rules are separated by a favourite rule on purpose: they must still merge
  // into one OR, placed where the field first appears, while different fields are joined by AND.
  const Predicate predicate =
      build(MyCollectionDomain(), {FilterCondition::setNumber(O::contains, "75"), FilterCondition::isFavorite(true),
                                   FilterCondition::setNumber(O::contains, "10")});
  EXPECT_EQ(predicate.format(),
            Predicate::andPredicate(
                {Predicate::fromFormat("isTrashed == NO"),
                 Predicate::andPredicate(
                     {Predicate::orPredicate({Predicate::fromFormat(R"(catalogSet.setNumber CONTAINS[cd] "75")"),
                                              Predicate::fromFormat(R"(catalogSet.setNumber CONTAINS[cd] "10")")}),
                      Predicate::fromFormat("isFavorite == YES")})})
                .format());
}

TEST(BuildPredicate, FormatsPerRule) {
  struct Case {
    const FilterDomain* domain;
    FilterCondition condition;
    QString format;  // the rule's own predicate; empty when it is dropped
  };
  // The cases store pointers to these domains, so they have to be named objects that live through
  // the loop.
  const MyCollectionDomain sets;
  const MyMinifiguresDomain figures;
  const MyPartsDomain parts;
  // Some cases show a less obvious conversion. Each year rule is guarded by year >= 1, and
  // "contains" on a year compares for equality. A theme matches itself or a path starting with
  // "Town > ", separator included, so a theme called "Townhouse" is not taken for a child of
  // "Town". The two extreme day counts are dropped instead of yielding a date. A rule with an
  // empty identifier is also dropped, whereas one with an unresolvable colour group matches
  // nothing.
  const Case cases[] = {
      {&sets, rule(F::acquisitionType, O::notEquals, V::string("gift")), R"(acquisitionType !=[cd] "gift")"},
      // A picked field is empty when its text names none of the choices.
      {&sets, rule(F::acquisitionType, O::isNil, V::string("gift")),
       R"(acquisitionType == nil OR NOT (acquisitionType ==[c] "unknown" OR acquisitionType ==[c] "purchased" OR )"
       R"(acquisitionType ==[c] "gift" OR acquisitionType ==[c] "gwp" OR acquisitionType ==[c] "traded" OR )"
       R"(acquisitionType ==[c] "won" OR acquisitionType ==[c] "found" OR acquisitionType ==[c] "inherited" OR )"
       R"(acquisitionType ==[c] "other"))"},
      {&sets, rule(F::builtStatus, O::isNotNil, V::none()),
       R"(builtStatus != nil AND (builtStatus ==[c] "built" OR builtStatus ==[c] "disassembled" OR )"
       R"(builtStatus ==[c] "partially_built" OR builtStatus ==[c] "never_built"))"},
      {&sets, rule(F::overallCondition, O::equals, V::string("new")), R"(overallCondition ==[cd] "new")"},
      {&sets, FilterCondition::name(O::notContains, "x"), ""},  // not a myCollection field
      {&figures, FilterCondition::name(O::notContains, "x"), R"(NOT (name CONTAINS[cd] "x"))"},
      {&figures, rule(F::name, O::greaterThan, V::string("x")), ""},
      {&sets, FilterCondition::theme(O::equals, "Town"),
       R"(catalogSet.themeGroup ==[cd] "Town" OR catalogSet.themeGroup BEGINSWITH[cd] "Town > ")"},
      {&sets, FilterCondition::theme(O::notEquals, "Town > Police"),
       R"(NOT (catalogSet.themeGroup ==[cd] "Town > Police" OR catalogSet.themeGroup BEGINSWITH[cd] "Town > Police > "))"},
      {&sets, FilterCondition::theme(O::contains, "Town"), ""},
      {&sets, FilterCondition::year(O::greaterOrEqual, 2015), "catalogSet.year >= 1 AND catalogSet.year >= 2015"},
      {&sets, FilterCondition::year(O::contains, 2015), "catalogSet.year >= 1 AND catalogSet.year == 2015"},
      {&sets, rule(F::year, O::inRange, V::integerRange(1990, 1999)),
       "catalogSet.year >= 1 AND (catalogSet.year >= 1990 AND catalogSet.year <= 1999)"},
      {&sets, *FilterCondition::pricePaid(O::lessThan, 19.5), "pricePaid < 19.5"},
      {&sets, rule(F::pricePaid, O::inRange, *V::numberRange(10, 20.5)), "pricePaid >= 10 AND pricePaid <= 20.5"},
      {&sets, rule(F::partsTracked, O::greaterThan, V::integer(3)), "partInventoryEntries.@count > 3"},
      {&sets, rule(F::isDisposed, O::notEquals, V::boolean(false)), "isDisposed == NO"},
      {&sets, rule(F::dateAdded, O::withinLast, V::daysAgo(std::numeric_limits<qint64>::min())), ""},
      {&sets, rule(F::dateAdded, O::withinLast, V::daysAgo(std::numeric_limits<qint64>::max())), ""},
      {&sets, rule(F::dateAdded, O::equals, V::none()), ""},
      {&sets, rule(F::retired, O::equals, V::string("yes")), ""},
      {&sets, rule(F::containsPart, O::equals, inventory("3001")),
       R"(SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == "3001").@count > 0)"},
      {&sets, rule(F::containsPart, O::equals, inventory("3001", {"red", "blue"})),
       R"(SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == "3001" AND $p.catalogColor.colorID IN {4, 1}).@count > 0)"},
      {&sets, rule(F::containsPart, O::equals, inventory("3001", {"tan"})), "FALSEPREDICATE"},
      {&sets, rule(F::containsPart, O::equals, inventory("")), ""},
      {&sets, rule(F::containsPartName, O::equals, inventory("arch")),
       R"(SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.name CONTAINS[cd] "arch").@count > 0)"},
      {&sets, rule(F::containsPart, O::equals, V::string("3001:5")),
       R"(SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == "3001" AND $p.catalogColor.colorID == 5).@count > 0)"},
      {&sets, rule(F::containsPart, O::equals, V::string(":")), ""},
      {&sets, rule(F::containsMinifig, O::equals, inventory("fig-001")),
       R"(catalogSet.setNumber IN {"100-1", "103-1"})"},
      {&sets, rule(F::containsMinifigName, O::equals, inventory("Luke")), "FALSEPREDICATE"},
      // Inventory fields compared as text would need relationships the store cannot follow.
      {&sets, rule(F::containsPartName, O::equals, V::string("arch")), ""},
      {&sets, rule(F::containsMinifig, O::equals, V::string("fig-001")), ""},
      {&sets, rule(F::containsMinifigName, O::isNil, V::none()), ""},
      {&sets, rule(F::isWishlisted, O::equals, V::boolean(true)), ""},
      {&figures, rule(F::containsPart, O::equals, V::string("973pr1")), R"(figNum IN {"fig-001"})"},
      {&figures, rule(F::containsPart, O::equals, V::string("9999")), "FALSEPREDICATE"},
      {&figures, rule(F::containsPart, O::equals, V::string("")), ""},
      {&parts, rule(F::quantityOwned, O::lessOrEqual, V::integer(2)), "quantityOwned <= 2"},
      {&parts, rule(F::colorName, O::equals, V::string("Red")), R"(catalogSetPart.catalogColor.name ==[cd] "Red")"},
  };
  for (const Case& c : cases) {
    // One rule at a time, so the nested group, when present, has exactly one member.
    const Predicate predicate = build(*c.domain, {c.condition});
    const QList<Predicate> parts = predicate.subpredicates();
    // More parts than base predicates means the rule was kept. An owned-minifigure rule, for
    // example, makes 3 parts from 2 base predicates; the last part is the rule group and its first
    // member the rule. With no extra part the rule was dropped, and the text stays empty.
    const QString ruleText =
        parts.size() > c.domain->basePredicates().size() ? parts.last().subpredicates().first().format() : QString();
    EXPECT_EQ(ruleText, c.format) << c.domain->id().toStdString() << " "
                                  << FilterFieldIDs::rawValue(c.condition.fieldID).toStdString();
  }
}

TEST(BuildPredicate, CatalogLookUpsThatAreMissingMatchNothing) {
  const MyCollectionDomain sets;
  const MyMinifiguresDomain figures;
  // Takes the single rule out of the nested group. It suits only rules that are kept: for a
  // dropped one the last part would be a base predicate.
  const auto alone = [](const Predicate& p) { return p.subpredicates().last().subpredicates().first().format(); };
  // No look-ups are passed at all. Dropping the rule instead would let the collection show every
  // set that is not trashed.
  EXPECT_EQ(alone(FQE::buildPredicate(sets, {rule(F::containsMinifig, O::equals, inventory("fig-001"))})),
            "FALSEPREDICATE");
  EXPECT_EQ(alone(FQE::buildPredicate(figures, {rule(F::containsPart, O::equals, V::string("973pr1"))})),
            "FALSEPREDICATE");
  // Without a resolver the colour groups do not restrict the part.
  EXPECT_EQ(alone(FQE::buildPredicate(sets, {rule(F::containsPart, O::equals, inventory("3001", {"red"}))})),
            R"(SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == "3001").@count > 0)");
}

TEST(BuildPredicate, LookUpsReceiveTheRuleAsWritten) {
  QStringList references;
  QList<FQE::InventoryFilterRequest> requests;
  // The reference must arrive as "3001:5", unsplit, because interpreting the colour is left to the
  // look-up.
  FQE::buildPredicate(MyMinifiguresDomain(), {rule(F::containsPart, O::equals, V::string("3001:5"))},
                      [&](const QString& reference) {
                        references.append(reference);
                        return QStringList();
                      });
  EXPECT_EQ(references, QStringList({"3001:5"}));
  // The empty arguments fill the figure and colour positions so that the lambda lands in the set
  // look-up's place.
  FQE::buildPredicate(MyCollectionDomain(), {rule(F::containsMinifigName, O::equals, inventory("luke", {"red"}))}, {},
                      {}, [&](const FQE::InventoryFilterRequest& request) {
                        requests.append(request);
                        return QStringList();
                      });
  // The checks below index the first request, so the count has to hold first. One request also
  // shows that the look-up runs once for one rule.
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].fieldID, F::containsMinifigName);
  EXPECT_EQ(requests[0].identifier, "luke");
  EXPECT_EQ(requests[0].colorGroupRawValues, QStringList({"red"}));
}

TEST(BuildPredicate, DaysAgoIsFixedAtTheCall) {
  // The clock is read before and after the build, so the cutoff must lie between the two readings.
  // Comparing with a single reading would fail whenever a millisecond passed in between.
  const QDateTime before = QDateTime::currentDateTime().addDays(-7);
  const Predicate predicate = build(MyCollectionDomain(), {FilterCondition::dateAddedWithin(7)});
  const QDateTime after = QDateTime::currentDateTime().addDays(-7);
  // Last part, then first member: the one rule inside the nested group.
  const Predicate within = predicate.subpredicates().last().subpredicates().first();
  EXPECT_EQ(within.leftExpression().keyPath(), "dateAdded");
  EXPECT_EQ(within.comparisonOperator(), Predicate::Operator::GreaterOrEqual);
  // The right-hand side is a constant, so a predicate kept for later goes on using the cutoff from
  // when it was built.
  const QDateTime cutoff = within.rightExpression().constantValue().toDateTime();
  EXPECT_GE(cutoff.toMSecsSinceEpoch(), before.toMSecsSinceEpoch());
  EXPECT_LE(cutoff.toMSecsSinceEpoch(), after.toMSecsSinceEpoch());
}

// ---- The predicates run against a small store ----

struct StoreCase {
  // Printed with the predicate's text when a case fails, since the cases share one assertion.
  const char* title;
  QList<FilterCondition> rules;
  QStringList expected;
};

class StoreRun : public ::testing::Test {
 protected:
  // Builds each case as the engine would and runs it on the entity named by the domain itself. The
  // store returns labels sorted, so the expected lists must be sorted too.
  void run(const FilterDomain& domain, const QList<StoreCase>& cases) {
    for (const StoreCase& c : cases) {
      const Predicate predicate = build(domain, c.rules);
      EXPECT_EQ(store_.match(domain.dataSource().entityName, predicate), c.expected)
          << c.title << ": " << predicate.format().toStdString();
    }
  }
  // GoogleTest creates a new fixture object for each test, so each one starts with its own freshly
  // filled in-memory database.
  test::CollectionStoreFixture store_;
};

TEST_F(StoreRun, MyCollection) {
  const auto local = test::CollectionStoreFixture::local;
  // Copy d is missing because it is trashed and the base predicate removes it, whatever the rules
  // say.
  const QStringList all{"a", "b", "c", "e", "f", "g"};
  // Negated rules keep copies that lack the value: g has no catalog set, yet it passes "year !=",
  // "theme !=" and "not retired". Rules on different fields narrow the result: the years 1999 and
  // 2001 give a and b, and the non-favourite rule leaves b. Copy f is in neither the "added
  // before" nor the "added after" results, so those two are not complements. Tracked parts split
  // three ways: a has more than one, e, f and g have none, and b and c have one each.
  run(MyCollectionDomain(),
      {
          {"no rules, trash left out", {}, all},
          {"year", {FilterCondition::year(O::equals, 1999)}, {"a"}},
          {"year !=, missing set included", {FilterCondition::year(O::notEquals, 1999)}, {"b", "c", "e", "f", "g"}},
          {"year range", {rule(F::year, O::inRange, V::integerRange(1999, 2010))}, {"a", "b", "f"}},
          {"year OR, AND favourite",
           {FilterCondition::year(O::equals, 1999), FilterCondition::year(O::equals, 2001),
            FilterCondition::isFavorite(false)},
           {"b"}},
          {"theme and its descendants", {FilterCondition::theme(O::equals, "Town")}, {"a", "b", "c"}},
          {"theme path", {FilterCondition::theme(O::equals, "town > POLICE")}, {"a"}},
          {"theme !=", {FilterCondition::theme(O::notEquals, "Town")}, {"e", "f", "g"}},
          {"pieces", {FilterCondition::pieceCount(O::greaterOrEqual, 500)}, {"a", "c", "f"}},
          {"set number", {FilterCondition::setNumber(O::contains, "4-")}, {"e"}},
          {"set number !=", {FilterCondition::setNumber(O::notEquals, "100-1")}, {"b", "c", "e", "f", "g"}},
          {"favourite", {FilterCondition::isFavorite(true)}, {"a"}},
          {"disposed", {FilterCondition::isDisposed(true)}, {"b"}},
          {"added on a day", {*FilterCondition::dateAdded(O::equals, local(2024, 3, 10, 8, 0))}, {"a"}},
          {"added after", {*FilterCondition::dateAdded(O::greaterThan, local(2024, 3, 11, 0, 0))}, {"b", "c", "e"}},
          {"added before", {*FilterCondition::dateAdded(O::lessThan, local(2024, 3, 11, 0, 0))}, {"a", "g"}},
          {"added within a week", {FilterCondition::dateAddedWithin(7)}, {"c"}},
          {"added before the last week", {rule(F::dateAdded, O::beforeLast, V::daysAgo(7))}, {"a", "b", "e", "g"}},
          {"acquisition", {rule(F::acquisitionType, O::equals, V::string("GIFT"))}, {"a"}},
          {"acquisition !=", {rule(F::acquisitionType, O::notEquals, V::string("gift"))}, {"b", "c", "e", "f", "g"}},
          {"acquisition empty", {rule(F::acquisitionType, O::isNil, V::none())}, {"c", "e", "f", "g"}},
          {"acquisition set", {rule(F::acquisitionType, O::isNotNil, V::none())}, {"a", "b"}},
          {"condition as stored", {FilterCondition::overallCondition(O::equals, "new")}, {"a"}},
          // A text that names no condition ("Mint", "") reads "Not Set", as no text does.
          {"condition empty", {rule(F::overallCondition, O::isNil, V::none())}, {"c", "e", "f", "g"}},
          {"condition set", {rule(F::overallCondition, O::isNotNil, V::none())}, {"a", "b"}},
          {"built status as stored", {rule(F::builtStatus, O::equals, V::string("partially_built"))}, {"a"}},
          {"sticker status as stored", {rule(F::stickerStatus, O::equals, V::string("no_stickers"))}, {"a"}},
          {"old picker text matches nothing", {rule(F::builtStatus, O::equals, V::string("partial"))}, {}},
          {"completeness", {rule(F::completeness, O::notEquals, V::string("complete"))}, {"b", "c", "e", "f", "g"}},
          {"price", {*FilterCondition::pricePaid(O::lessThan, 50)}, {"a"}},
          {"price exact decimal", {*FilterCondition::pricePaid(O::equals, 19.99)}, {"a"}},
          {"price range", {rule(F::pricePaid, O::inRange, *V::numberRange(10, 100))}, {"a", "b"}},
          {"price empty", {rule(F::pricePaid, O::isNil, V::none())}, {"c", "e", "f", "g"}},
          {"retired", {FilterCondition::retired(true)}, {"a"}},
          {"not retired", {FilterCondition::retired(false)}, {"b", "c", "e", "f", "g"}},
          {"parts tracked", {rule(F::partsTracked, O::greaterThan, V::integer(1))}, {"a"}},
          {"no parts tracked", {rule(F::partsTracked, O::equals, V::integer(0))}, {"e", "f", "g"}},
          {"part", {rule(F::containsPart, O::equals, inventory("3001"))}, {"a", "c"}},
          {"part in blue", {rule(F::containsPart, O::equals, inventory("3001", {"blue"}))}, {"a"}},
          {"part in no colour", {rule(F::containsPart, O::equals, inventory("3001", {"tan"}))}, {}},
          {"part name", {rule(F::containsPartName, O::equals, inventory("PLATE"))}, {"b"}},
          {"part text with colour", {rule(F::containsPart, O::equals, V::string("3001:1"))}, {"a"}},
          {"element number", {rule(F::containsPart, O::equals, V::string("300121"))}, {"a"}},
          {"minifigure via the catalog", {rule(F::containsMinifig, O::equals, inventory("fig-001"))}, {"a"}},
          {"minifigure name as text is dropped", {rule(F::containsMinifigName, O::equals, V::string("x"))}, all},
      });
}

TEST_F(StoreRun, MyMinifigures) {
  // The base predicates leave out the wish-listed fig-003 and the trashed fig-004. In the part
  // cases the matching figures come from figuresWith, not from part rows in the store, so changing
  // that helper changes these expectations.
  run(MyMinifiguresDomain(),
      {
          {"owned figures only", {}, {"fig-001", "fig-002", "fig-005"}},
          {"name", {FilterCondition::name(O::contains, "o")}, {"fig-001", "fig-005"}},
          {"name !=", {FilterCondition::name(O::notEquals, "pilot")}, {"fig-001", "fig-002"}},
          {"figure number", {rule(F::figNum, O::equals, V::string("FIG-002"))}, {"fig-002"}},
          {"favourite", {FilterCondition::isFavorite(true)}, {"fig-001"}},
          {"added recently", {FilterCondition::dateAddedWithin(7)}, {"fig-005"}},
          {"source", {rule(F::sourceType, O::equals, V::string("external"))}, {"fig-002"}},
          {"source empty", {rule(F::sourceType, O::isNil, V::none())}, {"fig-005"}},
          {"condition", {rule(F::overallCondition, O::equals, V::string("used"))}, {"fig-002"}},
          {"holds a part", {rule(F::containsPart, O::equals, V::string("973pr1"))}, {"fig-001"}},
          {"holds a part in a colour", {rule(F::containsPart, O::equals, V::string("3001:4"))}, {"fig-002"}},
          {"holds an unknown part", {rule(F::containsPart, O::equals, V::string("9999"))}, {}},
      });
}

TEST_F(StoreRun, MyParts) {
  // The line p2 owns nothing, so no rule can bring it back; that is why "Blue" gives an empty
  // result. In "quantity OR" the values 1 and 4 are alternatives on one field: p4 has 1 and p3 has
  // 4, while p1 has at least 2 but not 4.
  run(MyPartsDomain(),
      {
          {"owned lines only", {}, {"p1", "p3", "p4"}},
          {"part number", {rule(F::partNumber, O::equals, V::string("3001"))}, {"p1", "p4"}},
          {"part number !=", {rule(F::partNumber, O::notEquals, V::string("3001"))}, {"p3"}},
          {"part number ~", {rule(F::partNumber, O::contains, V::string("30"))}, {"p1", "p3", "p4"}},
          {"colour", {rule(F::colorName, O::equals, V::string("red"))}, {"p1", "p3", "p4"}},
          {"colour of an unowned line", {rule(F::colorName, O::equals, V::string("Blue"))}, {}},
          {"category", {rule(F::categoryName, O::contains, V::string("plate"))}, {"p3"}},
          {"quantity", {rule(F::quantityOwned, O::greaterOrEqual, V::integer(2))}, {"p1", "p3"}},
          {"quantity OR",
           {rule(F::quantityOwned, O::equals, V::integer(1)), rule(F::quantityOwned, O::equals, V::integer(4))},
           {"p3", "p4"}},
      });
}

// Sets the process time zone for one test.
class ScopedTimeZone {
 public:
  // Both members are read before the variable is overwritten. The flag is needed because qgetenv
  // returns an empty array for an unset variable as well as for an empty one.
  explicit ScopedTimeZone(const char* zone) : previous_(qgetenv("TZ")), hadZone_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    // Makes the C library take up the new value of TZ; setting the variable alone does not
    // guarantee that for later conversions.
    tzset();
  }
  // Puts back the earlier state exactly, removing the variable if it was not set, so that later
  // tests in the process see the original zone.
  ~ScopedTimeZone() {
    if (hadZone_)
      qputenv("TZ", previous_);
    else
      qunsetenv("TZ");
    // Needed after either branch, or the C library could go on using the test's zone.
    tzset();
  }

 private:
  QByteArray previous_;
  bool hadZone_;
};

// A plain TEST rather than TEST_F on StoreRun, whose store would already be filled before the body
// could change the zone.
TEST(StoreRunInAnotherTimeZone, DateEqualsMeansTheLocalCalendarDay) {
  // Must come before the store, whose rows are given in local time. Destruction runs in reverse,
  // so the store is gone before the zone is restored.
  const ScopedTimeZone zone("Pacific/Auckland");
  test::CollectionStoreFixture store;
  const auto local = test::CollectionStoreFixture::local;
  // a was added 23:30 on 10 March and b 00:30 on 11 March, local time: the same day in UTC.
  const auto addedOn = [&](const QDateTime& day) {
    // Captures the store by reference and builds a new predicate for each day, with the usual
    // trash rule included.
    return store.match("BrickSet", build(MyCollectionDomain(), {*FilterCondition::dateAdded(O::equals, day)}));
  };
  // The time of day in the rule does not count: 01:00 finds the copy added at 23:30 that day.
  // Auckland is 13 hours ahead of UTC in March, so the two copies were added at 10:30 and 11:30
  // UTC on 10 March; comparing UTC days would return both.
  EXPECT_EQ(addedOn(local(2024, 3, 10, 1, 0)), QStringList({"a"}));
  EXPECT_EQ(addedOn(local(2024, 3, 11, 23, 0)), QStringList({"b"}));
}

}  // namespace
}  // namespace pellworth
