/*
 * Runs BrickEconomyAdapter against a loopback HTTP server and checks the request it sends, the
 * results it reads from the JSON, and its handling of credentials, budget and pacing. A test sets
 * credentials_, status_ and body_, makes an adapter and fetches; the server's handler logs the
 * request and answers from status_ and body_. Budget and pacing run on the fixture's fake clocks,
 * so a paced minute passes without real waiting.
 */
#include "PriceAdapters/BrickEconomyAdapter.h"
#include "Providers/PricingProviderError.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

using namespace test;

class BrickEconomyAdapterTest : public AdapterTest {
 protected:
  void SetUp() override {
    pointServiceAt("brickeconomy");
    credentials_["api_token"] = "be-token-1234";
    // The handler reads status_ and body_ when a request arrives, so a test can change the answer
    // between two calls of one adapter. The pattern .+ also takes slashes, so a set number sent
    // unencoded would still reach the log.
    server_.server().Get(R"(/api/v1/set/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
      requests_.add(request);
      response.status = status_;
      response.set_content(body_, "application/json");
    });
  }

  // Replaces budget_ too, so a later usedToday() asks the newest adapter's budget.
  std::unique_ptr<BrickEconomyAdapter> makeAdapter(qint64 dailyLimit = 100) {
    return std::make_unique<BrickEconomyAdapter>(loader(), makeBudget("brickeconomy", dailyLimit), context());
  }

  // The answer with `data` replaced by the given members.
  void answerWith(const std::string& members) { body_ = R"({"data": {)" + members + "}}"; }

  int status_ = 200;
  std::string body_ = testData("brickeconomy_set.json");
};

TEST_F(BrickEconomyAdapterTest, FullAnswerGivesANewAndAUsedResult) {
  const QList<PriceResult> results = makeAdapter()->fetchPrices("75192-1");
  // Stops the test on a wrong count, because the lines below index into the list.
  ASSERT_EQ(results.size(), 2);
  const SeenRequest request = requests_.last();
  EXPECT_EQ(request.target, "/api/v1/set/75192-1");
  EXPECT_EQ(request.header("x-apikey"), "be-token-1234");
  EXPECT_EQ(loaded_, QStringList{"api_token"});
  EXPECT_EQ(request.header("User-Agent"), "Pellworth/1.0");
  EXPECT_EQ(request.header("Accept"), "application/json");

  const PriceResult& fresh = results[0];
  EXPECT_EQ(fresh.condition, PricingCondition::new_);
  EXPECT_EQ(fresh.guideType, PricingGuideType::sold);
  // The service's number keeps every digit it was written with.
  EXPECT_EQ(fresh.avgPrice, dec("912.3456789012345678"));
  EXPECT_FALSE(fresh.minPrice);
  EXPECT_FALSE(fresh.quantitySold);
  EXPECT_EQ(fresh.forecasts, (QList<PriceForecast>{{"2 Years", dec("1020.75")}, {"5 Years", dec("1250")}}));
  EXPECT_EQ(fresh.growthRates, (QList<PriceGrowthRate>{{"12 Months", dec("7.25")}, {"Last Year", dec("-2.5")}}));
  EXPECT_EQ(fresh.retailPrice, dec("849.99"));
  EXPECT_EQ(fresh.retailPriceCurrency, "USD");
  EXPECT_EQ(fresh.retiredDate, "2024-12-31");
  EXPECT_EQ(fresh.currency, "USD");
  EXPECT_EQ(fresh.providerName, "brickeconomy");
  EXPECT_FALSE(fresh.priceDetail);

  const PriceResult& used = results[1];
  EXPECT_EQ(used.condition, PricingCondition::used);
  EXPECT_EQ(used.avgPrice, dec("640.1"));
  EXPECT_EQ(used.minPrice, dec("520"));
  EXPECT_EQ(used.maxPrice, dec("780.5"));
  // Forecasts and growth rates go with the new condition only, while retail price and retirement
  // date are repeated on both results.
  EXPECT_TRUE(used.forecasts.isEmpty());
  EXPECT_TRUE(used.growthRates.isEmpty());
  EXPECT_EQ(used.retailPrice, dec("849.99"));
  EXPECT_EQ(used.retiredDate, "2024-12-31");
}

