/*
 * Runs a BrickLinkAdapter against a local HTTP server that plays the store's price and order
 * endpoints and checks the OAuth signature of the requests they receive. A test first sets the
 * credentials, canned answers, currency or call limit, then builds an adapter, calls it and
 * compares the results with what the server recorded. Price fetches go to the price endpoint once
 * per pair of condition and guide type, while credential checks go to the orders endpoint. The
 * handlers read the fixture's members when a request arrives, so a test has to change them before
 * the call that should see the change.
 */
#include "PriceAdapters/BrickLinkAdapter.h"
#include "Providers/PriceFailureTexts.h"
#include "Providers/PricingProviderError.h"

#include "ApiTestSupport.h"
#include "OAuthVerifier.h"

#include <gtest/gtest.h>

#include <atomic>

#include <map>

namespace pellworth {
namespace {

using namespace test;
using Bundle = BrickLinkAdapter::BrickLinkCredentialBundle;

const QString kConsumerKey = "00112233445566778899AABBCCDDEEFF";
const QString kConsumerSecret = "CS0123456789ABCDEF0123456789ABCD";
const QString kTokenValue = "TV0123456789ABCDEF0123456789ABCD";
const QString kTokenSecret = "TS0123456789ABCDEF0123456789ABCD";

// Holds two separate sets of secrets: credentials_ feeds the adapter, secretKey_ and secretToken_
// feed the server's signature check. A test that signs with other values must change both sides,
// or signaturesValid_ turns false.
class BrickLinkAdapterTest : public AdapterTest {
 protected:
  void SetUp() override {
    pointServiceAt("bricklink", "/api/store/v1");
    credentials_ = {{"consumer_key", kConsumerKey},
                    {"consumer_secret", kConsumerSecret},
                    {"token_value", kTokenValue},
                    {"token_secret", kTokenSecret}};
    // The .+ also accepts a slash, so a set number such as 10179/1 x still reaches this handler if
    // the server decodes the path before matching it.
    server_.server().Get(
        R"(/api/store/v1/items/SET/(.+)/price)", [this](const httplib::Request& request, httplib::Response& response) {
          requests_.add(request);
          // The flag is only cleared here and not set again, so one bad signature among several
          // requests still shows when the test checks it at the end.
          if (!hasValidOAuthSignature(request, origin(), secretKey_, secretToken_)) signaturesValid_ = false;
          // Builds keys such as N/sold or U/stock, the same form the tests use to fill answers_.
          const std::string key = request.get_param_value("new_or_used") + "/" + request.get_param_value("guide_type");
          const auto answer = answers_.find(key);
          if (answer == answers_.end()) {
            // Without a canned answer the fixture is picked by guide type alone, so new and used
            // guides get the same body.
            response.set_content(
                testData(key.ends_with("stock") ? "bricklink_guide_stock.json" : "bricklink_guide_sold.json"),
                "application/json");
          } else {
            response.status = answer->second.first;
            response.set_content(answer->second.second, "application/json");
          }
        });
    // Credential verification asks this endpoint. Its signature is checked with the same two
    // secrets as the price requests.
    server_.server().Get("/api/store/v1/orders", [this](const httplib::Request& request, httplib::Response& response) {
      requests_.add(request);
      if (!hasValidOAuthSignature(request, origin(), secretKey_, secretToken_)) signaturesValid_ = false;
      response.status = ordersAnswer_.first;
      response.set_content(ordersAnswer_.second, "application/json");
    });
  }

  std::string origin() const { return server_.baseUrl().toStdString(); }

  // An empty bundle function makes the adapter load the four values one by one through loader().
  // The currency callback captures the fixture and reads currency_ when it is called, so a test
  // can change the currency under an existing adapter, and the adapter must not outlive the
  // fixture.
  std::unique_ptr<BrickLinkAdapter> makeAdapter(qint64 dailyLimit = 5000, BrickLinkAdapter::BundleLoader bundle = {}) {
    return std::make_unique<BrickLinkAdapter>(
        loader(), std::move(bundle), makeBudget("bricklink", dailyLimit), [this] { return currency_; }, context());
  }

