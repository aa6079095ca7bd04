/*
 * Drives the eBay price adapter against a local HTTP server and checks its requests, price
 * summaries, token reuse, call budget and pacing. The handlers set up for the token and search
 * endpoints record what arrives in requests_ and answer from fixture fields, so a test changes a
 * field and then makes the next call. A fetch gets a token if it has no usable one, then searches
 * for new listings, then for used ones, and turns the prices of each search into at most one
 * result. Request counts run on through a whole test, even when it builds several adapters.
 */
#include "PriceAdapters/EBayBrowseAdapter.h"
#include "Providers/PricingProviderError.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

using namespace test;

class EBayBrowseAdapterTest : public AdapterTest {
 protected:
  void SetUp() override {
    pointServiceAt("ebay");
    // The secret contains a colon, the same character that joins id and secret in a Basic header,
    // so the header check also covers a secret with a separator inside it.
    credentials_ = {{"client_id", "ebay-client"}, {"client_secret", "ebay-secret:42"}};
    // The handler reads tokenStatus_ and tokenBody_ when a request arrives, not when it is
    // registered, so a test can change them between two calls.
    server_.server().Post("/identity/v1/oauth2/token",
                          [this](const httplib::Request& request, httplib::Response& response) {
                            requests_.add(request);
                            response.status = tokenStatus_;
                            response.set_content(tokenBody_, "application/json");
                          });
    server_.server().Get("/buy/browse/v1/item_summary/search",
                         [this](const httplib::Request& request, httplib::Response& response) {
                           requests_.add(request);
                           // Both searches use the same path; the condition id 3000 in the filter
                           // marks the used one. Only that search can be given a failing status,
                           // the new one is always answered with 200.
                           const bool used = request.get_param_value("filter").find("3000") != std::string::npos;
                           response.status = used ? usedStatus_ : 200;
                           response.set_content(used ? usedBody_ : newBody_, "application/json");
                         });
  }

  // A new adapter holds no token yet, so tests that change tokenBody_ build another adapter to
  // have the new reply fetched.
  std::unique_ptr<EBayBrowseAdapter> makeAdapter(qint64 dailyLimit = 100) {
    return std::make_unique<EBayBrowseAdapter>(loader(), makeBudget("ebay", dailyLimit), context());
  }

  std::vector<SeenRequest> withPath(const std::string& path) const {
    std::vector<SeenRequest> out;
    for (const SeenRequest& request : requests_.all()) {
      if (request.path == path) out.push_back(request);
    }
    return out;
  }
  // Counts from the start of the test, across all adapters, so expected values add up: 2 from one
  // adapter and 2 from the next make 4.
  size_t tokenRequests() const { return withPath("/identity/v1/oauth2/token").size(); }

  int tokenStatus_ = 200;
  std::string tokenBody_ =
      R"({"access_token": "v^1.1#i^1#access-token", "expires_in": 7200, "token_type": "Application Access Token"})";
  std::string newBody_ = testData("ebay_search_new.json");
  int usedStatus_ = 200;
  // Unsorted and with one outlier: the median is 7, while a mean would give about 37.33, so the
  // two cannot be confused.
  std::string usedBody_ = R"({"total": 3, "itemSummaries": [{"price": {"value": "5", "currency": "USD"}},
    {"price": {"value": "100", "currency": "USD"}}, {"price": {"value": "7", "currency": "USD"}}]})";
};

