/*
 * Checks the predicate text that a smart collection's domain id and rules turn into, with and
 * without the parts catalog. The predicate function takes no catalog argument and reads the
 * process-wide RebrickableCatalog, so each test first puts that into the state it wants. Results
 * are compared as formatted strings, so the quotes in the expected text matter.
 */
#include "CatalogTestSupport.h"

#include "Services/Rebrickable/SmartCollectionFetchPredicate.h"

using namespace pellworth;
using namespace pellworth::test;

namespace {

FilterCondition containsMinifig(const char* figNum) {
  FilterValue::InventoryFilter filter;
  filter.identifier = QString::fromUtf8(figNum);
  return FilterCondition::make(FilterFieldID::containsMinifig, FilterOperator::equals,
                               FilterValue::inventoryFilter(filter));
}

FilterCondition minifigContainsPart(const char* part) {
  return FilterCondition::make(FilterFieldID::containsPart, FilterOperator::equals,
                               FilterValue::string(QString::fromUtf8(part)));
}

class SmartCollectionFetchPredicateTest : public ::testing::Test {
 protected:
  // The shared catalog outlives a test, so it is dropped here even after a failed assertion.
  void TearDown() override { RebrickableCatalog::resetShared(); }
};

TEST_F(SmartCollectionFetchPredicateTest, DomainDefaultsToTheCollectionAndUnknownIdsMatchNothing) {
  RebrickableCatalog::resetShared();
  EXPECT_EQ(smartCollectionFetchPredicate(std::nullopt, {}).format(), QStringLiteral("isTrashed == NO"));
  EXPECT_EQ(smartCollectionFetchPredicate(QStringLiteral("nope"), {}).format(), QStringLiteral("FALSEPREDICATE"));
}

TEST_F(SmartCollectionFetchPredicateTest, CatalogLookupsAnswerFromTheSharedCatalog) {
  CatalogFixture fixture;
  RebrickableCatalog::replaceShared(fixture.open());
  const QString sets = smartCollectionFetchPredicate(std::nullopt, {containsMinifig("fig-000002")}).format();
  // With its quotes the number must stand as a whole identifier, not as part of a longer one.
  EXPECT_TRUE(sets.contains(QStringLiteral("\"6001-1\""))) << sets.toStdString();
  // An element number names a part in a colour: 7000001 is 973pr1 in blue.
  const QString figs =
      smartCollectionFetchPredicate(QStringLiteral("myMinifigures"), {minifigContainsPart("7000001")}).format();
  EXPECT_TRUE(figs.contains(QStringLiteral("\"fig-000001\""))) << figs.toStdString();
  // Searched without quotes, so the other figure may not appear in any form.
  EXPECT_FALSE(figs.contains(QStringLiteral("fig-000002"))) << figs.toStdString();
}

TEST_F(SmartCollectionFetchPredicateTest, WithoutACatalogCatalogRulesMatchNothing) {
  RebrickableCatalog::resetShared();
  const QString sets = smartCollectionFetchPredicate(std::nullopt, {containsMinifig("fig-000002")}).format();
  // Looked for inside the text, as the domain's own condition may stand beside the rule's.
  EXPECT_TRUE(sets.contains(QStringLiteral("FALSEPREDICATE"))) << sets.toStdString();
  const QString figs =
      smartCollectionFetchPredicate(QStringLiteral("myMinifigures"), {minifigContainsPart("973pr1")}).format();
  EXPECT_TRUE(figs.contains(QStringLiteral("FALSEPREDICATE"))) << figs.toStdString();
}

}  // namespace
