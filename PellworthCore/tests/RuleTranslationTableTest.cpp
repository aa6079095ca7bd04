/*
 * Walks through every registered domain, field and operator, and proves that each combination is
 * translated and accepted by its backend. Catalog domains go through buildSQL and are run as
 * queries, and collection domains go through buildPredicate and are compiled by the store. Sample
 * rules come from sampleRule, and stub lookups stand in for the searches that rules on colours,
 * figures or contents need.
 */
#include "SmartCollections/FilterDomainRegistry.h"
#include "SmartCollections/FilterQueryEngine.h"

#include "CatalogFixture.h"
#include "CollectionStoreFixture.h"
#include "QtPrinters.h"
#include "RuleSamples.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

// Every field a catalog domain offers, with every operator it offers, gives a clause that runs.
TEST(RuleTranslationTable, EveryCatalogFieldAndOperatorBecomesRunnableSQL) {
  test::CatalogFixture catalog;
  // Resolves any colour text to the one id 4, so colour rules get a non-empty list.
  const auto red = [](const QString&) { return QList<qint64>{4}; };
  int translated = 0;
  for (const FilterDomain* domain : FilterDomainRegistry::allDomains()) {
    if (domain->dataSource().kind != FilterDataSource::Kind::sqlite) continue;
    for (const FilterField& field : domain->fields()) {
      for (FilterOperator op : field.operators) {
        const FilterCondition rule = test::sampleRule(field, op);
        const auto query = FilterQueryEngine::buildSQL(*domain, {rule}, {}, {}, red);
        const std::string where = domain->id().toStdString() + "." + FilterFieldIDs::rawValue(field.id).toStdString() +
                                  " " + FilterOperators::rawValue(op).toStdString();
        // 1=1 is the clause of a query without conditions, so finding it here means the rule left
        // no trace.
        EXPECT_NE(query.whereClause, "1=1") << where << " was dropped";
        // Running the query checks column names and parameter binding. The number of rows does not
        // matter.
        catalog.query("SELECT COUNT(*) FROM " + *domain->baseSQLFrom() + " WHERE ", query.whereClause, query.params);
        ++translated;
      }
    }
  }
  // The fixed total catches a loop that skips fields or domains without failing. It changes
  // whenever a catalog field or operator is added or removed.
  EXPECT_EQ(translated, 56);
}

// Every field a collection domain offers, with every operator it offers, gives a rule predicate
// the store can evaluate.
TEST(RuleTranslationTable, EveryCollectionFieldAndOperatorBecomesAStorePredicate) {
  test::CollectionStoreFixture store;
  const auto red = [](const QString&) { return QList<qint64>{4}; };
  const auto figures = [](const QString&) { return QStringList{"fig-001"}; };
  const auto sets = [](const FilterQueryEngine::InventoryFilterRequest&) { return QStringList{"100-1"}; };
  int translated = 0;
  for (const FilterDomain* domain : FilterDomainRegistry::allDomains()) {
    if (domain->dataSource().kind != FilterDataSource::Kind::coreData) continue;
    for (const FilterField& field : domain->fields()) {
      for (FilterOperator op : field.operators) {
        const Predicate predicate =
            FilterQueryEngine::buildPredicate(*domain, {test::sampleRule(field, op)}, figures, red, sets);
        const std::string where = domain->id().toStdString() + "." + FilterFieldIDs::rawValue(field.id).toStdString() +
                                  " " + FilterOperators::rawValue(op).toStdString();
        // The domain's own base predicates come along each time, so a translated rule shows up as
        // exactly one more.
        EXPECT_EQ(predicate.subpredicates().size(), domain->basePredicates().size() + 1) << where << " was dropped";
        EXPECT_NO_THROW(store.compile(domain->dataSource().entityName, predicate))
            << where << ": " << predicate.format().toStdString();
        ++translated;
      }
    }
  }
  EXPECT_EQ(translated, 99);
}

}  // namespace
}  // namespace pellworth