TEST_F(BrickEconomyAdapterTest, PartialAnswers) {
  auto adapter = makeAdapter();
  // Growth comes in a fixed order, 12 months before last year, although the answer lists them the
  // other way round. The result keeps the requested set number, not the "other" in the answer, and
  // the currency falls back to USD when none is given.
  answerWith(R"("current_value_new": 10, "forecast_value_new_5_years": 20, "rolling_growth_lastyear": 1,
                "rolling_growth_12_months": 2, "set_number": "other")");
  QList<PriceResult> results = adapter->fetchPrices("10179-1");
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0].setNumber, "10179-1");
  EXPECT_EQ(results[0].forecasts, (QList<PriceForecast>{{"5 Years", dec("20")}}));
  EXPECT_EQ(results[0].growthRates, (QList<PriceGrowthRate>{{"12 Months", dec("2")}, {"Last Year", dec("1")}}));
  EXPECT_EQ(results[0].currency, "USD");
  EXPECT_FALSE(results[0].retailPrice);

  // The retail price comes from the US field, so it stays in USD although the values are in EUR. A
  // missing low value leaves only the minimum empty.
  answerWith(R"("current_value_used": 5, "current_value_used_high": 9, "currency": "EUR", "retail_price_us": 30)");
  results = adapter->fetchPrices("1");
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0].condition, PricingCondition::used);
  EXPECT_FALSE(results[0].minPrice);
  EXPECT_EQ(results[0].maxPrice, dec("9"));
  EXPECT_EQ(results[0].currency, "EUR");
  EXPECT_EQ(results[0].retailPriceCurrency, "USD");

  // A European retail price alone does not fill retailPrice, and explicit nulls count the same as
  // absent members.
  answerWith(R"("current_value_new": 5, "retail_price_eu": 30, "retired_date": null, "name": null)");
  results = adapter->fetchPrices("1");
  ASSERT_EQ(results.size(), 1);
  EXPECT_FALSE(results[0].retailPrice);
  EXPECT_FALSE(results[0].retailPriceCurrency);
  EXPECT_FALSE(results[0].retiredDate);

  // An empty data object decodes and means no known price, unlike the missing or null data in
  // AnswersThatDoNotDecode.
  answerWith("");
  EXPECT_TRUE(adapter->fetchPrices("1").isEmpty());
  EXPECT_EQ(budget_->usedToday(), 4);  // an empty answer still costs its call
}

// Growth may be negative; values and prices may not.
TEST_F(BrickEconomyAdapterTest, NegativeValuesArePricesNotGiven) {
  auto adapter = makeAdapter();
  // The negative new value drops the whole new result, and the growth rate alone does not bring it
  // back. The negative low value clears only the minimum, and the negative retail price takes its
  // currency with it.
  answerWith(R"("current_value_new": -10, "current_value_used": 5, "current_value_used_low": -1,
                "current_value_used_high": 9, "retail_price_us": -30, "rolling_growth_12_months": -2)");
  const QList<PriceResult> results = adapter->fetchPrices("1");
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0].condition, PricingCondition::used);
  EXPECT_FALSE(results[0].minPrice);
  EXPECT_EQ(results[0].maxPrice, dec("9"));
  EXPECT_FALSE(results[0].retailPrice);
  EXPECT_FALSE(results[0].retailPriceCurrency);
}