  QString currency_ = "EUR";
  // Maps a condition and guide type, such as N/sold, to the HTTP status and body to send. The
  // status is separate from the code inside the body's meta object; the tests use both to signal
  // errors.
  std::map<std::string, std::pair<int, std::string>> answers_;
  std::pair<int, std::string> ordersAnswer_{200, testData("bricklink_orders.json")};
  // The server verifies with these two, independently of what the adapter was given. They start
  // out equal to the stored credentials.
  std::string secretKey_ = kConsumerSecret.toStdString();
  std::string secretToken_ = kTokenSecret.toStdString();
  std::atomic<bool> signaturesValid_ = true;  // written by the server's threads
};

// Turns results into short labels so that one comparison checks which guides arrived, in which
// order, and that no skipped guide left an empty entry.
QStringList pairs(const QList<PriceResult>& results) {
  QStringList out;
  for (const PriceResult& result : results) {
    out.append(QString(result.condition == PricingCondition::new_ ? "new" : "used") + "/" +
               (result.guideType == PricingGuideType::sold ? "sold" : "stock"));
  }
  return out;
}

// The condition changes slowest: both guides for new come before both for used. The request path
// gets the suffix -1, while the results keep the set number as the caller wrote it.
TEST_F(BrickLinkAdapterTest, FetchesFourSignedGuidesInOrder) {
  const QList<PriceResult> results = makeAdapter()->fetchPrices("75192");
  EXPECT_EQ(pairs(results), (QStringList{"new/sold", "new/stock", "used/sold", "used/stock"}));
  ASSERT_EQ(requests_.count(), 4u);
  EXPECT_TRUE(signaturesValid_);
  const std::vector<SeenRequest> seen = requests_.all();
  EXPECT_EQ(seen[0].target, "/api/store/v1/items/SET/75192-1/price?new_or_used=N&guide_type=sold&currency_code=EUR");
  EXPECT_EQ(seen[3].target, "/api/store/v1/items/SET/75192-1/price?new_or_used=U&guide_type=stock&currency_code=EUR");
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  // One request per 1.5 seconds.
  EXPECT_EQ(pacing_.sleeps(), (QList<qint64>{1500, 1500, 1500}));
  // Each of the four guides costs one call of the daily budget.
  EXPECT_EQ(budget_->usedToday(), 4);
  for (const PriceResult& result : results) {
    EXPECT_EQ(result.setNumber, "75192");
    EXPECT_EQ(result.providerName, "bricklink");
    EXPECT_EQ(result.currency, "EUR");
    EXPECT_EQ(result.fetchDate, wall_.clock()());
  }
}

// Asking for one condition and one guide type gives at most one result, so first() is the guide
// under test.
TEST_F(BrickLinkAdapterTest, SoldGuideCarriesExactPricesAndSales) {
  const PriceResult sold =
      makeAdapter()->fetchPriceGuide("75192-1", {PricingCondition::new_}, {PricingGuideType::sold}).first();
  EXPECT_EQ(sold.setNumber, "75192-1");
  EXPECT_EQ(sold.avgPrice, Decimal::fromString(u"799.99"));
  // Twenty significant digits are more than a double can hold, so this fails if the price passes
  // through floating point on its way from the JSON text.
  EXPECT_EQ(sold.qtyAvgPrice, Decimal::fromString(u"801.12345678901234567"));
  EXPECT_EQ(sold.minPrice, Decimal::fromString(u"650"));
  EXPECT_EQ(sold.maxPrice, Decimal::fromString(u"1200.5"));
  EXPECT_EQ(sold.quantitySold, 12);
  EXPECT_EQ(sold.totalQuantity, 14);
  EXPECT_TRUE(sold.forecasts.isEmpty());
  EXPECT_FALSE(sold.retailPrice);
  ASSERT_TRUE(sold.priceDetail);
  const QList<PriceSale>& sales = *sold.priceDetail;
  ASSERT_EQ(sales.size(), 3);  // the sale priced "n/a" is dropped
  const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
  EXPECT_EQ(sales[0], (PriceSale{noon, 1, *Decimal::fromString(u"780"), "DE", "US", std::nullopt}));
  EXPECT_EQ(sales[1], (PriceSale{noon, 2, *Decimal::fromString(u"810.5"), "UK", "DE", std::nullopt}));
  // A sale without a time or countries is kept, with those fields absent; only a sale whose price
  // cannot be read is dropped.
  EXPECT_EQ(sales[2], (PriceSale{std::nullopt, 3, *Decimal::fromString(u"799.99"), std::nullopt, std::nullopt, true}));
}

TEST_F(BrickLinkAdapterTest, StockGuideWithoutDetailAndWithAnUnreadableAverage) {
  const PriceResult stock =
      makeAdapter()->fetchPriceGuide("75192", {PricingCondition::used}, {PricingGuideType::stock}).first();
  EXPECT_EQ(requests_.last().target,
            "/api/store/v1/items/SET/75192-1/price?new_or_used=U&guide_type=stock&currency_code=EUR");
  // One unreadable price leaves just that field absent. The guide itself survives, and the
  // quantity-weighted average next to it is still read.
  EXPECT_FALSE(stock.avgPrice);
  EXPECT_EQ(stock.qtyAvgPrice, Decimal::fromString(u"950.1"));
  EXPECT_FALSE(stock.priceDetail);

  // An empty price_detail array must stay distinguishable from an absent one: the fixture above
  // gives no list at all, this answer gives a list with no entries.
  answers_["U/stock"] = {200, R"({"meta": {"description": "", "message": "", "code": 200},
    "data": {"item": {"no": "x", "type": "SET"}, "new_or_used": "U", "currency_code": "USD", "min_price": "1",
    "max_price": "1", "avg_price": "1", "qty_avg_price": "1", "unit_quantity": 1, "total_quantity": 1, "price_detail": []}})"};
  const PriceResult empty =
      makeAdapter()->fetchPriceGuide("75192", {PricingCondition::used}, {PricingGuideType::stock}).first();
  ASSERT_TRUE(empty.priceDetail);
  EXPECT_TRUE(empty.priceDetail->isEmpty());
  EXPECT_EQ(empty.currency, "USD");  // the answer's currency, not the one asked for
}

// A negative number is treated as absent, field by field, without rejecting the guide. Of the
// three sales, the one with quantity -2 and the one priced -5 are dropped, which leaves the one
// priced 7.
TEST_F(BrickLinkAdapterTest, NegativePricesAndQuantitiesAreNotTaken) {
  answers_["N/sold"] = {200, R"({"meta": {"description": "", "message": "", "code": 200},
    "data": {"item": {"no": "x", "type": "SET"}, "new_or_used": "N", "currency_code": "EUR", "min_price": "-5",
    "max_price": "9", "avg_price": "-0.01", "qty_avg_price": "0", "unit_quantity": -3, "total_quantity": 4,
    "price_detail": [{"quantity": -2, "unit_price": "5"}, {"quantity": 1, "unit_price": "-5"},
                     {"quantity": 1, "unit_price": "7"}]}})"};
  const PriceResult sold =
      makeAdapter()->fetchPriceGuide("75192-1", {PricingCondition::new_}, {PricingGuideType::sold}).first();
  EXPECT_FALSE(sold.minPrice);
  EXPECT_FALSE(sold.avgPrice);
  // Zero is kept as a price here because the guide reports a total quantity of 4. The same zero
  // counts as no price when both quantities are 0, as
  // AGuideWithoutSalesOrListingsHoldsNoPriceNeverZero shows.
  EXPECT_EQ(sold.qtyAvgPrice, Decimal::fromString(u"0"));
  EXPECT_EQ(sold.maxPrice, Decimal::fromString(u"9"));
  EXPECT_FALSE(sold.quantitySold);
  EXPECT_EQ(sold.totalQuantity, 4);
  ASSERT_TRUE(sold.priceDetail);
  ASSERT_EQ(sold.priceDetail->size(), 1);
  EXPECT_EQ(sold.priceDetail->first().unitPrice, *Decimal::fromString(u"7"));
}

