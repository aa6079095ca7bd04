/*
 * Tests BrickOwlAdapter against a local HTTP server that answers its two steps: a lookup that
 * turns a set number into catalog ids, then a lookup of one id for its cheapest price. Tests
 * change the canned status and bodies between fetches, often on one adapter, because found ids are
 * remembered per adapter. The recorded requests and the daily count show which steps really ran.
 */
#include "PriceAdapters/BrickOwlAdapter.h"
#include "Providers/PricingProviderError.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

using namespace test;

class BrickOwlAdapterTest : public AdapterTest {
 protected:
  void SetUp() override {
    pointServiceAt("brickowl");
    // The space, plus, slash, equals sign and ampersand have a meaning in query strings, so the
    // key arrives intact only if it is percent-encoded.
    credentials_["api_key"] = "owl key+/=&";
    server_.server().Get("/v1/catalog/id_lookup", [this](const httplib::Request& request, httplib::Response& response) {
      requests_.add(request);
      response.status = lookupStatus_;
      response.set_content(lookupBody_, "application/json");
    });
    server_.server().Get("/v1/catalog/lookup", [this](const httplib::Request& request, httplib::Response& response) {
      requests_.add(request);
      response.set_content(itemBody_, "application/json");
    });
  }

  std::unique_ptr<BrickOwlAdapter> makeAdapter(qint64 dailyLimit = 100) {
    return std::make_unique<BrickOwlAdapter>(loader(), makeBudget("brickowl", dailyLimit), context());
  }

  // Counts the first step only. Comparing it with the total number of requests shows whether an id
  // came from the cache.
  size_t lookups() const {
    size_t count = 0;
    for (const SeenRequest& request : requests_.all()) count += request.path == "/v1/catalog/id_lookup";
    return count;
  }

  int lookupStatus_ = 200;
  // Two ids are offered on purpose: the adapter is expected to go on with the first and ignore the
  // second.
  std::string lookupBody_ = R"({"boids": ["737171", "999999"]})";
  std::string itemBody_ = R"({"boid": "737171", "name": "Millennium Falcon", "type": "Set", "cheapest_gbp": "12.50"})";
};

// The service gives a single price, which fills both the average and the minimum: 12.50 appears in
// each, while the maximum and weighted average stay absent. The result is labelled as used stock
// in GBP.
TEST_F(BrickOwlAdapterTest, TwoStepsGiveTheCheapestOffer) {
  const QList<PriceResult> results = makeAdapter()->fetchPrices("75192-1");
  ASSERT_EQ(results.size(), 1);
  const std::vector<SeenRequest> seen = requests_.all();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(loaded_, QStringList{"api_key"});
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(queryPairs(seen[0].target),
            (Pairs{{"key", "owl key+/=&"}, {"id", "75192-1"}, {"type", "Set"}, {"id_type", "set_number"}}));
  EXPECT_EQ(queryPairs(seen[1].target), (Pairs{{"key", "owl key+/=&"}, {"boid", "737171"}}));
  const PriceResult& result = results.first();
  EXPECT_EQ(result.setNumber, "75192-1");
  EXPECT_EQ(result.condition, PricingCondition::used);
  EXPECT_EQ(result.guideType, PricingGuideType::stock);
  EXPECT_EQ(result.avgPrice, Decimal::fromString(u"12.5"));
  EXPECT_EQ(result.minPrice, Decimal::fromString(u"12.5"));
  EXPECT_FALSE(result.maxPrice);
  EXPECT_FALSE(result.qtyAvgPrice);
  EXPECT_EQ(result.currency, "GBP");
  EXPECT_EQ(result.providerName, "brickowl");
  EXPECT_EQ(budget_->usedToday(), 2);
}

TEST_F(BrickOwlAdapterTest, FoundIdsAreCachedMissingOnesAskedAgain) {
  auto adapter = makeAdapter();
  adapter->fetchPrices("75192-1");
  adapter->fetchPrices("75192-1");
  EXPECT_EQ(lookups(), 1u);
  // The first fetch takes two requests and the second only one, since the id is already known.
  EXPECT_EQ(budget_->usedToday(), 3);

  lookupBody_ = R"({"boids": []})";
  EXPECT_TRUE(adapter->fetchPrices("0000-1").isEmpty());
  // An empty id list is not cached, so a set added to the catalog later can still be found. Two
  // more lookups bring the count from 1 to 3.
  EXPECT_TRUE(adapter->fetchPrices("0000-1").isEmpty());
  EXPECT_EQ(lookups(), 3u);
  EXPECT_EQ(requests_.count(), 5u);  // no catalog lookup without an id
}

