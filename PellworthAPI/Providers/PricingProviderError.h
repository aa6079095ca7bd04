/*
 * Carries a price-service failure as a kind to branch on, plus a text handed to the base class.
 * Instances are made through the static factories, and the kind tells which of the other accessors
 * hold a value.
 */
#pragma once

#include "Providers/PriceServiceError.h"

namespace pellworth {

// The failures the price-service contract defines.
class PricingProviderError : public PriceServiceError {
 public:
  enum class Kind { missingCredentials, dailyLimitReached, metaError, invalidURL };

  static PricingProviderError missingCredentials(const QString& serviceName);
  static PricingProviderError dailyLimitReached(const QString& serviceName);
  static PricingProviderError metaError(qint64 code, const QString& message);
  static PricingProviderError invalidURL();

  Kind kind() const { return kind_; }
  const QString& serviceName() const { return serviceName_; }  // missingCredentials, dailyLimitReached
  qint64 code() const { return code_; }                        // metaError
  const QString& message() const { return message_; }          // metaError

 private:
  // Private, so that a kind cannot be paired with another kind's text.
  PricingProviderError(Kind kind, QString description) : PriceServiceError(std::move(description)), kind_(kind) {}

  Kind kind_;
  QString serviceName_;
  qint64 code_ = 0;
  QString message_;
};

}  // namespace pellworth
