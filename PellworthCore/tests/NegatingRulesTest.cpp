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

FilterCondition rule(F field, O op, const FilterValue& value) { return FilterCondition::make(field, op, value); }

// The sets both fixtures hold with the same number, year, pieces and theme, and owned
// (not trashed) copies of them in the store: a → 100-1, b → 101-1, c → 102-1.
const QHash<QString, QString> kCopies{{"a", "100-1"}, {"b", "101-1"}, {"c", "102-1"}};

QStringList catalogMatches(test::CatalogFixture& catalog, const QList<FilterCondition>& rules) {
  const auto query = FilterQueryEngine::buildSQL(AllSetsDomain(), rules, {}, {});
  return catalog.query("SELECT DISTINCT s.set_num FROM " + *AllSetsDomain().baseSQLFrom() +
                           " WHERE s.set_num IN ('100-1', '101-1', '102-1') AND ",
                       "(" + query.whereClause + ")", query.params);
}

QStringList storeMatches(test::CollectionStoreFixture& store, const QList<FilterCondition>& rules) {
  const Predicate predicate = FilterQueryEngine::buildPredicate(MyCollectionDomain(), rules, {}, {}, {});
  QStringList numbers;
  for (const QString& copy : store.match(MyCollectionDomain().dataSource().entityName, predicate))
    if (kCopies.contains(copy)) numbers.append(kCopies.value(copy));
  numbers.sort();
  return numbers;
}

// Rules on one field that leave values out ("is not", "does not contain", "is not empty") must
// all hold: "is not CASTLE" and "is not TOWN" is neither, never everything. The others stay
// alternatives, and the alternatives as one must hold beside the negating rules. The catalog's
// SQL and the store's predicate answer alike on the same sets.
TEST(NegatingRules, OnOneFieldAllHoldInTheCatalogAndInTheStore) {
  const struct {
    const char* title;
    QList<FilterCondition> rules;
    QStringList expected;
  } cases[] = {
      {"is not, twice",
       {FilterCondition::setNumber(O::notEquals, "100-1"), FilterCondition::setNumber(O::notEquals, "102-1")},
       {"101-1"}},
      {"is not, alone", {FilterCondition::setNumber(O::notEquals, "102-1")}, {"100-1", "101-1"}},
      {"is, twice", {FilterCondition::setNumber(O::equals, "100-1"), FilterCondition::setNumber(O::equals, "101-1")},
       {"100-1", "101-1"}},
      {"does not contain, twice",
       {FilterCondition::setNumber(O::notContains, "100"), FilterCondition::setNumber(O::notContains, "102")},
       {"101-1"}},
      {"contains and does not contain",
       {FilterCondition::setNumber(O::contains, "10"), FilterCondition::setNumber(O::notContains, "101")},
       {"100-1", "102-1"}},
      {"contains twice and is not",
       {FilterCondition::setNumber(O::contains, "100"), FilterCondition::setNumber(O::notEquals, "101-1"),
        FilterCondition::setNumber(O::contains, "101")},
       {"100-1"}},
      {"is not empty and is not",
       {rule(F::setNumber, O::isNotNil, V::none()), FilterCondition::setNumber(O::notEquals, "102-1")},
       {"100-1", "101-1"}},
      {"year is not, twice", {FilterCondition::year(O::notEquals, 1999), FilterCondition::year(O::notEquals, 2001)},
       {"102-1"}},
      {"year comparisons stay alternatives",
       {FilterCondition::year(O::greaterThan, 2010), FilterCondition::year(O::lessThan, 2000)},
       {"100-1", "102-1"}},
      {"year at least and is not",
       {FilterCondition::year(O::notEquals, 2015), FilterCondition::year(O::greaterOrEqual, 2000)},
       {"101-1"}},
      {"pieces is not, twice",
       {FilterCondition::pieceCount(O::notEquals, 500), FilterCondition::pieceCount(O::notEquals, 120)},
       {"102-1"}},
      {"theme is not, twice",
       {FilterCondition::theme(O::notEquals, "Town > Police"), FilterCondition::theme(O::notEquals, "Town > Fire")},
       {"102-1"}},
      {"theme is, twice",
       {FilterCondition::theme(O::equals, "Town > Police"), FilterCondition::theme(O::equals, "Town > Fire")},
       {"100-1", "101-1"}},
      {"two fields, each with negating rules",
       {FilterCondition::setNumber(O::notEquals, "101-1"), FilterCondition::year(O::notEquals, 1999),
        FilterCondition::setNumber(O::notContains, "100")},
       {"102-1"}},
  };
  test::CatalogFixture catalog;
  test::CollectionStoreFixture store;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(catalogMatches(catalog, c.rules), c.expected);
    EXPECT_EQ(storeMatches(store, c.rules), c.expected);
  }
}

}  // namespace
}  // namespace pellworth