// The suffix -1 is added only when the number does not already end in a variant: 10179-2 stays as
// it is, while a?b#c% becomes a%3Fb%23c%25-1. Unescaped, the slash, question mark or hash would
// split the path or cut it short.
TEST_F(BrickLinkAdapterTest, SetNumbersBecomeOneEncodedPathSegmentAndStaySigned) {
  const struct {
    QString setNumber;
    std::string segment;
  } cases[] = {
      {"10179-2", "10179-2"},
      {"75192-1", "75192-1"},
      {"10179/1 x", "10179%2F1%20x-1"},
      {"a?b#c%", "a%3Fb%23c%25-1"},
  };
  auto adapter = makeAdapter();
  for (const auto& c : cases) {
    const QList<PriceResult> results =
        adapter->fetchPriceGuide(c.setNumber, {PricingCondition::new_}, {PricingGuideType::sold});
    EXPECT_EQ(requests_.last().target,
              "/api/store/v1/items/SET/" + c.segment + "/price?new_or_used=N&guide_type=sold&currency_code=EUR");
    ASSERT_EQ(results.size(), 1);
    // The result carries the caller's spelling, not the encoded segment, so callers can match
    // results to what they asked for.
    EXPECT_EQ(results.first().setNumber, c.setNumber);
  }
  // Covers all four cases at once. The signature is computed over the URL, so signing a
  // differently encoded path than the one sent would fail here.
  EXPECT_TRUE(signaturesValid_);
}