TEST_F(EBayBrowseAdapterTest, TokenThenTwoSearches) {
  const QList<PriceResult> results = makeAdapter()->fetchPrices("75192-1");
  // An ASSERT, because the lines below index into the recorded requests and would read past the
  // end if one were absent.
  ASSERT_EQ(requests_.count(), 3u);
  EXPECT_EQ(loaded_, (QStringList{"client_id", "client_secret"}));
  const SeenRequest token = requests_.all()[0];
  EXPECT_EQ(token.method, "POST");
  EXPECT_EQ(token.header("Authorization"),
            "Basic " + QByteArray("ebay-client:ebay-secret:42").toBase64().toStdString());
  EXPECT_EQ(token.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(token.body, "grant_type=client_credentials&scope=https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope");

  const std::vector<SeenRequest> searches = withPath("/buy/browse/v1/item_summary/search");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The pairs are compared as a list, so their order counts; the check of the second search relies
  // on it when it takes the filter from index 2.
  EXPECT_EQ(queryPairs(searches[0].target), (Pairs{{"q", "LEGO 75192"},
                                                   {"category_ids", "19006"},
                                                   {"filter", "conditionIds:{1000},buyingOptions:{FIXED_PRICE}"},
                                                   {"sort", "price"},
                                                   {"limit", "50"}}));
  EXPECT_NE(searches[0].target.find("q=LEGO%2075192"), std::string::npos);  // a space is %20
  EXPECT_EQ(queryPairs(searches[1].target)[2].second, "conditionIds:{3000},buyingOptions:{FIXED_PRICE}");
  EXPECT_EQ(searches[1].header("Authorization"), "Bearer v^1.1#i^1#access-token");
  EXPECT_EQ(searches[1].header("X-EBAY-C-MARKETPLACE-ID"), "EBAY_US");

  ASSERT_EQ(results.size(), 2);
  // 30, 10, 40, 20 (the unpriced and unreadable listings fall away): median 25.
  EXPECT_EQ(results[0].condition, PricingCondition::new_);
  // With an even count the median is the mean of the two middle prices: sorted 10, 20, 30, 40
  // gives (20 + 30) / 2 = 25.
  EXPECT_EQ(results[0].avgPrice, dec("25"));
  EXPECT_EQ(results[0].minPrice, dec("10"));
  EXPECT_EQ(results[0].maxPrice, dec("40"));
  // 5, 100, 7: median 7.
  EXPECT_EQ(results[1].condition, PricingCondition::used);
  EXPECT_EQ(results[1].avgPrice, dec("7"));
  EXPECT_EQ(results[1].minPrice, dec("5"));
  EXPECT_EQ(results[1].maxPrice, dec("100"));
  for (const PriceResult& result : results) {
    EXPECT_EQ(result.setNumber, "75192-1");
    EXPECT_EQ(result.guideType, PricingGuideType::stock);
    EXPECT_EQ(result.currency, "USD");
    EXPECT_EQ(result.providerName, "ebay");
    // The prices come from listings still on offer, hence the stock guide type and no sold
    // quantity.
    EXPECT_FALSE(result.quantitySold);
  }
  // The token request is charged to the budget like a search: 1 + 2 = 3.
  EXPECT_EQ(budget_->usedToday(), 3);
}

TEST_F(EBayBrowseAdapterTest, OnlyATrailingVariantSuffixIsDropped) {
  // The suffix dropped is a dash with one digit at the very end, and it is dropped once: 10-1-1
  // becomes 10-1, and 42-10 stays whole. For "-1" nothing but the prefix and its space remains.
  const struct {
    const char* setNumber;
    const char* query;
  } cases[] = {{"75192-1", "LEGO 75192"}, {"10179", "LEGO 10179"},   {"42-10", "LEGO 42-10"},
               {"10-1-1", "LEGO 10-1"},   {"6080-2", "LEGO 6080-2"}, {"-1", "LEGO "}};
  for (const auto& c : cases) EXPECT_EQ(EBayBrowseAdapter::searchQuery(c.setNumber), c.query) << c.setNumber;
}

TEST_F(EBayBrowseAdapterTest, TokenIsReusedUntilAMinuteBeforeItExpires) {
  auto adapter = makeAdapter();
  adapter->fetchPrices("1");
  // The token lives 7200 s and is given up 60 s early, at 7140 s. At 7139 s it is still reused;
  // one second more brings a second token request.
  wall_.advanceSeconds(7139);
  adapter->fetchPrices("1");
  EXPECT_EQ(tokenRequests(), 1u);
  wall_.advanceSeconds(1);
  adapter->fetchPrices("1");
  EXPECT_EQ(tokenRequests(), 2u);

  // A lifetime of 60 s less the 60 s margin leaves nothing, so this token is never reused: each of
  // the two fetches asks again, and so does credentialStatus().
  tokenBody_ = R"({"access_token": "short", "expires_in": 60, "token_type": "x"})";
  auto shortLived = makeAdapter();
  shortLived->fetchPrices("1");
  shortLived->fetchPrices("1");
  EXPECT_EQ(tokenRequests(), 4u);
  EXPECT_EQ(shortLived->credentialStatus(), std::nullopt);
  EXPECT_EQ(tokenRequests(), 5u);
}

TEST_F(EBayBrowseAdapterTest, HugeOrNegativeLifetimesNeitherOverflowNorLast) {
  // The largest qint64: adding it to the current time would overflow and could make the token look
  // expired. The count of 1 after 30 days shows it is still in use.
  tokenBody_ = R"({"access_token": "t", "expires_in": 9223372036854775807, "token_type": "x"})";
  auto adapter = makeAdapter();
  EXPECT_EQ(adapter->credentialStatus(), std::nullopt);
  wall_.advanceSeconds(30LL * 24 * 3600);
  EXPECT_EQ(adapter->credentialStatus(), std::nullopt);
  EXPECT_EQ(tokenRequests(), 1u);

  // The smallest qint64: taking the margin off it would wrap round to a huge lifetime. The token
  // must count as expired at once, so both calls ask again and the total goes from 1 to 3.
  tokenBody_ = R"({"access_token": "t", "expires_in": -9223372036854775808, "token_type": "x"})";
  auto negative = makeAdapter();
  negative->credentialStatus();
  negative->credentialStatus();
  EXPECT_EQ(tokenRequests(), 3u);

  // 1e40 does not fit a 64-bit integer, so the token reply cannot be decoded and the credentials
  // are reported as unusable.
  tokenBody_ = R"({"access_token": "t", "expires_in": 1e40, "token_type": "x"})";
  EXPECT_EQ(makeAdapter()->credentialStatus(), "eBay credentials not configured or invalid.");
}

TEST_F(EBayBrowseAdapterTest, AFailedSearchOnlyCostsItsCondition) {
  usedStatus_ = 500;
  QList<PriceResult> results = makeAdapter()->fetchPrices("1");
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0].condition, PricingCondition::new_);

  usedStatus_ = 200;
  // Neither answer holds a usable price: one has no listings, the other an unreadable value and an
  // item without a price. The condition is then left out instead of being reported with zeros.
  newBody_ = R"({"total": 0})";
  usedBody_ = R"({"itemSummaries": [{"price": {"value": "n/a", "currency": "USD"}}, {"title": "x"}]})";
  EXPECT_TRUE(makeAdapter()->fetchPrices("1").isEmpty());

  newBody_ = R"({"itemSummaries": [{"price": {"currency": "USD"}}]})";  // a price without value does not decode
  // A price without a currency gives no result either, although its value reads as a number.
  usedBody_ = R"({"itemSummaries": [{"price": {"value": "12.345"}}]})";
  EXPECT_TRUE(makeAdapter()->fetchPrices("1").isEmpty());
}

