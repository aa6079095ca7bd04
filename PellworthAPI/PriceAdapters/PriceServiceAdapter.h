#pragma once

#include "HTTP/HTTPClient.h"
#include "Pacing/RateLimiter.h"
#include "PriceAdapters/PriceServiceDescriptors.h"
#include "Providers/PriceServiceContext.h"
#include "Providers/PricingProvider.h"

#include <QPair>
#include <QUrl>

namespace pellworth {

// What the five adapters share: the descriptor, the credential loader, an HTTP client
// and rate limiter of their own, and the steps every request goes through.
class PriceServiceAdapter : public PricingProvider {
 protected:
  using QueryItems = QList<QPair<QString, QString>>;

  PriceServiceAdapter(const PriceServiceDescriptor& descriptor, CredentialLoader loadCredential,
                      std::shared_ptr<DailyCallBudget> budget, PriceServiceContext context);

  // The stored value; the loader's error passes through, an absent or empty value is
  // missingCredentials(serviceName). The value is not trimmed.
  QString requireCredential(const QString& key, const QString& serviceName) const;
  // One unit of the day's budget, or dailyLimitReached(serviceName).
  void takeBudgetUnit(const QString& serviceName, const CancellationToken& token);
  void waitForRateLimit(const CancellationToken& token);
  // The service base + an already encoded path + query items (every character outside
  // the unreserved set percent-encoded); invalidURL when the base is no http(s) URL.
  QUrl serviceURL(const ServiceEndpoints::Endpoint& endpoint, const QString& encodedPath,
                  const QueryItems& query = {}) const;
  // Nothing when `check` returns, else `failureText`, whatever it threw.
  static std::optional<QString> statusOf(const std::function<void()>& check, const QString& failureText);
  // Far above any real answer (a whole price table included); a longer one is refused as it arrives.
  static constexpr qint64 kMaxAnswerBytes = qint64(32) << 20;
  static HttpRequest makeRequest(const QUrl& url, const QByteArray& method = QByteArrayLiteral("GET"));

  QDateTime now() const { return context_.currentDate(); }

  const CredentialLoader loadCredential_;
  const PriceServiceContext context_;
  HTTPClient httpClient_;
  RateLimiter rateLimiter_;
};

// A set number as one percent-encoded path segment ("/", "?", "#", "%" and spaces included).
QString encodedPathSegment(const QString& text);
// Throws the transport's cancellation error when the token is cancelled.
void throwIfCancelled(const CancellationToken& token);

}  // namespace pellworth