// The same adapter serves both fetches, so the second one sees GBP only if the currency is read
// again instead of being kept from construction or from the first fetch.
TEST_F(BrickLinkAdapterTest, CurrencyIsAskedForEveryRequest) {
  auto adapter = makeAdapter();
  adapter->fetchPriceGuide("1", {PricingCondition::new_}, {PricingGuideType::sold});
  currency_ = "GBP";
  adapter->fetchPriceGuide("1", {PricingCondition::new_}, {PricingGuideType::sold});
  EXPECT_EQ(queryPairs(requests_.last().target).back(), (std::pair<std::string, std::string>{"currency_code", "GBP"}));
}

// Three kinds of failure are mixed with one good guide: an error code inside an HTTP 200 answer,
// an HTTP 500, and a body that is not JSON. U/stock has no canned answer and so gets the stock
// fixture.
TEST_F(BrickLinkAdapterTest, FailedGuidesAreSkippedWithoutGaps) {
  answers_["N/sold"] = {200, testData("bricklink_meta_404.json")};
  answers_["N/stock"] = {500, R"({"error": "boom"})"};
  answers_["U/sold"] = {200, "{ not json"};
  LogCapture log;
  EXPECT_EQ(pairs(makeAdapter()->fetchPrices("75192")), QStringList{"used/stock"});
  // Failed guides are paid for as well: the count is 4 although only one result came back.
  EXPECT_EQ(budget_->usedToday(), 4);
  EXPECT_EQ(log.linesContaining("[bricklink] meta error 404: RESOURCE_NOT_FOUND — The item was not found").size(), 1);

  // The second round replaces the whole map with answers whose meta object reports success but
  // whose data cannot be used. The quantity 1e20 lies beyond the 64-bit integer range, which ends
  // near 9.2e18, so the guide is skipped rather than given a wrapped number.
  answers_ = {{"N/sold", {200, testData("bricklink_null_data.json")}},
              {"N/stock", {200, R"({"meta": {"description": "", "message": "", "code": 200}})"}},
              {"U/sold",
               {200, R"({"meta": {"description": "", "message": "", "code": 200}, "data": {"unit_quantity": 1e20}})"}}};
  EXPECT_EQ(pairs(makeAdapter()->fetchPrices("75192")), QStringList{"used/stock"});
}

