/*
 * Prices a set in two steps, since BrickOwl's catalog is asked by its own item id: the set number
 * is first turned into an id, then the id into the cheapest offer. Ids found are cached in the
 * adapter under its mutex, and each of the two requests takes its own budget unit and pacing wait.
 */
#include "PriceAdapters/BrickOwlAdapter.h"

#include "PriceRecords/PriceAnswerValues.h"

#include <mutex>

namespace pellworth {

namespace {

const QString kServiceName = QStringLiteral("BrickOwl");

}  // namespace

BrickOwlIDLookup BrickOwlIDLookup::fromJson(const JsonNode& node) {
  return BrickOwlIDLookup{JsonDecode<QList<QString>>::decode(node.at(QStringLiteral("boids")))};
}

// Each field may be missing, and the price stays text here; whether it is usable is decided when
// the result is built.
BrickOwlCatalogItem BrickOwlCatalogItem::fromJson(const JsonNode& node) {
  return BrickOwlCatalogItem{node.optionalString(QStringLiteral("boid")), node.optionalString(QStringLiteral("name")),
                             node.optionalString(QStringLiteral("type")),
                             node.optionalString(QStringLiteral("cheapestGbp"))};
}

BrickOwlAdapter::BrickOwlAdapter(CredentialLoader loadCredential, std::shared_ptr<DailyCallBudget> budget,
                                 PriceServiceContext context)
    : PriceServiceAdapter(PriceServiceDescriptors::brickOwl(), std::move(loadCredential), std::move(budget),
                          std::move(context)) {}

QString BrickOwlAdapter::loadKey() const { return requireCredential(QStringLiteral("api_key"), kServiceName); }

std::optional<QString> BrickOwlAdapter::lookupBOID(const QString& setNumber, const QString& apiKey,
                                                   const CancellationToken& token) {
  {
    // The lock covers only the cache access, not the request, so a slow lookup does not hold up
    // other threads. Two threads may therefore look up the same set at once; the later one
    // overwrites the entry.
    std::lock_guard lock(mutex_);
    const auto cached = boidCache_.constFind(setNumber);
    // A hit returns before the budget and the pacing, so it costs no call.
    if (cached != boidCache_.constEnd()) return *cached;
  }
  takeBudgetUnit(info().displayName, token);
  waitForRateLimit(token);
  const HttpRequest request =
      makeRequest(serviceURL(ServiceEndpoints::brickOwl(), QStringLiteral("/v1/catalog/id_lookup"),
                             {{QStringLiteral("key"), apiKey},
                              {QStringLiteral("id"), setNumber},
                              {QStringLiteral("type"), QStringLiteral("Set")},
                              {QStringLiteral("id_type"), QStringLiteral("set_number")}}));
  const auto lookup = httpClient_.send<BrickOwlIDLookup>(request, info().id, token);
  // An unknown set is not cached, so the next fetch asks again and finds it if it has been added
  // since.
  if (lookup.boids.isEmpty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  // When several ids match, the first one stands for the set, in the cache as in the answer.
  boidCache_.insert(setNumber, lookup.boids.first());
  return lookup.boids.first();
}

QList<PriceResult> BrickOwlAdapter::fetchPrices(const QString& setNumber, const CancellationToken& token) {
  const QString apiKey = loadKey();
  const std::optional<QString> boid = lookupBOID(setNumber, apiKey, token);
  // Without an id there is nothing to price: the answer is an empty list, and the second budget
  // unit is not spent.
  if (!boid) return {};
  // The first fetch of a set thus takes two units, and later ones with the id cached take one.
  takeBudgetUnit(kServiceName, token);
  waitForRateLimit(token);
  const HttpRequest request =
      makeRequest(serviceURL(ServiceEndpoints::brickOwl(), QStringLiteral("/v1/catalog/lookup"),
                             {{QStringLiteral("key"), apiKey}, {QStringLiteral("boid"), *boid}}));
  const auto item = httpClient_.send<BrickOwlCatalogItem>(request, info().id, token);
  const std::optional<Decimal> cheapest = item.cheapestGbp ? PriceAnswerValues::price(*item.cheapestGbp) : std::nullopt;
  // A missing or unusable price gives no result rather than one without a price.
  if (!cheapest) return {};
  // The single price fills both the average and the low, because the service gives no other
  // figure; the high and the counts stay empty. The currency is fixed, as the field read is the
  // one in pounds.
  return {PriceResult{setNumber,
                      PricingCondition::used,
                      PricingGuideType::stock,
                      cheapest,
                      std::nullopt,
                      cheapest,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      QStringLiteral("GBP"),
                      info().id,
                      now(),
                      {},
                      {},
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt}};
}

std::optional<QString> BrickOwlAdapter::credentialStatus() {
  // Only loads the key and sends nothing, so a key that the service would refuse is not noticed
  // here.
  return statusOf([this] { loadKey(); },
                  QStringLiteral("BrickOwl API key not configured. Catalog approval may also be required."));
}

}  // namespace pellworth
