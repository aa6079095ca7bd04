/*
 * Supplies the steps from which an adapter builds a request: read the credential, take a budget
 * unit, wait for the rate limiter, then form the URL and the request. Cancellation is checked
 * around the budget and pacing steps and surfaces as a transport error, while missing credentials,
 * a spent budget and a bad URL surface as provider errors.
 */
#include "PriceAdapters/PriceServiceAdapter.h"

#include "HTTP/PriceTransportError.h"
#include "Providers/PricingProviderError.h"

namespace pellworth {

namespace {

// A budget passed in is used as it is, so adapters can share one. The one made here gets its date
// from a captured copy of the context, which outlives the constructor's parameter.
std::shared_ptr<DailyCallBudget> budgetOrOwn(std::shared_ptr<DailyCallBudget> budget, const PricingProviderInfo& info,
                                             const PriceServiceContext& context) {
  if (budget) return budget;
  return std::make_shared<DailyCallBudget>(info.id, info.defaultDailyLimit, &context.resolvedDefaults(),
                                           [context] { return context.currentDate(); });
}

}  // namespace

QString encodedPathSegment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

void throwIfCancelled(const CancellationToken& token) {
  if (token.isCancelled()) throw PriceTransportError(HttpFailure::cancelled, QStringLiteral("cancelled"));
}

// The order matters: the base class reads context before it is moved into context_, and the HTTP
// client and rate limiter read context_, so it must stay declared ahead of them.
PriceServiceAdapter::PriceServiceAdapter(const PriceServiceDescriptor& descriptor, CredentialLoader loadCredential,
                                         std::shared_ptr<DailyCallBudget> budget, PriceServiceContext context)
    : PricingProvider(descriptor.info, budgetOrOwn(std::move(budget), descriptor.info, context)),
      loadCredential_(std::move(loadCredential)),
      context_(std::move(context)),
      httpClient_(context_.resolvedTransport(), context_.pacing.now),
      rateLimiter_(descriptor.maxRequests, descriptor.interval, context_.pacing) {}

QString PriceServiceAdapter::requireCredential(const QString& key, const QString& serviceName) const {
  // An unset loader counts as an absent value instead of being called.
  const std::optional<QString> value = loadCredential_ ? loadCredential_(key) : std::nullopt;
  if (!value || value->isEmpty()) throw PricingProviderError::missingCredentials(serviceName);
  return *value;
}

// Cancellation is checked first, so a cancelled call spends no unit.
void PriceServiceAdapter::takeBudgetUnit(const QString& serviceName, const CancellationToken& token) {
  throwIfCancelled(token);
  if (!budget().tryConsume()) throw PricingProviderError::dailyLimitReached(serviceName);
}

void PriceServiceAdapter::waitForRateLimit(const CancellationToken& token) {
  rateLimiter_.acquire(token);
  // Catches a token cancelled during the wait, before the caller sends its request.
  throwIfCancelled(token);
}

QUrl PriceServiceAdapter::serviceURL(const ServiceEndpoints::Endpoint& endpoint, const QString& encodedPath,
                                     const QueryItems& query) const {
  QUrl url(ServiceEndpoints::baseURL(context_.resolvedDefaults(), endpoint) + encodedPath, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty()) {
    throw PricingProviderError::invalidURL();
  }
  if (!query.isEmpty()) {
    QStringList items;
    // Names and values are encoded before joining, so a "&" or "=" inside a value can't split the
    // query: q with "LEGO 75192" becomes "q=LEGO%2075192".
    for (const auto& [name, value] : query) items.append(encodedPathSegment(name) + '=' + encodedPathSegment(value));
    url.setQuery(items.join('&'), QUrl::StrictMode);
  }
  return url;
}

std::optional<QString> PriceServiceAdapter::statusOf(const std::function<void()>& check, const QString& failureText) {
  try {
    check();
    return std::nullopt;
  } catch (...) {
    return failureText;
  }
}

HttpRequest PriceServiceAdapter::makeRequest(const QUrl& url, const QByteArray& method) {
  HttpRequest request;
  request.method = method;
  request.url = url;
  request.timeoutMs = 60000;
  request.maxBodyBytes = kMaxAnswerBytes;
  return request;
}

}  // namespace pellworth
