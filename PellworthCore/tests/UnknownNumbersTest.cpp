/*
 * Checks that a year or piece count of 0 is treated as unknown in both ways a filter rule is
 * carried out here: as a predicate over stored copies and as an SQL where clause over the catalog.
 * One table of rules drives both tests, so the two paths must agree on each row. Each test adds a
 * set with two zeros, runs the table, then asks a few rules that known values should answer.
 */
#include "SmartCollections/FilterDomains.h"
#include "SmartCollections/FilterQueryEngine.h"

#include "CatalogFixture.h"
#include "CollectionStoreFixture.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

using F = FilterFieldID;
using O = FilterOperator;
using V = FilterValue;

// A set the catalog lacks comes in with year 0 and 0 pieces: number rules take these for
// empty values, as they take a copy without a set ("g" in the store), in both kinds of
// domain. `matches` is whether such a set is found.
struct Case {
  const char* title;
  FilterCondition rule;
  bool matches;
};

// Taken as a plain number, 0 would pass each rule here that expects false: 0 < 2000, 0 >= -5, 0
// within -1.5 to 2000. The row "year != 0" turns the other way: a plain 0 would fail it, but an
// empty value differs from any number and passes.
const QList<Case> kCases{
    {"year <", FilterCondition::year(O::lessThan, 2000), false},
    {"year <=", FilterCondition::year(O::lessOrEqual, 1999), false},
    {"year = 0", FilterCondition::year(O::equals, 0), false},
    {"year >= negative", FilterCondition::year(O::greaterOrEqual, -5), false},
    {"year > negative", FilterCondition::year(O::greaterThan, -1), false},
    {"year between", FilterCondition::make(F::year, O::inRange, V::integerRange(0, 2000)), false},
    {"year between numbers", FilterCondition::make(F::year, O::inRange, *V::numberRange(-1.5, 2000)), false},
    {"year !=", FilterCondition::year(O::notEquals, 1999), true},
    {"year != 0", FilterCondition::year(O::notEquals, 0), true},
    {"pieces <", FilterCondition::pieceCount(O::lessThan, 100), false},
    {"pieces < number", FilterCondition::make(F::pieceCount, O::lessThan, *V::number(10.5)), false},
    {"pieces = 0", FilterCondition::pieceCount(O::equals, 0), false},
    {"pieces <= 0", FilterCondition::pieceCount(O::lessOrEqual, 0), false},
    {"pieces between", FilterCondition::make(F::pieceCount, O::inRange, V::integerRange(0, 10)), false},
    {"pieces !=", FilterCondition::pieceCount(O::notEquals, 500), true},
};

TEST(UnknownNumbers, MySetsTakeThemForEmptyValues) {
  test::CollectionStoreFixture store;
  store.addCopy("u", "99999-9", 0, 0);
  const MyCollectionDomain domain;
  for (const Case& c : kCases) {
    const Predicate predicate = FilterQueryEngine::buildPredicate(domain, {c.rule});
    const QStringList found = store.match("BrickSet", predicate);
    EXPECT_EQ(found.contains("u"), c.matches) << c.title << ": " << predicate.format().toStdString();
    EXPECT_EQ(found.contains("g"), c.matches) << c.title << ": the copy without a set";
  }
  // Known values still answer as before.
  const auto found = [&](const FilterCondition& rule) {
    return store.match("BrickSet", FilterQueryEngine::buildPredicate(domain, {rule}));
  };
  EXPECT_EQ(found(FilterCondition::year(O::lessThan, 2000)), (QStringList{"a"}));
  // The not-equals rule finds both "g" and "u", while the less-than rules before and after it find
  // neither.
  EXPECT_EQ(found(FilterCondition::year(O::notEquals, 1999)), (QStringList{"b", "c", "e", "f", "g", "u"}));
  EXPECT_EQ(found(FilterCondition::pieceCount(O::lessThan, 200)), (QStringList{"b", "e"}));
}

TEST(UnknownNumbers, CatalogSetsTakeThemForEmptyValues) {
  test::CatalogFixture catalog;
  catalog.addSet("99999-9", 0, 0);
  const AllSetsDomain domain;
  // Ends in WHERE to take the clause that buildSQL() returns, and relies on baseSQLFrom() making
  // the set table known as s.
  const QString select = "SELECT s.set_num FROM " + *domain.baseSQLFrom() + " WHERE ";
  for (const Case& c : kCases) {
    const auto query = FilterQueryEngine::buildSQL(domain, {c.rule}, {}, {});
    const QStringList found = catalog.query(select, query.whereClause, query.params);
    EXPECT_EQ(found.contains("99999-9"), c.matches) << c.title << ": " << query.whereClause.toStdString();
  }
  const auto found = [&](const FilterCondition& rule) {
    const auto query = FilterQueryEngine::buildSQL(domain, {rule}, {}, {});
    return catalog.query(select, query.whereClause, query.params);
  };
  // The added set must stay out of this answer although its stored year, 0, is below 2000.
  EXPECT_EQ(found(FilterCondition::year(O::lessThan, 2000)), (QStringList{"100-1", "103-1"}));
  // A catalog set without pieces has no count either.
  EXPECT_EQ(found(FilterCondition::pieceCount(O::lessThan, 100)), (QStringList{"104-1"}));
}

}  // namespace
}  // namespace pellworth
