#pragma once

#include "PriceAdapters/PriceServiceAdapter.h"
#include "PriceRecords/EBayRecords.h"

#include <mutex>

namespace pellworth {

// Asking prices of fixed-price eBay listings of a set on the US marketplace, one summary
// per condition. Authenticates with an application token (client-credentials grant)
// that it reuses until a minute before it expires.
class EBayBrowseAdapter : public PriceServiceAdapter {
 public:
  explicit EBayBrowseAdapter(CredentialLoader loadCredential, std::shared_ptr<DailyCallBudget> budget = nullptr,
                             PriceServiceContext context = {});

  QList<PriceResult> fetchPrices(const QString& setNumber, const CancellationToken& token = {}) override;
  std::optional<QString> credentialStatus() override;

  QString validToken(const CancellationToken& token = {});
  // The listed prices of one search, in listing order.
  QList<Decimal> search(const QString& query, PricingCondition condition, const QString& accessToken,
                        const CancellationToken& token = {});
  // Median as the average, lowest and highest; nothing for no prices.
  std::optional<PriceResult> summarize(QList<Decimal> prices, const QString& setNumber,
                                       PricingCondition condition) const;
  // "LEGO " and the set number without a trailing "-1".
  static QString searchQuery(const QString& setNumber);

 private:
  std::mutex mutex_;
  std::optional<QString> accessToken_;
  std::optional<QDateTime> tokenExpiry_;
};

}  // namespace pellworth