// An outage must never read as a set without a market: when no guide arrives, the failure is the answer.
TEST_F(BrickLinkAdapterTest, AFailureWithNoGuideBesideItEndsTheFetchInTheCollectorsWords) {
  // The first and last cases expect the same words: a code 500 in the meta object of an HTTP 200
  // answer reads to the user just like an HTTP status of 500.
  const struct {
    std::pair<int, std::string> answer;
    QString text;
  } cases[] = {
      {{500, R"({"error": "boom"})"},
       "BrickLink is having trouble right now (error 500). Nothing was changed; try again later."},
      {{429, "{}"}, "BrickLink is taking no more requests for now. Nothing was changed; try again later."},
      {{200, "{ not json"}, "BrickLink sent an answer that could not be read. Nothing was changed; try again later."},
      {{200, R"({"meta": {"description": "", "message": "SERVER_ERROR", "code": 500}})"},
       "BrickLink is having trouble right now (error 500). Nothing was changed; try again later."},
  };
  for (const auto& c : cases) {
    // Only U/sold is requested below, so no other guide can succeed and hide the failure.
    answers_["U/sold"] = c.answer;
    try {
      makeAdapter()->fetchPriceGuide("75192", {PricingCondition::used}, {PricingGuideType::sold});
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test at
      // once.
      ADD_FAILURE() << c.answer.second;
    } catch (const PriceServiceError& error) {
      EXPECT_EQ(PriceFailureTexts::describe(error, "BrickLink"), c.text) << c.answer.second;
    }
  }
  // The service's own word that it knows no such item is an answer: no prices.
  answers_["U/sold"] = {200, testData("bricklink_meta_404.json")};
  EXPECT_TRUE(makeAdapter()->fetchPriceGuide("75192", {PricingCondition::used}, {PricingGuideType::sold}).isEmpty());
}

TEST_F(BrickLinkAdapterTest, AGuideWithoutSalesOrListingsHoldsNoPriceNeverZero) {
  // The %1 after total_quantity is filled in by QString::arg below, so the text must not contain
  // another percent sign followed by a digit.
  const std::string empty = R"({"meta": {"description": "OK", "message": "OK", "code": 200},
      "data": {"item": {"no": "75192-1", "type": "SET"}, "new_or_used": "U", "currency_code": "USD",
               "min_price": "0.0000", "max_price": "0.0000", "avg_price": "0.0000", "qty_avg_price": "0.0000",
               "unit_quantity": 0, "total_quantity": 0%1}})";
  // Runs once with no price_detail field and once with an empty array; neither may change the
  // outcome.
  for (const char* detail : {"", R"(, "price_detail": [])"}) {
    answers_["U/sold"] = {200, QString::fromStdString(empty).arg(QLatin1String(detail)).toStdString()};
    const QList<PriceResult> results =
        makeAdapter()->fetchPriceGuide("75192", {PricingCondition::used}, {PricingGuideType::sold});
    ASSERT_EQ(results.size(), 1) << detail;
    EXPECT_EQ(results[0].avgPrice, std::nullopt);
    EXPECT_EQ(results[0].qtyAvgPrice, std::nullopt);
    EXPECT_EQ(results[0].minPrice, std::nullopt);
    EXPECT_EQ(results[0].maxPrice, std::nullopt);
    // The quantity stays a real 0, since nothing sold is a known fact, while a price of 0.0000
    // would claim that the set is worth nothing.
    EXPECT_EQ(results[0].quantitySold, 0);
  }
}

