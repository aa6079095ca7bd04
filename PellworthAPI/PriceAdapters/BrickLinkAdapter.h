#pragma once

#include "PriceAdapters/PriceServiceAdapter.h"
#include "PriceRecords/BrickLinkRecords.h"

namespace pellworth {

// Price guides from the BrickLink store API: for each condition and guide type one
// OAuth 1.0 signed request, counted against the daily budget and paced at one request
// per 1.5 seconds.
class BrickLinkAdapter : public PriceServiceAdapter {
 public:
  struct BrickLinkCredentialBundle {
    QString consumerKey;
    QString consumerSecret;
    QString tokenValue;
    QString tokenSecret;
  };
  // Reads the whole bundle at once (the credential store picks the token that fits the
  // public IP); may throw.
  using BundleLoader = std::function<std::optional<BrickLinkCredentialBundle>()>;
  using CurrencyCodeProvider = std::function<QString()>;

  BrickLinkAdapter(CredentialLoader loadCredential, BundleLoader loadBundle, std::shared_ptr<DailyCallBudget> budget,
                   CurrencyCodeProvider currencyCodeProvider, PriceServiceContext context = {});

  // The bundle loader's bundle as it is, else the four values one by one.
  BrickLinkCredentialBundle loadCredentialBundle() const;
  // One guide per condition (outer) and guide type (inner), in list order.
  QList<PriceResult> fetchPriceGuide(const QString& setNumber, const QList<PricingCondition>& conditions,
                                     const QList<PricingGuideType>& guideTypes, const CancellationToken& token = {});

  QList<PriceResult> fetchPrices(const QString& setNumber, const CancellationToken& token = {}) override;
  std::optional<QString> credentialStatus() override;
  std::optional<QString> verifyCredentials(const QHash<QString, QString>& values,
                                           const CancellationToken& token = {}) override;

 private:
  std::optional<PriceResult> fetchOneGuide(const QString& setNumber, PricingCondition condition,
                                           PricingGuideType guideType, const BrickLinkCredentialBundle& bundle,
                                           const CancellationToken& token);
  PriceResult makeResult(const QString& setNumber, PricingCondition condition, PricingGuideType guideType,
                         const BrickLinkPriceGuide& guide) const;

  const BundleLoader loadBundle_;
  const CurrencyCodeProvider currencyCodeProvider_;
};

}  // namespace pellworth
