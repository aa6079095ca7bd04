/*
 * Answers price lookups from one downloaded table instead of a request per set. Single and batch
 * lookups both go through loadTable, which returns the cached table or downloads a new one, and
 * turn the matching row into up to two results. The table and its load time are shared between
 * threads, so the mutex guards both.
 */
#include "PriceAdapters/RapidAPIAdapter.h"

#include "PriceRecords/PriceAnswerValues.h"

#include <mutex>

namespace pellworth {

namespace {

const QString kServiceName = QStringLiteral("RapidAPI");

// Only the exact lower-case "none" is caught here; other text is left to PriceAnswerValues to
// accept or reject.
std::optional<Decimal> parsePrice(const QString& text) {
  if (text == QLatin1String("none")) return std::nullopt;
  return PriceAnswerValues::price(text);
}

}  // namespace

// Values are matched to fields by position, so the order must follow the struct's. Swapping
// priceNew and priceUsed would still compile.
RapidAPISetPrice RapidAPISetPrice::fromJson(const JsonNode& node) {
  return RapidAPISetPrice{
      node.at(QStringLiteral("setNumber")).string(),     node.at(QStringLiteral("setName")).string(),
      node.at(QStringLiteral("setYear")).integer(),      node.at(QStringLiteral("priceNew")).string(),
      node.at(QStringLiteral("soldSetsNew")).integer(),  node.at(QStringLiteral("priceUsed")).string(),
      node.at(QStringLiteral("soldSetsUsed")).integer(),
  };
}

QList<PriceResult> RapidAPISetPrice::priceResults(const QString& providerName, const QDateTime& fetchDate) const {
  QList<PriceResult> results;
  // A row with priceNew "none" and priceUsed "120.50" yields one result, the used one; its sold
  // count goes with it.
  const auto add = [&](PricingCondition condition, const QString& price, qint64 sold) {
    const std::optional<Decimal> average = parsePrice(price);
    if (!average) return;
    results.append(PriceResult{setNumber,
                               condition,
                               PricingGuideType::sold,
                               average,
                               std::nullopt,
                               std::nullopt,
                               std::nullopt,
                               PriceAnswerValues::count(sold),
                               std::nullopt,
                               QStringLiteral("EUR"),
                               providerName,
                               fetchDate,
                               {},
                               {},
                               std::nullopt,
                               std::nullopt,
                               std::nullopt,
                               std::nullopt});
  };
  add(PricingCondition::new_, priceNew, soldSetsNew);
  add(PricingCondition::used, priceUsed, soldSetsUsed);
  return results;
}

RapidAPIAdapter::RapidAPIAdapter(CredentialLoader loadCredential, std::shared_ptr<DailyCallBudget> budget,
                                 PriceServiceContext context)
    : PriceServiceAdapter(PriceServiceDescriptors::rapidAPI(), std::move(loadCredential), std::move(budget),
                          std::move(context)) {}

// Hands out a copy of the table, so callers search it without holding the lock. QHash shares its
// data until one side changes, which keeps the copy cheap.
QHash<QString, RapidAPISetPrice> RapidAPIAdapter::loadTable(const CancellationToken& token) {
  {
    std::lock_guard lock(mutex_);
    // The limit is 86,400 × 1000 = 86,400,000 ms; a table exactly that old is loaded again. A hit
    // returns before the credential, budget and pacing steps and so costs nothing.
    if (cachedData_ && cacheDate_ && cacheDate_->msecsTo(now()) < kTableLifetimeSeconds * 1000) return *cachedData_;
  }
  const QString apiKey = requireCredential(QStringLiteral("api_key"), kServiceName);
  takeBudgetUnit(info().displayName, token);
  waitForRateLimit(token);
  HttpRequest request = makeRequest(serviceURL(ServiceEndpoints::rapidAPI(), QStringLiteral("/")));
  // The host header is taken from the URL just built, so it follows a changed service base.
  request.headers = {{QByteArrayLiteral("x-rapidapi-host"), request.url.host().toUtf8()},
                     {QByteArrayLiteral("x-rapidapi-key"), apiKey.toUtf8()}};
  const auto rows = httpClient_.send<QList<RapidAPISetPrice>>(request, info().id, token);

  QHash<QString, RapidAPISetPrice> table;
  for (const RapidAPISetPrice& row : rows) table.insert(row.setNumber, row);  // a later row wins
  // Stored only once the download has been decoded, so a failed load leaves the earlier table and
  // its date in place.
  std::lock_guard lock(mutex_);
  cachedData_ = table;
  cacheDate_ = now();
  return table;
}

// The number must match the table's key exactly, suffix included. An unknown set gives an empty
// list, not an error.
QList<PriceResult> RapidAPIAdapter::fetchPrices(const QString& setNumber, const CancellationToken& token) {
  const QHash<QString, RapidAPISetPrice> table = loadTable(token);
  const auto row = table.constFind(setNumber);
  if (row == table.constEnd()) return {};
  return row->priceResults(info().id, now());
}

// Results follow the order of the requested numbers, with unknown sets left out and a repeated
// number answered again. All of them carry the same fetch date.
QList<PriceResult> RapidAPIAdapter::fetchPricesBatch(const QStringList& setNumbers, const CancellationToken& token) {
  const QHash<QString, RapidAPISetPrice> table = loadTable(token);
  const QDateTime fetchDate = now();
  QList<PriceResult> results;
  for (const QString& setNumber : setNumbers) {
    const auto row = table.constFind(setNumber);
    if (row != table.constEnd()) results += row->priceResults(info().id, fetchDate);
  }
  return results;
}

// Only looks at the stored key: no request is sent and no budget unit spent, so a key the service
// would refuse still passes. A failing loader and an absent key get different texts.
std::optional<QString> RapidAPIAdapter::credentialStatus() {
  std::optional<QString> key;
  try {
    key = loadCredential_ ? loadCredential_(QStringLiteral("api_key")) : std::nullopt;
  } catch (...) {
    return QStringLiteral("Failed to load RapidAPI credentials.");
  }
  if (!key || key->isEmpty()) return QStringLiteral("RapidAPI key not configured.");
  return std::nullopt;
}

}  // namespace pellworth
