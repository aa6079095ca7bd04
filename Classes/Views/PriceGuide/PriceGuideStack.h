#pragma once

#include "Providers/PricingProviderInfo.h"
#include "Views/PriceGuide/PriceGuideServices.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace pellworth {

class CatalogSet;
class CredentialStore;

// The price section of a set's page: a card per admitted price service with a stored
// credential (active or not), in the registry's order: BrickLink's own card, a generic card for
// BrickEconomy. Redrawn whenever the credentials change; reloads them each time it is shown.
class PriceGuideStack : public QWidget {
  Q_OBJECT

 public:
  using ProviderInfos = std::function<QList<PricingProviderInfo>()>;

  // The services that get a card, in the order given.
  static QList<PricingProviderInfo> configuredProviders(const QList<PricingProviderInfo>& providers,
                                                        const CredentialStore& store);

  PriceGuideStack(std::shared_ptr<CatalogSet> set, CredentialStore& store, ProviderInfos providerInfos,
                  PriceGuideServices services, QWidget* parent = nullptr);

  // The ids of the services that have a card, top to bottom.
  QStringList cardProviders() const { return shown_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();

  const std::shared_ptr<CatalogSet> set_;
  CredentialStore& store_;
  const ProviderInfos providerInfos_;
  const PriceGuideServices services_;
  QVBoxLayout* column_ = nullptr;
  QList<QWidget*> cards_;
  QStringList shown_;
};

// The stack over the shared credential store, registry and sync service.
QWidget* makePriceGuideStack(std::shared_ptr<CatalogSet> set);

}  // namespace pellworth