TEST_F(EBayBrowseAdapterTest, ASpentBudgetSkipsSearchesButNotTheToken) {
  auto adapter = makeAdapter(2);
  const QList<PriceResult> results = adapter->fetchPrices("1");
  ASSERT_EQ(results.size(), 1);  // token and the new search fit; the used search does not
  // The token is still valid and the budget is used up, so both searches are skipped without an
  // exception and the server sees nothing new.
  EXPECT_TRUE(adapter->fetchPrices("1").isEmpty());
  EXPECT_EQ(requests_.count(), 2u);
  try {
    // With a limit of 0 even the token cannot be paid for. Without a token no search is possible,
    // so this case throws instead of returning an empty list.
    makeAdapter(0)->fetchPrices("1");
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.localizedDescription(), "Daily API call limit reached for eBay. Please try again tomorrow.");
  }
}

TEST_F(EBayBrowseAdapterTest, TokenProblemsEndTheFetch) {
  tokenStatus_ = 401;
  tokenBody_ = R"({"error": "invalid_client"})";
  auto adapter = makeAdapter();
  try {
    adapter->fetchPrices("1");
    FAIL();
  } catch (const HTTPClient::HTTPError& error) {
    EXPECT_EQ(error.statusCode(), 401);
  }
  EXPECT_EQ(adapter->credentialStatus(), "eBay credentials not configured or invalid.");
  EXPECT_EQ(withPath("/buy/browse/v1/item_summary/search").size(), 0u);

  tokenStatus_ = 200;
  // The reply has status 200 but no expires_in, so it fails in decoding, which is reported as an
  // HTTPError too.
  tokenBody_ = R"({"access_token": "t", "token_type": "x"})";
  EXPECT_THROW(makeAdapter()->fetchPrices("1"), HTTPClient::HTTPError);

  credentials_["client_secret"] = "";
  // Taken before the failing call, because credentials are checked before the budget is charged
  // and the count must not move.
  const qint64 usedBefore = budget_->usedToday();
  try {
    makeAdapter()->fetchPrices("1");
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.localizedDescription(), "Missing credentials for eBay. Please configure them in Settings.");
  }
  EXPECT_EQ(budget_->usedToday(), usedBefore);
  loaderThrows_ = true;
  EXPECT_THROW(makeAdapter()->fetchPrices("1"), std::runtime_error);
}

TEST_F(EBayBrowseAdapterTest, SummaryOfPrices) {
  auto adapter = makeAdapter();
  // No prices means no summary, so callers must test the result before they dereference it.
  EXPECT_FALSE(adapter->summarize({}, "1", PricingCondition::used));
  const PriceResult single = *adapter->summarize({dec("24.99")}, "1", PricingCondition::used);
  EXPECT_EQ(single.avgPrice, dec("24.99"));
  EXPECT_EQ(single.minPrice, dec("24.99"));
  EXPECT_EQ(single.maxPrice, dec("24.99"));
  // Exact decimal arithmetic: in doubles 0.1 + 0.2 is slightly above 0.3, and half of it would not
  // equal 0.15.
  EXPECT_EQ(adapter->summarize({dec("0.1"), dec("0.2")}, "1", PricingCondition::used)->avgPrice, dec("0.15"));
}

TEST_F(EBayBrowseAdapterTest, ThreeSearchesPerSecond) {
  auto adapter = makeAdapter();
  adapter->fetchPrices("1");
  adapter->fetchPrices("1");
  // Two fetches need four searches, one more than fits into a second, so exactly one wait of 1000
  // ms is recorded.
  EXPECT_EQ(pacing_.sleeps(), QList<qint64>{1000});
}

}  // namespace
}  // namespace pellworth