// Unlike a 404, a meta code of 401 concerns the credentials and would hit every further guide too,
// so the fetch stops. The failing guide is the second in order, hence two requests, and the first
// guide's result is not returned.
TEST_F(BrickLinkAdapterTest, MetaCode401EndsTheFetchWithoutLeakingTheKey) {
  answers_["N/stock"] = {200, testData("bricklink_meta_401.json")};
  LogCapture log;
  try {
    makeAdapter()->fetchPrices("75192");
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.kind(), PricingProviderError::Kind::metaError);
    EXPECT_EQ(error.code(), 401);
    // The key is replaced in the error text, which may reach the user, and the check at the end of
    // the test looks for it in the log as well.
    EXPECT_EQ(error.message(), "TOKEN_IP_MISMATCHED: consumer: REDACTED, ip: 203.0.113.7");
  }
  EXPECT_EQ(requests_.count(), 2u);
  EXPECT_EQ(log.linesContaining("[bricklink] meta error 401: BAD_OAUTH_REQUEST — TOKEN_IP_MISMATCHED").size(), 1);
  EXPECT_FALSE(log.text().contains(kConsumerKey));
}

// With a limit of 2 the two guides for new succeed and the third call is refused. The refusal is
// thrown, so the two finished guides are lost to the caller instead of being returned as a partial
// list.
TEST_F(BrickLinkAdapterTest, BudgetRefusalEndsTheFetchAndDropsResults) {
  try {
    makeAdapter(2)->fetchPrices("75192");
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.kind(), PricingProviderError::Kind::dailyLimitReached);
    EXPECT_EQ(error.localizedDescription(), "Daily API call limit reached for BrickLink. Please try again tomorrow.");
  }
  EXPECT_EQ(requests_.count(), 2u);
}

// Credentials are loaded before the lists are looked at. An empty list therefore still loads all
// four values, and still throws when one of them is gone, yet sends nothing and uses no budget.
TEST_F(BrickLinkAdapterTest, EmptyListsStillNeedCredentialsButCostNothing) {
  EXPECT_TRUE(makeAdapter()->fetchPriceGuide("75192", {}, {PricingGuideType::sold}).isEmpty());
  EXPECT_EQ(loaded_.size(), 4);
  EXPECT_EQ(budget_->usedToday(), 0);
  credentials_.remove("token_secret");
  EXPECT_THROW(makeAdapter()->fetchPriceGuide("75192", {PricingCondition::used}, {}), PricingProviderError);
}

TEST_F(BrickLinkAdapterTest, MissingCredentialsStopBeforeAnyRequest) {
  credentials_["consumer_secret"] = "";
  auto adapter = makeAdapter();
  try {
    adapter->fetchPrices("75192");
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.kind(), PricingProviderError::Kind::missingCredentials);
    EXPECT_EQ(error.serviceName(), "BrickLink");
  }
  // Loading stops at the first empty value, so the two token names are not asked for. This check
  // comes before credentialStatus, which may consult the loader again.
  EXPECT_EQ(loaded_, (QStringList{"consumer_key", "consumer_secret"}));
  EXPECT_EQ(adapter->credentialStatus(),
            "BrickLink credentials not configured. Please add your OAuth keys in Settings.");

  // An exception from the loader itself passes through fetchPrices to the caller. The counts below
  // cover both halves of the test.
  loaderThrows_ = true;
  EXPECT_THROW(makeAdapter()->fetchPrices("75192"), std::runtime_error);
  EXPECT_EQ(requests_.count(), 0u);
  EXPECT_EQ(budget_->usedToday(), 0);
}

