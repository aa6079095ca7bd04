#pragma once

#include "PriceAdapters/BrickLinkAdapter.h"
#include "Providers/PriceServiceContext.h"
#include "Providers/PricingProvider.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

// The application's one list of price services: the five adapters in the order BrickLink,
// BrickEconomy, RapidAPI, eBay, BrickOwl, each built once with loaders that read the stored
// credentials afresh on every use. The list never changes after construction, so reading it
// is safe from any thread; the object itself belongs to the main thread.
class PricingProviderRegistry : public QObject {
  Q_OBJECT

 public:
  using ProviderPtr = std::shared_ptr<PricingProvider>;

  // Where the adapters' loaders read credentials: one field of a provider's credential, and
  // BrickLink's whole OAuth bundle. Called on the adapters' worker threads.
  struct CredentialSource {
    std::function<std::optional<QString>(const QString& providerID, const QString& key)> value;
    std::function<std::optional<BrickLinkAdapter::BrickLinkCredentialBundle>()> brickLinkBundle;
  };

  // The process's registry over the shared credential store; made on the main thread.
  static PricingProviderRegistry& shared();

  // The five adapters, with `context` (transport, settings, clocks; empty: the standard ones).
  explicit PricingProviderRegistry(CredentialSource credentials, PriceServiceContext context = {},
                                   QObject* parent = nullptr);
  // Exactly these providers, in this order.
  explicit PricingProviderRegistry(QList<ProviderPtr> providers, QObject* parent = nullptr);

  const QList<ProviderPtr>& providers() const { return providers_; }
  QList<PricingProviderInfo> providerInfos() const;
  // The first provider that is a BrickLinkAdapter.
  std::shared_ptr<BrickLinkAdapter> brickLinkAdapter() const;

  // The first ready provider: enabled (isPricingProviderEnabled) and without a credential
  // problem. With preferBulk, a ready provider that offers bulk look-ups comes first. Blocks
  // while the providers read their credentials: call it off the main thread.
  ProviderPtr activeProvider(bool preferBulk) const;

 private:
  const QList<ProviderPtr> providers_;
};

}  // namespace pellworth
