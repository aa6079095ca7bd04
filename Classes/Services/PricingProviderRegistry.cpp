/*
 * Builds the fixed list of price services and chooses among them. makeAdapters() ties each adapter
 * to a loader for its own credentials and to the shared context, and the constructor stores the
 * result. The look-ups walk that list from the front, so its order is also the order of
 * preference.
 */
#include "Services/PricingProviderRegistry.h"

#include "Concurrency/ServiceThreads.h"
#include "DisplayFormatters.h"
#include "Model/PreferredCurrency.h"
#include "PriceAdapters/BrickEconomyAdapter.h"
#include "PriceAdapters/BrickOwlAdapter.h"
#include "PriceAdapters/EBayBrowseAdapter.h"
#include "PriceAdapters/RapidAPIAdapter.h"
#include "Services/CredentialStore.h"
#include "UserDefaults.h"

namespace pellworth {

namespace {

QList<PricingProviderRegistry::ProviderPtr> makeAdapters(const PricingProviderRegistry::CredentialSource& credentials,
                                                         const PriceServiceContext& context) {
  auto loaderFor = [&credentials](const QString& providerID) -> CredentialLoader {
    // `read` and the id are copied into the loader because the adapters keep it after
    // `credentials`, a reference to the constructor's parameter, has gone. loaderFor itself may
    // hold the reference, as it is used only inside this function.
    return [read = credentials.value, providerID](const QString& key) { return read(providerID, key); };
  };
  // The currency callback keeps this plain pointer, so the settings object must outlive the
  // adapter that holds the callback.
  UserDefaults* defaults = &context.resolvedDefaults();
  // Read on every request, so a changed currency applies to the next one.
  auto currencyCode = [defaults] { return preferredCurrency(*defaults); };
  // This order decides ties in activeProvider(): when several services are ready, the earliest one
  // is taken.
  return {
      std::make_shared<BrickLinkAdapter>(loaderFor(QStringLiteral("bricklink")), credentials.brickLinkBundle, nullptr,
                                         currencyCode, context),
      std::make_shared<BrickEconomyAdapter>(loaderFor(QStringLiteral("brickeconomy")), nullptr, context),
      std::make_shared<RapidAPIAdapter>(loaderFor(QStringLiteral("rapidapi")), nullptr, context),
      std::make_shared<EBayBrowseAdapter>(loaderFor(QStringLiteral("ebay")), nullptr, context),
      std::make_shared<BrickOwlAdapter>(loaderFor(QStringLiteral("brickowl")), nullptr, context),
  };
}

}  // namespace

PricingProviderRegistry& PricingProviderRegistry::shared() {
  // Off the main thread, the call is repeated there and the caller waits for the pointer. It must
  // not be made while the main thread is itself waiting for the calling thread, or neither goes
  // on.
  if (!isMainThread()) return *runOnMainThread([] { return &shared(); });
  static PricingProviderRegistry* const instance = new PricingProviderRegistry(CredentialSource{
      [](const QString& providerID, const QString& key) {
        return CredentialStore::shared().loadCredentialValue(providerID, key);
      },
      [] { return CredentialStore::shared().loadBrickLinkCredentials(); },
  });
  return *instance;
}

PricingProviderRegistry::PricingProviderRegistry(CredentialSource credentials, PriceServiceContext context,
                                                 QObject* parent)
    : PricingProviderRegistry(makeAdapters(credentials, context), parent) {}

PricingProviderRegistry::PricingProviderRegistry(QList<ProviderPtr> providers, QObject* parent)
    : QObject(parent), providers_(std::move(providers)) {}

QList<PricingProviderInfo> PricingProviderRegistry::providerInfos() const {
  QList<PricingProviderInfo> infos;
  for (const ProviderPtr& provider : providers_) infos.append(provider->info());
  return infos;
}

// Goes by the object's type, not its id. The result is null when the registry was built from a
// list without such an adapter.
std::shared_ptr<BrickLinkAdapter> PricingProviderRegistry::brickLinkAdapter() const {
  for (const ProviderPtr& provider : providers_) {
    if (auto adapter = std::dynamic_pointer_cast<BrickLinkAdapter>(provider)) return adapter;
  }
  return nullptr;
}

// Given a ready service without bulk look-up followed by a ready one with it, preferBulk true
// returns the second and false the first. The result is null when no provider is ready.
PricingProviderRegistry::ProviderPtr PricingProviderRegistry::activeProvider(bool preferBulk) const {
  // The enabled test comes first, so a disabled service's credentials are never read.
  auto firstReady = [this](bool bulkOnly) -> ProviderPtr {
    for (const ProviderPtr& provider : providers_) {
      if (bulkOnly && !provider->info().capabilities.contains(PricingCapability::bulkLookup())) continue;
      if (!isPricingProviderEnabled(provider->info().id)) continue;
      // credentialStatus() holds a value when something is wrong, so an empty one means the
      // provider is ready.
      if (!provider->credentialStatus()) return provider;
    }
    return nullptr;
  };
  if (preferBulk) {
    // Bulk is a preference, not a demand: when no bulk provider is ready, the second pass goes
    // over the whole list, asking enabled bulk providers for their credential status once more.
    if (ProviderPtr bulk = firstReady(true)) return bulk;
  }
  return firstReady(false);
}

}  // namespace pellworth
