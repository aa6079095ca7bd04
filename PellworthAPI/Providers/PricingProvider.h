#pragma once

#include "CancellationToken.h"
#include "Pacing/DailyCallBudget.h"
#include "PriceRecords/PriceResult.h"
#include "Providers/PricingProviderInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

// Reads one stored credential value by its field key; nothing when none is stored. It
// may throw, and its error reaches the adapter's caller unchanged.
using CredentialLoader = std::function<std::optional<QString>(const QString& key)>;

// The contract every market price service implements. Calls block (run them on a worker
// thread); each implementer keeps its mutable state behind its own lock, never held
// across a request, so calls on one provider may interleave.
class PricingProvider {
 public:
  virtual ~PricingProvider() = default;

  // Fixed for the life of the provider.
  const PricingProviderInfo& info() const { return info_; }
  DailyCallBudget& budget() const { return *budget_; }

  // At most one result per condition and guide type; empty when the service knows no
  // price. Throws PricingProviderError, the HTTP client's errors and cancellation.
  virtual QList<PriceResult> fetchPrices(const QString& setNumber, const CancellationToken& token = {}) = 0;
  // By default one set after the other, in order; a set whose fetch fails is skipped.
  virtual QList<PriceResult> fetchPricesBatch(const QStringList& setNumbers, const CancellationToken& token = {});
  // Nothing when the provider has what it needs, else a one-line text of what is missing.
  virtual std::optional<QString> credentialStatus() = 0;
  // Nothing when the service accepts the typed values or the provider does not check. A
  // cancelled token ends the check early with a text nobody needs to show.
  virtual std::optional<QString> verifyCredentials(const QHash<QString, QString>& values,
                                                   const CancellationToken& token = {});

 protected:
  PricingProvider(PricingProviderInfo info, std::shared_ptr<DailyCallBudget> budget)
      : info_(std::move(info)), budget_(std::move(budget)) {}

 private:
  const PricingProviderInfo info_;
  const std::shared_ptr<DailyCallBudget> budget_;
};

}  // namespace pellworth
