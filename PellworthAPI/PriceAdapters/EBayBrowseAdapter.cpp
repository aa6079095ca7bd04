/*
 * Prices a set from fixed-price eBay listings: it obtains an application token, runs one search
 * per condition with it and reduces each search's prices to a median, a lowest and a highest. The
 * token and its expiry are shared between calls, so both are read and written under the mutex. The
 * token request and each search take one unit of the daily budget apiece.
 */
#include "PriceAdapters/EBayBrowseAdapter.h"

#include "PriceRecords/PriceAnswerValues.h"

#include <mutex>

#include <algorithm>

namespace pellworth {

namespace {

const QString kServiceName = QStringLiteral("eBay");
const QString kScope = QStringLiteral("https://api.ebay.com/oauth/api_scope");
// A token is not reused during its last minute.
constexpr qint64 kExpiryMarginSeconds = 60;
// A stated lifetime beyond a year is taken as a year, so no date arithmetic overflows.
constexpr qint64 kLongestLifetimeSeconds = 365LL * 24 * 3600;

}  // namespace

EBayBrowseAdapter::EBayBrowseAdapter(CredentialLoader loadCredential, std::shared_ptr<DailyCallBudget> budget,
                                     PriceServiceContext context)
    : PriceServiceAdapter(PriceServiceDescriptors::eBay(), std::move(loadCredential), std::move(budget),
                          std::move(context)) {}

// Only a final "-1" is dropped: "75192-1" gives "LEGO 75192", while "10179-2" gives "LEGO
// 10179-2".
QString EBayBrowseAdapter::searchQuery(const QString& setNumber) {
  QString number = setNumber;
  if (number.endsWith(QLatin1String("-1"))) number.chop(2);
  return QStringLiteral("LEGO ") + number;
}

// The lock covers reading the cache and storing the new token, but not the request between them,
// so a slow answer holds up no other thread. Two threads that both find no usable token each
// request one, and the later store stands.
QString EBayBrowseAdapter::validToken(const CancellationToken& token) {
  {
    std::lock_guard lock(mutex_);
    if (accessToken_ && tokenExpiry_ && now() < *tokenExpiry_) return *accessToken_;
  }
  // Credentials come before the budget, so a missing one throws without spending a unit.
  const QString clientID = requireCredential(QStringLiteral("client_id"), kServiceName);
  const QString clientSecret = requireCredential(QStringLiteral("client_secret"), kServiceName);
  takeBudgetUnit(info().displayName, token);

  HttpRequest request =
      makeRequest(serviceURL(ServiceEndpoints::eBay(), QStringLiteral("/identity/v1/oauth2/token")), "POST");
  request.headers = {
      {QByteArrayLiteral("Authorization"), "Basic " + (clientID + ':' + clientSecret).toUtf8().toBase64()},
      {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")}};
  // The scope travels in a form body, so its ":" and "/" are sent as %3A and %2F.
  request.body = "grant_type=client_credentials&scope=" + QUrl::toPercentEncoding(kScope);
  const auto response = httpClient_.send<EBayTokenResponse>(request, info().id, token);

  // A stated 7200 seconds is kept as 7140. A stated 30 becomes -30, an expiry already past, so
  // that token serves this caller but is not reused.
  const qint64 lifetime = std::clamp<qint64>(response.expiresIn, 0, kLongestLifetimeSeconds) - kExpiryMarginSeconds;
  std::lock_guard lock(mutex_);
  accessToken_ = response.accessToken;
  tokenExpiry_ = now().addSecs(lifetime);
  return response.accessToken;
}

QList<Decimal> EBayBrowseAdapter::search(const QString& query, PricingCondition condition, const QString& accessToken,
                                         const CancellationToken& token) {
  takeBudgetUnit(kServiceName, token);
  waitForRateLimit(token);
  const QString conditionID = condition == PricingCondition::new_ ? QStringLiteral("1000") : QStringLiteral("3000");
  HttpRequest request = makeRequest(serviceURL(
      ServiceEndpoints::eBay(), QStringLiteral("/buy/browse/v1/item_summary/search"),
      {{QStringLiteral("q"), query},
       {QStringLiteral("category_ids"), QStringLiteral("19006")},
       {QStringLiteral("filter"), QStringLiteral("conditionIds:{%1},buyingOptions:{FIXED_PRICE}").arg(conditionID)},
       {QStringLiteral("sort"), QStringLiteral("price")},
       {QStringLiteral("limit"), QStringLiteral("50")}}));
  request.headers = {{QByteArrayLiteral("Authorization"), "Bearer " + accessToken.toUtf8()},
                     {QByteArrayLiteral("X-EBAY-C-MARKETPLACE-ID"), QByteArrayLiteral("EBAY_US")}};
  const auto response = httpClient_.send<EBaySearchResponse>(request, info().id, token);

  QList<Decimal> prices;
  // An answer without itemSummaries counts as no listings. Listings without a usable price are
  // skipped, so the list can be shorter than the limit asked for.
  for (const EBayItemSummary& summary : response.itemSummaries.value_or(QList<EBayItemSummary>{})) {
    if (!summary.price) continue;
    if (const std::optional<Decimal> price = PriceAnswerValues::price(summary.price->value)) prices.append(*price);
  }
  return prices;
}

std::optional<PriceResult> EBayBrowseAdapter::summarize(QList<Decimal> prices, const QString& setNumber,
                                                        PricingCondition condition) const {
  // first(), last() and the median below need at least one price.
  if (prices.isEmpty()) return std::nullopt;
  std::sort(prices.begin(), prices.end());
  // Three prices give middle 1, the second of them. The four prices 10, 20, 30 and 40 give middle
  // 2 and the median (20 + 30) / 2 = 25.
  const qsizetype middle = prices.size() / 2;
  const Decimal median = prices.size() % 2 == 1 ? prices[middle] : (prices[middle - 1] + prices[middle]) / Decimal(2);
  return PriceResult{setNumber,
                     condition,
                     PricingGuideType::stock,
                     median,
                     std::nullopt,
                     prices.first(),
                     prices.last(),
                     std::nullopt,
                     std::nullopt,
                     QStringLiteral("USD"),
                     info().id,
                     now(),
                     {},
                     {},
                     std::nullopt,
                     std::nullopt,
                     std::nullopt,
                     std::nullopt};
}

// The token is obtained outside the try, so a credential or token failure fails the whole call,
// whereas a failed search, one refused by a spent budget included, drops its condition. New comes
// before used in the result.
QList<PriceResult> EBayBrowseAdapter::fetchPrices(const QString& setNumber, const CancellationToken& token) {
  const QString accessToken = validToken(token);
  const QString query = searchQuery(setNumber);
  QList<PriceResult> results;
  for (const PricingCondition condition : {PricingCondition::new_, PricingCondition::used}) {
    QList<Decimal> prices;
    try {
      prices = search(query, condition, accessToken, token);
    } catch (...) {
      // A failed search only costs its condition; cancellation ends the fetch.
      throwIfCancelled(token);
      continue;
    }
    if (std::optional<PriceResult> result = summarize(prices, setNumber, condition)) results.append(*result);
  }
  return results;
}

// Runs the real token step: a cached token answers at once, otherwise eBay is asked and a budget
// unit is spent.
std::optional<QString> EBayBrowseAdapter::credentialStatus() {
  return statusOf([this] { validToken(); }, QStringLiteral("eBay credentials not configured or invalid."));
}

}  // namespace pellworth
