#include "CatalogTestSupport.h"
#include "Services/Rebrickable/CatalogInterruption.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace pellworth;
using namespace pellworth::test;

namespace {

// Eight threads keep querying the shared catalog while it is replaced, reset
// and refilled: a running query keeps the instance it took, and every answer is
// that of a whole catalog.
TEST(RebrickableCatalogConcurrency, QueriesSurviveReplacingTheSharedCatalog) {
  CatalogFixture first;
  CatalogFixture second;
  second.execute(QStringLiteral("DELETE FROM sets WHERE set_num = '0000-1'"));
  RebrickableCatalog::replaceShared(first.open());

  std::atomic<bool> stop{false};
  std::atomic<int> queries{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      while (!stop.load()) {
        const std::shared_ptr<RebrickableCatalog> catalog = RebrickableCatalog::shared();
        if (!catalog) continue;
        const int sets = catalog->setCount();
        if (sets != 12 && sets != 11) ++wrong;
        if (catalog->browseParts(QString(), std::nullopt, {}, 1000).size() != 20) ++wrong;
        RebrickableCatalog::IdentifyCriteria red;
        red.colorGroups = {ColorGroup(t % 2 == 0 ? ColorGroup::red : ColorGroup::yellow)};
        if (catalog->identifySets(red, 200).size() != 3) ++wrong;
        if (catalog->themeTree().size() != 4) ++wrong;
        ++queries;
      }
    });
  }
  for (int round = 0; round < 40; ++round) {
    RebrickableCatalog::replaceShared(round % 2 == 0 ? second.open() : first.open());
    if (round % 10 == 9) {
      RebrickableCatalog::resetShared();
      RebrickableCatalog::replaceShared(first.open());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();
  RebrickableCatalog::resetShared();

  EXPECT_GT(queries.load(), 8);
  EXPECT_EQ(wrong.load(), 0);
}

TEST(RebrickableCatalogConcurrency, SharedSlotIsLoadedOnceAndResetOnDemand) {
  RebrickableCatalog::resetShared();
  // No catalog in the test profile: absent, and not retried until reset.
  EXPECT_FALSE(RebrickableCatalog::shared());
  CatalogFixture fixture;
  RebrickableCatalog::replaceShared(fixture.open());
  const auto held = RebrickableCatalog::shared();
  ASSERT_TRUE(held);
  RebrickableCatalog::resetShared();
  // The holder keeps a working catalog after the slot lets go of it.
  EXPECT_EQ(held->setCount(), 12);
  EXPECT_FALSE(RebrickableCatalog::shared());
  RebrickableCatalog::resetShared();
}

}  // namespace

namespace {

// Work that a newer request replaced stops inside its statement: a count over many lines answers
// nothing once its token is cancelled, and the connection serves the next query whole.
TEST(RebrickableCatalogConcurrency, AStatementOfSupersededWorkStops) {
  CatalogFixture fixture({.extraRows = QStringLiteral(
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)\n"
                              "INSERT INTO inventory_parts SELECT 1, '3001', 4, 1, 0, NULL FROM n;")});
  const auto catalog = fixture.open();
  catalog->setFastPathsEnabled(false);
  RebrickableCatalog::IdentifyCriteria criteria;
  criteria.partFilters = {RebrickableCatalog::IdentifyPartFilter(
      {RebrickableCatalog::IdentifyPartFilter::KindCase::searchTerm, QStringLiteral("brick")}, QString(), {})};
  const int whole = catalog->identifySetCount(criteria);
  ASSERT_GT(whole, 0);
  const CancellationToken superseded = CancellationToken::create();
  superseded.cancel();
  {
    const CatalogInterruption interruption(superseded);
    EXPECT_EQ(catalog->identifySetCount(criteria), 0);
  }
  EXPECT_EQ(catalog->identifySetCount(criteria), whole);
}

}  // namespace
