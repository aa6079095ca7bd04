#pragma once

#include "PriceAdapters/PriceServiceAdapter.h"
#include "PriceRecords/BrickEconomyRecords.h"

namespace pellworth {

// A set's valuation from the BrickEconomy set API: at most a new and a used result,
// both of completed sales, with forecasts and growth rates on the new one.
class BrickEconomyAdapter : public PriceServiceAdapter {
 public:
  explicit BrickEconomyAdapter(CredentialLoader loadCredential, std::shared_ptr<DailyCallBudget> budget = nullptr,
                               PriceServiceContext context = {});

  QList<PriceResult> fetchPrices(const QString& setNumber, const CancellationToken& token = {}) override;
  std::optional<QString> credentialStatus() override;

  QString loadToken() const;

 private:
  QList<PriceResult> resultsOf(const QString& setNumber, const BrickEconomySet& set) const;
};

}  // namespace pellworth