// A bundle replaces the single values completely. Clearing credentials_ makes any use of them
// fail, and loaded_ staying empty shows that the loader was not called.
TEST_F(BrickLinkAdapterTest, BundleLoaderIsUsedAsItIs) {
  credentials_.clear();
  // An empty token secret still signs; the service then judges the request.
  secretToken_.clear();
  // The empty token secret is accepted in a bundle, although an empty single value counts as
  // missing. In OAuth 1.0a the signing key then ends with the ampersand that follows the consumer
  // secret.
  auto adapter = makeAdapter(5000, [] { return Bundle{kConsumerKey, kConsumerSecret, kTokenValue, ""}; });
  EXPECT_EQ(adapter->credentialStatus(), std::nullopt);
  EXPECT_EQ(adapter->fetchPrices("75192").size(), 4);
  EXPECT_TRUE(signaturesValid_);
  EXPECT_TRUE(loaded_.isEmpty());
  // A loader that has no bundle falls back to the single values.
  EXPECT_EQ(makeAdapter(5000, [] { return std::nullopt; })->credentialStatus(),
            "BrickLink credentials not configured. Please add your OAuth keys in Settings.");
}

TEST_F(BrickLinkAdapterTest, InvalidBaseURLEndsTheFetch) {
  store_.defaults.set("pricing.bricklink.baseURL", "not a url");
  try {
    makeAdapter()->fetchPrices("75192");
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.kind(), PricingProviderError::Kind::invalidURL);
  }
  // The call is charged before the URL is built, so an unusable base URL still costs one. It costs
  // no more than that because the error ends the fetch at the first guide.
  EXPECT_EQ(budget_->usedToday(), 1);
}

// Both secrets differ from the stored ones, so the signature reveals which set the adapter used.
QHash<QString, QString> typed() {
  return {{"consumer_key", kConsumerKey},
          {"consumer_secret", "typed-consumer-secret"},
          {"token_value", kTokenValue},
          {"token_secret", "typed-token-secret"}};
}

// The server is switched to the typed secrets first, otherwise a correct signature would be
// rejected. A successful check returns no message, costs one budget call and leaves the stored
// credentials unread.
TEST_F(BrickLinkAdapterTest, VerifySignsWithTheTypedValues) {
  secretKey_ = "typed-consumer-secret";
  secretToken_ = "typed-token-secret";
  EXPECT_EQ(makeAdapter()->verifyCredentials(typed()), std::nullopt);
  EXPECT_TRUE(signaturesValid_);
  EXPECT_EQ(requests_.last().target, "/api/store/v1/orders?direction=in");
  EXPECT_EQ(budget_->usedToday(), 1);
  EXPECT_TRUE(loaded_.isEmpty());
}

TEST_F(BrickLinkAdapterTest, VerifyNeedsAllFourFields) {
  for (const QString& key : QStringList{"consumer_key", "consumer_secret", "token_value", "token_secret"}) {
    // A fresh copy for each key keeps the other three fields filled, so each round tests one field
    // alone, first empty and then removed.
    QHash<QString, QString> values = typed();
    values[key] = "";
    EXPECT_EQ(makeAdapter()->verifyCredentials(values), "All four BrickLink fields are required.");
    values.remove(key);
    EXPECT_EQ(makeAdapter()->verifyCredentials(values), "All four BrickLink fields are required.");
  }
  EXPECT_EQ(makeAdapter()->verifyCredentials({}), "All four BrickLink fields are required.");
  EXPECT_EQ(requests_.count(), 0u);
  EXPECT_EQ(budget_->usedToday(), 0);
}

