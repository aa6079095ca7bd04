/*
 * Turns one BrickEconomy answer about a set into price results. A fetch loads the token, takes a
 * budget unit, waits for its turn, sends one request and hands the decoded set to the conversion.
 * The conversion gathers the forecasts, growth rates and retail price first, then builds a result
 * for each condition that has a current value.
 */
#include "PriceAdapters/BrickEconomyAdapter.h"

#include "PriceRecords/PriceAnswerValues.h"

#include <QCoreApplication>

namespace pellworth {

namespace {

const QString kServiceName = QStringLiteral("BrickEconomy");

QByteArray userAgent() {
  const QString name = QCoreApplication::applicationName();
  // An application without a name still sends a non-empty product name.
  return (name.isEmpty() ? QStringLiteral("Tolvan") : name).toUtf8() + "/1.0";
}

}  // namespace

BrickEconomyAdapter::BrickEconomyAdapter(CredentialLoader loadCredential, std::shared_ptr<DailyCallBudget> budget,
                                         PriceServiceContext context)
    : PriceServiceAdapter(PriceServiceDescriptors::brickEconomy(), std::move(loadCredential), std::move(budget),
                          std::move(context)) {}

QString BrickEconomyAdapter::loadToken() const { return requireCredential(QStringLiteral("api_token"), kServiceName); }

QList<PriceResult> BrickEconomyAdapter::fetchPrices(const QString& setNumber, const CancellationToken& token) {
  // The token is read before the budget is touched, so a failure to load it costs no call.
  const QString apiToken = loadToken();
  takeBudgetUnit(info().displayName, token);
  waitForRateLimit(token);
  HttpRequest request =
      makeRequest(serviceURL(ServiceEndpoints::brickEconomy(), "/api/v1/set/" + encodedPathSegment(setNumber)));
  request.headers = {{QByteArrayLiteral("x-apikey"), apiToken.toUtf8()},
                     {QByteArrayLiteral("User-Agent"), userAgent()},
                     {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
  const auto response = httpClient_.send<BrickEconomyResponse<BrickEconomySet>>(request, info().id, token);
  return resultsOf(setNumber, response.data);
}

QList<PriceResult> BrickEconomyAdapter::resultsOf(const QString& setNumber, const BrickEconomySet& set) const {
  // An answer without a currency is taken to be in US dollars.
  const QString currency = set.currency.value_or(QStringLiteral("USD"));
  using PriceAnswerValues::price;
  QList<PriceForecast> forecasts;
  // A forecast without a usable price is left out, so the list holds two, one or no entries and
  // readers must go by the label, not the position.
  if (const auto value = price(set.forecastValueNew2Years)) forecasts.append({QStringLiteral("2 Years"), *value});
  if (const auto value = price(set.forecastValueNew5Years)) forecasts.append({QStringLiteral("5 Years"), *value});
  QList<PriceGrowthRate> growthRates;
  if (set.rollingGrowth12Months) growthRates.append({QStringLiteral("12 Months"), *set.rollingGrowth12Months});
  if (set.rollingGrowthLastyear) growthRates.append({QStringLiteral("Last Year"), *set.rollingGrowthLastyear});
  // The retail price is the US one whatever currency the values are in.
  const std::optional<Decimal> retailPrice = price(set.retailPriceUs);
  // The currency is set only together with a price, so neither appears without the other.
  const std::optional<QString> retailCurrency = retailPrice ? std::optional(QStringLiteral("USD")) : std::nullopt;

  // Both results share the currency, retail and retirement values captured here; the arguments are
  // what differs between new and used.
  const auto result = [&](PricingCondition condition, const Decimal& average, std::optional<Decimal> low,
                          std::optional<Decimal> high, QList<PriceForecast> resultForecasts,
                          QList<PriceGrowthRate> resultGrowthRates) {
    // The fields are filled by position, so their order must follow PriceResult. The empty ones
    // are values this answer does not supply, such as the quantity average, the counts and the
    // single sales.
    return PriceResult{setNumber,
                       condition,
                       PricingGuideType::sold,
                       average,
                       std::nullopt,
                       low,
                       high,
                       std::nullopt,
                       std::nullopt,
                       currency,
                       info().id,
                       now(),
                       resultForecasts,
                       resultGrowthRates,
                       retailPrice,
                       retailCurrency,
                       set.retiredDate,
                       std::nullopt};
  };
  QList<PriceResult> results;
  if (const auto valueNew = price(set.currentValueNew)) {
    // The new value comes without a low and a high, so both stay empty rather than repeating the
    // average.
    results.append(result(PricingCondition::new_, *valueNew, std::nullopt, std::nullopt, forecasts, growthRates));
  }
  // Used is judged apart from new: a set with only a used value still gives one result, and one
  // with neither gives an empty list, not an error.
  if (const auto valueUsed = price(set.currentValueUsed)) {
    results.append(result(PricingCondition::used, *valueUsed, price(set.currentValueUsedLow),
                          price(set.currentValueUsedHigh), {}, {}));
  }
  return results;
}

std::optional<QString> BrickEconomyAdapter::credentialStatus() {
  // Runs the same token load as a fetch, so the status speaks of the credential a fetch would use.
  return statusOf([this] { loadToken(); }, QStringLiteral("BrickEconomy API token not configured."));
}

}  // namespace pellworth
