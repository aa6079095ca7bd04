/*
 * Drives the adapter against a loopback server whose status and body a test can change between
 * calls, so one adapter can be led through good tables, stale ones and failed loads. The handler
 * records what it receives, and the tests read that record together with the budget's count to
 * tell an answer from the cached table from a fresh load. Advancing wall_ ages the table, which
 * lets its one-day life be checked to the second.
 */
#include "PriceAdapters/RapidAPIAdapter.h"
#include "Providers/PricingProviderError.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

using namespace test;

class RapidAPIAdapterTest : public AdapterTest {
 protected:
  void SetUp() override {
    pointServiceAt("rapidapi");
    credentials_["api_key"] = "rapid-key-5678";
    // The handler reads status_ and body_ when a request arrives, not when it is registered, so a
    // test can change either one between two fetches.
    server_.server().Get("/", [this](const httplib::Request& request, httplib::Response& response) {
      requests_.add(request);
      response.status = status_;
      response.set_content(body_, "application/json");
    });
  }

  // Each call builds an adapter that has no table yet, so a test about caching must hold on to one
  // adapter instead of calling this again.
  std::unique_ptr<RapidAPIAdapter> makeAdapter(qint64 dailyLimit = 100) {
    return std::make_unique<RapidAPIAdapter>(loader(), makeBudget("rapidapi", dailyLimit), context());
  }

  int status_ = 200;
  std::string body_ = testData("rapidapi_table.json");
};

TEST_F(RapidAPIAdapterTest, OneRowGivesNewAndUsedResults) {
  const QList<PriceResult> results = makeAdapter()->fetchPrices("75192-1");
  ASSERT_EQ(results.size(), 2);
  const SeenRequest request = requests_.last();
  EXPECT_EQ(request.target, "/");
  // The host header carries the host of the configured address alone, without the loopback
  // server's port.
  EXPECT_EQ(request.header("x-rapidapi-host"), "127.0.0.1");
  EXPECT_EQ(request.header("x-rapidapi-key"), "rapid-key-5678");
  // The loader is asked for this one key, once per load.
  EXPECT_EQ(loaded_, QStringList{"api_key"});
  EXPECT_EQ(request.header("Accept"), "application/json");
  EXPECT_EQ(results[0].condition, PricingCondition::new_);
  EXPECT_EQ(results[0].avgPrice, dec("799.9"));
  EXPECT_EQ(results[0].quantitySold, 31);
  EXPECT_EQ(results[1].condition, PricingCondition::used);
  EXPECT_EQ(results[1].avgPrice, dec("612.5"));
  EXPECT_EQ(results[1].quantitySold, 12);
  for (const PriceResult& result : results) {
    EXPECT_EQ(result.guideType, PricingGuideType::sold);
    EXPECT_EQ(result.currency, "EUR");
    EXPECT_EQ(result.providerName, "rapidapi");
    EXPECT_FALSE(result.minPrice);
    EXPECT_FALSE(result.totalQuantity);
  }
}

TEST_F(RapidAPIAdapterTest, RowsWithoutPricesAndUnknownSets) {
  // All lookups below share this adapter, so they are answered from one load, as the final counts
  // of one request and one budgeted call show.
  auto adapter = makeAdapter();
  const QList<PriceResult> usedOnly = adapter->fetchPrices("10179-1");
  ASSERT_EQ(usedOnly.size(), 1);
  EXPECT_EQ(usedOnly[0].condition, PricingCondition::used);
  EXPECT_EQ(usedOnly[0].avgPrice, dec("12.50"));
  EXPECT_EQ(usedOnly[0].quantitySold, 4);
  // A set with nothing to report gives an empty list, not an error.
  EXPECT_TRUE(adapter->fetchPrices("6080-1").isEmpty());
  EXPECT_TRUE(adapter->fetchPrices("99999-1").isEmpty());
  EXPECT_TRUE(adapter->fetchPrices("75192").isEmpty());  // no normalising
  // The later of two rows for one set is served.
  const QList<PriceResult> later = adapter->fetchPrices("42-1");
  ASSERT_EQ(later.size(), 2);
  EXPECT_EQ(later[0].avgPrice, dec("2"));
  EXPECT_EQ(requests_.count(), 1u);
  EXPECT_EQ(budget_->usedToday(), 1);
}

TEST_F(RapidAPIAdapterTest, TableLivesForADay) {
  auto adapter = makeAdapter();
  adapter->fetchPrices("75192-1");
  // One second short of a day the table is still served. The next second brings its age to exactly
  // 86400, which already counts as stale, so a table is fresh only while it is younger than that.
  wall_.advanceSeconds(86399);
  adapter->fetchPrices("75192-1");
  EXPECT_EQ(requests_.count(), 1u);
  wall_.advanceSeconds(1);
  adapter->fetchPrices("75192-1");
  EXPECT_EQ(requests_.count(), 2u);
  EXPECT_EQ(budget_->usedToday(), 1);  // the second load counted on the new UTC day
}