// For a 401 inside the body, the description decides the advice: address mismatch, wrong secret,
// expired token and unknown key have their own text, and others, such as NONCE_USED, get a general
// one quoting the service. Meta code 204 counts as success whatever data holds.
TEST_F(BrickLinkAdapterTest, VerifyOutcomes) {
  const struct {
    std::pair<int, std::string> answer;
    QString expected;
  } cases[] = {
      {{200, testData("bricklink_meta_401.json")},
       "BrickLink IP mismatch: TOKEN_IP_MISMATCHED: consumer: REDACTED, ip: 203.0.113.7. Add this IP to your "
       "consumer-key registration on BrickLink's developer site."},
      {{200, R"({"meta": {"description": "SIGNATURE_INVALID", "message": "BAD_OAUTH_REQUEST", "code": 401}})"},
       "BrickLink could not verify the request's signature: the Consumer Secret or the Token Secret is wrong. Copy "
       "both again from BrickLink's API page (My BrickLink › API) and enter them in Settings › API Keys."},
      {{200, R"({"meta": {"description": "TOKEN_EXPIRED", "message": "BAD_OAUTH_REQUEST", "code": 401}})"},
       "The BrickLink access token has expired. Make a new access token on BrickLink's API page (My BrickLink › "
       "API) and enter its Token Value and Token Secret in Settings › API Keys."},
      {{200, R"({"meta": {"description": "CONSUMER_KEY_UNKNOWN", "message": "BAD_OAUTH_REQUEST", "code": 401}})"},
       "BrickLink does not know this Consumer Key. Copy it again from your consumer registration on BrickLink's API "
       "page (My BrickLink › API) and enter it in Settings › API Keys."},
      {{200, R"({"meta": {"description": "NONCE_USED", "message": "BAD_OAUTH_REQUEST", "code": 401}})"},
       "BrickLink refused the credentials (401 BAD_OAUTH_REQUEST: NONCE_USED). Check all four values in Settings › "
       "API Keys against BrickLink's API page (My BrickLink › API)."},
      {{200, R"({"meta": {"description": "ok", "message": "ok", "code": 204}, "data": "anything"})"}, QString()},
      {{403, "{}"},
       "Access forbidden: check that the IP address registered with this consumer key matches your current IP (HTTP "
       "403)."},
      {{401, "{}"}, "Invalid credentials: BrickLink rejected the OAuth signature (HTTP 401)."},
      {{500, "{}"}, "BrickLink is having trouble right now (error 500). Nothing was changed; try again later."},
  };
  for (const auto& c : cases) {
    ordersAnswer_ = c.answer;
    const std::optional<QString> result = makeAdapter()->verifyCredentials(typed());
    // Success is an absent message; mapping it to a null string lets the table hold both outcomes
    // in one column.
    EXPECT_EQ(result.value_or(QString()), c.expected) << c.answer.second;
  }
  // An array is valid JSON but has no meta object, so it counts as unreadable rather than as
  // success.
  ordersAnswer_ = {200, "[]"};
  EXPECT_EQ(makeAdapter()->verifyCredentials(typed()),
            "BrickLink sent an answer that could not be read. Nothing was changed; try again later.");
}

TEST_F(BrickLinkAdapterTest, VerifyReportsBudgetURLAndTransportProblems) {
  // Fills today's count to 5000, the default limit of makeAdapter, so the next call is refused
  // before anything is sent.
  store_.defaults.set("DailyCallBudget.bricklink." + DailyCallBudget::dayString(wall_.clock()()), qint64(5000));
  EXPECT_EQ(makeAdapter()->verifyCredentials(typed()), "Daily API limit reached for BrickLink. Try again tomorrow.");
  EXPECT_EQ(requests_.count(), 0u);
  // The stored count has to go, because the adapters below have a limit of only 10 and would be
  // refused before reaching the URL.
  store_.defaults.remove("DailyCallBudget.bricklink." + DailyCallBudget::dayString(wall_.clock()()));

  store_.defaults.set("pricing.bricklink.baseURL", "ftp://example");
  EXPECT_EQ(makeAdapter(10)->verifyCredentials(typed()), "Verification failed: invalid URL.");

  // Nothing is expected to listen on port 1, so the connection fails. Only the start of the
  // message is compared, as the rest describes the transport error and can differ between systems.
  store_.defaults.set("pricing.bricklink.baseURL", "http://127.0.0.1:1/api/store/v1");
  const std::optional<QString> unreachable = makeAdapter(10)->verifyCredentials(typed());
  ASSERT_TRUE(unreachable);
  EXPECT_TRUE(unreachable->startsWith("Verification failed: ")) << unreachable->toStdString();
}

}  // namespace
}  // namespace pellworth