// A price that is absent, null or unreadable text gives an empty list, not an error. The id is
// looked up once and reused for all three bodies.
TEST_F(BrickOwlAdapterTest, ItemWithoutAUsablePriceGivesNothing) {
  auto adapter = makeAdapter();
  for (const std::string& item : {std::string(R"({"boid": "737171"})"), std::string(R"({"cheapest_gbp": null})"),
                                  std::string(R"({"cheapest_gbp": "n/a"})")}) {
    itemBody_ = item;
    EXPECT_TRUE(adapter->fetchPrices("75192-1").isEmpty()) << item;
  }
  EXPECT_EQ(lookups(), 1u);
}

TEST_F(BrickOwlAdapterTest, ErrorsPropagate) {
  // One adapter is used throughout: a failed lookup must leave nothing in the cache, or the later
  // steps for the same set would not ask again.
  auto adapter = makeAdapter();
  lookupBody_ = R"({"error": "no boids here"})";
  try {
    adapter->fetchPrices("1");
    FAIL();
  } catch (const HTTPClient::HTTPError& error) {
    EXPECT_EQ(error.kind(), HTTPClient::HTTPError::Kind::decodingError);
  }
  lookupStatus_ = 403;
  try {
    adapter->fetchPrices("1");
    FAIL();
  } catch (const HTTPClient::HTTPError& error) {
    EXPECT_EQ(error.statusCode(), 403);
  }
  // The price is a JSON number here instead of a string. That breaks the expected format and
  // throws, unlike the text n/a, which only means that there is no price.
  itemBody_ = R"({"cheapest_gbp": 12.5})";
  lookupStatus_ = 200;
  lookupBody_ = R"({"boids": ["1"]})";
  EXPECT_THROW(adapter->fetchPrices("1"), HTTPClient::HTTPError);
}

// With a limit of 1 the id lookup uses up the budget and the price lookup is refused, so one
// request was sent.
TEST_F(BrickOwlAdapterTest, BudgetIsCheckedBeforeEachRequest) {
  try {
    makeAdapter(1)->fetchPrices("75192-1");
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.localizedDescription(), "Daily API call limit reached for BrickOwl. Please try again tomorrow.");
  }
  EXPECT_EQ(requests_.count(), 1u);
}

// The status call reports an empty key and a throwing loader with the same message and does not
// throw. A fetch keeps them apart: it raises a provider error for the empty key and passes on the
// loader's own exception.
TEST_F(BrickOwlAdapterTest, CredentialStatusOnlyChecksForAKey) {
  EXPECT_EQ(makeAdapter()->credentialStatus(), std::nullopt);
  credentials_["api_key"] = "";
  auto adapter = makeAdapter();
  EXPECT_EQ(adapter->credentialStatus(), "BrickOwl API key not configured. Catalog approval may also be required.");
  EXPECT_THROW(adapter->fetchPrices("1"), PricingProviderError);
  loaderThrows_ = true;
  EXPECT_EQ(adapter->credentialStatus(), "BrickOwl API key not configured. Catalog approval may also be required.");
  EXPECT_THROW(adapter->fetchPrices("1"), std::runtime_error);
  EXPECT_EQ(requests_.count(), 0u);
}

TEST_F(BrickOwlAdapterTest, FivePerSecond) {
  auto adapter = makeAdapter();
  for (int i = 0; i < 3; ++i) adapter->fetchPrices("75192-1");  // 2 + 1 + 1 requests
  // This is the fifth request and still goes out without waiting; the sixth, below, has to sleep
  // for 1000 ms.
  adapter->fetchPrices("75192-1");
  EXPECT_TRUE(pacing_.sleeps().isEmpty());
  adapter->fetchPrices("75192-1");
  EXPECT_EQ(pacing_.sleeps(), QList<qint64>{1000});
}

}  // namespace
}  // namespace pellworth