TEST_F(BrickEconomyAdapterTest, AnswersThatDoNotDecode) {
  auto adapter = makeAdapter();
  // Each text arrives with status 200 but has a wrong shape: data missing or null, a number sent
  // as a string, a price event with only a date, a fractional year, a count beyond 64 bits, and an
  // array at the top level.
  for (const std::string& text :
       {std::string("{}"), std::string(R"({"data": null})"), std::string(R"({"data": {"current_value_new": "12.5"}})"),
        std::string(R"({"data": {"price_events_new": [{"date": "2024-01-01"}]}})"),
        std::string(R"({"data": {"year": 2017.5}})"),
        std::string(R"({"data": {"pieces_count": 99999999999999999999}})"), std::string("[]")}) {
    body_ = text;
    try {
      adapter->fetchPrices("1");
      FAIL() << text;
    } catch (const HTTPClient::HTTPError& error) {
      EXPECT_EQ(error.kind(), HTTPClient::HTTPError::Kind::decodingError) << text;
    }
  }
  // A failing status is reported as such, with its code, even though the body is valid JSON.
  status_ = 404;
  body_ = R"({"error": "not found"})";
  try {
    adapter->fetchPrices("1");
    FAIL();
  } catch (const HTTPClient::HTTPError& error) {
    EXPECT_EQ(error.statusCode(), 404);
  }
}

TEST_F(BrickEconomyAdapterTest, CredentialProblemsComeBeforeTheBudget) {
  // A token that is not stored and one stored as an empty string must be treated alike.
  for (const std::optional<QString>& missing : {std::optional<QString>(), std::optional<QString>("")}) {
    if (missing) {
      credentials_["api_token"] = *missing;
    } else {
      credentials_.remove("api_token");
    }
    auto adapter = makeAdapter();
    try {
      adapter->fetchPrices("1");
      FAIL();
    } catch (const PricingProviderError& error) {
      EXPECT_EQ(error.localizedDescription(),
                "Missing credentials for BrickEconomy. Please configure them in Settings.");
    }
    EXPECT_EQ(adapter->credentialStatus(), "BrickEconomy API token not configured.");
  }
  credentials_["api_token"] = "   ";  // a token of blanks counts as present
  EXPECT_EQ(makeAdapter()->credentialStatus(), std::nullopt);

  // The loader's own error passes through fetchPrices unchanged, whereas credentialStatus() turns
  // it into the text for a missing token.
  loaderThrows_ = true;
  auto adapter = makeAdapter();
  EXPECT_THROW(adapter->fetchPrices("1"), std::runtime_error);
  EXPECT_EQ(adapter->credentialStatus(), "BrickEconomy API token not configured.");
  // Neither a call nor a request may be spent when the credentials cannot be read.
  EXPECT_EQ(budget_->usedToday(), 0);
  EXPECT_EQ(requests_.count(), 0u);
}

TEST_F(BrickEconomyAdapterTest, SpentBudgetFailsAtOnce) {
  // With a limit of 1 the first fetch uses up the day, so the second must throw before it reaches
  // the server or waits on the pacing clock.
  auto adapter = makeAdapter(1);
  adapter->fetchPrices("1");
  try {
    adapter->fetchPrices("2");
    FAIL();
  } catch (const PricingProviderError& error) {
    EXPECT_EQ(error.localizedDescription(),
              "Daily API call limit reached for BrickEconomy. Please try again tomorrow.");
  }
  EXPECT_EQ(requests_.count(), 1u);
  EXPECT_TRUE(pacing_.sleeps().isEmpty());
}

TEST_F(BrickEconomyAdapterTest, FourRequestsPerMinute) {
  auto adapter = makeAdapter();
  // The fake clock moves only when slept on, so all four allowed calls happen at the same instant
  // and the fifth has to wait the full 60000 ms, in a single sleep.
  for (int i = 0; i < 5; ++i) adapter->fetchPrices("1");
  EXPECT_EQ(pacing_.sleeps(), QList<qint64>{60000});
}

TEST_F(BrickEconomyAdapterTest, SetNumberIsOneEncodedSegment) {
  // Slashes become %2F and the blank %20, so ".." stays inside the one segment and cannot lead to
  // another path.
  makeAdapter()->fetchPrices("75192-1/../x y");
  EXPECT_EQ(requests_.last().target, "/api/v1/set/75192-1%2F..%2Fx%20y");
}

}  // namespace
}  // namespace pellworth