TEST_F(RapidAPIAdapterTest, FreshTableNeedsNoKeyButStatusStillReportsIt) {
  auto adapter = makeAdapter();
  adapter->fetchPrices("75192-1");
  // With a fresh table the key is not needed, so removing it leaves fetches working.
  // credentialStatus() looks at the key itself and ignores the table.
  credentials_.remove("api_key");
  EXPECT_EQ(adapter->fetchPrices("75192-1").size(), 2);
  EXPECT_EQ(adapter->credentialStatus(), "RapidAPI key not configured.");
  // An empty key is reported like an absent one, while a loader that throws gets its own message
  // below.
  credentials_["api_key"] = "";
  EXPECT_EQ(adapter->credentialStatus(), "RapidAPI key not configured.");
  loaderThrows_ = true;
  EXPECT_EQ(adapter->credentialStatus(), "Failed to load RapidAPI credentials.");
  // A new adapter has no table and needs the key.
  EXPECT_THROW(makeAdapter()->fetchPrices("75192-1"), std::runtime_error);
}

TEST_F(RapidAPIAdapterTest, BatchLoadsTheTableOnceWithOneFetchDate) {
  auto adapter = makeAdapter();
  EXPECT_TRUE(adapter->fetchPricesBatch({}).isEmpty());
  EXPECT_EQ(requests_.count(), 1u);  // an empty batch still loads a stale table
  // Results follow the order of the request and repeat for a repeated set. 10179-1 gives one
  // result, "missing" none, 75192-1 two and the second 10179-1 one more, four in all.
  const QList<PriceResult> results = adapter->fetchPricesBatch({"10179-1", "missing", "75192-1", "10179-1"});
  QStringList sets;
  for (const PriceResult& result : results) {
    sets.append(result.setNumber);
    EXPECT_EQ(result.fetchDate, results.first().fetchDate);
  }
  EXPECT_EQ(sets, (QStringList{"10179-1", "75192-1", "75192-1", "10179-1"}));
  EXPECT_EQ(requests_.count(), 1u);
}

TEST_F(RapidAPIAdapterTest, FailedLoadsFailTheWholeBatchAndKeepTheOldTable) {
  // This row has no sold_sets_used. One incomplete row rejects the whole table, so the batch
  // throws instead of returning what it could read.
  body_ =
      R"([{"set_number": "1-1", "set_name": "x", "set_year": 2000, "price_new": "1", "sold_sets_new": 1, "price_used": "1"}])";
  auto adapter = makeAdapter();
  EXPECT_THROW(adapter->fetchPricesBatch({"1-1", "75192-1"}), HTTPClient::HTTPError);
  // All the keys are present here, but price_new is a number where the table carries prices as
  // strings, and that is rejected too.
  body_ =
      R"([{"set_number": "1-1", "set_name": "x", "set_year": 2000, "price_new": 1, "sold_sets_new": 1, "price_used": "1", "sold_sets_used": 1}])";
  EXPECT_THROW(adapter->fetchPrices("1-1"), HTTPClient::HTTPError);
  body_ = "[]";
  EXPECT_TRUE(adapter->fetchPrices("75192-1").isEmpty());  // an empty table is cached like any other
  // The server's failure goes unnoticed because the empty table is still fresh and no request is
  // sent.
  status_ = 500;
  EXPECT_TRUE(adapter->fetchPrices("75192-1").isEmpty());
  // Two rejected tables and one empty one make three requests. The budget also stands at three, so
  // a load that fails after sending still uses up a call.
  EXPECT_EQ(requests_.count(), 3u);
  EXPECT_EQ(budget_->usedToday(), 3);
  // Once a day has passed the old table is no fallback: the failed reload is thrown to the caller.
  wall_.advanceSeconds(86400);
  EXPECT_THROW(adapter->fetchPrices("75192-1"), HTTPClient::HTTPError);
  EXPECT_EQ(requests_.count(), 4u);
}

TEST_F(RapidAPIAdapterTest, KeyAndBudgetAreCheckedBeforeSending) {
  credentials_["api_key"] = "";
  try {
    makeAdapter()->fetchPrices("1");
    // FAIL() returns from the test, so getting here means the fetch did not throw.
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.localizedDescription(), "Missing credentials for RapidAPI. Please configure them in Settings.");
  }
  credentials_["api_key"] = "k3y-value";
  try {
    // A limit of 0 refuses the very first call, with a message of its own.
    makeAdapter(0)->fetchPrices("1");
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.localizedDescription(),
              "Daily API call limit reached for RapidAPI LEGO Prices. Please try again tomorrow.");
  }
  loaderThrows_ = true;
  // An exception from the loader reaches the caller. The count below shows that none of the three
  // refusals sent a request.
  EXPECT_THROW(makeAdapter()->fetchPrices("1"), std::runtime_error);
  EXPECT_EQ(requests_.count(), 0u);
}

}  // namespace
}  // namespace pellworth
