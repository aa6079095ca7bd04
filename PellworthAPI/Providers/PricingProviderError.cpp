/*
 * Builds each price-service failure in a named factory that fixes the kind together with its
 * finished English text. The factory then fills the fields that belong to that kind, and the other
 * fields keep their defaults.
 */
#include "Providers/PricingProviderError.h"

namespace pellworth {

PricingProviderError PricingProviderError::missingCredentials(const QString& serviceName) {
  PricingProviderError error(Kind::missingCredentials,
                             "Missing credentials for " + serviceName + ". Please configure them in Settings.");
  error.serviceName_ = serviceName;
  return error;
}

PricingProviderError PricingProviderError::dailyLimitReached(const QString& serviceName) {
  PricingProviderError error(Kind::dailyLimitReached,
                             "Daily API call limit reached for " + serviceName + ". Please try again tomorrow.");
  error.serviceName_ = serviceName;
  return error;
}

// Code 429 with the message "slow down" reads "API returned 429: slow down"; both parts also stay
// readable on their own.
PricingProviderError PricingProviderError::metaError(qint64 code, const QString& message) {
  PricingProviderError error(Kind::metaError, "API returned " + QString::number(code) + ": " + message);
  error.code_ = code;
  error.message_ = message;
  return error;
}

PricingProviderError PricingProviderError::invalidURL() {
  return PricingProviderError(Kind::invalidURL, QStringLiteral("Failed to build API request URL."));
}

}  // namespace pellworth
