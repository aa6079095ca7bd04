/*
 * Checks which price service a registry picks and how its adapters follow settings that change.
 * The fixture tests build registries from fake providers with a fixed readiness and count how
 * often each is asked for its status. The RegistryAdapters tests take the registry of the test
 * servers instead and change stored credentials or the preferred currency between calls. In both,
 * the order of the provider list settles the choice between services that are equally ready.
 */
#include "Concurrency/ServiceThreads.h"
#include "FakePriceProvider.h"
#include "Model/AppSettingsKeys.h"
#include "PoolFutures.h"
#include "PriceServers.h"
#include "ServiceTestSupport.h"
#include "Services/PricingProviderRegistry.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace pellworth;
using test::FakePriceProvider;

namespace {

class RegistryChoiceTest : public testing::Test {
 protected:
  QTemporaryDir folder_;
  // Its file lies inside folder_, which therefore has to be declared first: members are built in
  // that order and destroyed in reverse.
  UserDefaults defaults_{folder_.filePath(QStringLiteral("defaults.json"))};

  // Makes a provider with one capability, either bulk lookup or new prices, so a bulk preference
  // can tell the two sorts apart.
  std::shared_ptr<FakePriceProvider> provider(const char* id, bool ready, bool bulk = false) {
    return std::make_shared<FakePriceProvider>(QString::fromLatin1(id),
                                               bulk ? PricingCapability::bulkLookup() : PricingCapability::newPrices(),
                                               ready, defaults_);
  }
  // Turns a null choice into the text none, so that it can be compared like an id.
  static QString idOf(const PricingProviderRegistry::ProviderPtr& provider) {
    return provider ? provider->info().id : QStringLiteral("none");
  }
};

TEST_F(RegistryChoiceTest, TheFirstReadyEnabledProviderServes) {
  const struct {
    bool brickLink, brickEconomy, others;
    const char* active;
  } cases[] = {
      {true, true, true, "bricklink"},
      {false, true, true, "brickeconomy"},
      {false, false, true, "none"},  // RapidAPI, eBay and BrickOwl are not offered
  };
  for (const auto& c : cases) {
    // Kept in variables so that their status calls can still be read once the registry has made
    // its choices.
    auto rapid = provider("rapidapi", c.others, true);
    auto ebay = provider("ebay", c.others);
    auto owl = provider("brickowl", c.others);
    PricingProviderRegistry registry(
        {provider("bricklink", c.brickLink), provider("brickeconomy", c.brickEconomy), rapid, ebay, owl});
    EXPECT_EQ(idOf(registry.activeProvider(false)), QLatin1String(c.active));
    EXPECT_EQ(idOf(registry.activeProvider(true)), QLatin1String(c.active)) << "the only bulk service is not offered";
    EXPECT_EQ(rapid->statusCalls + ebay->statusCalls + owl->statusCalls, 0) << "disabled services are never asked";
  }
}

TEST_F(RegistryChoiceTest, ABulkPreferenceTriesBulkServicesFirstThenEveryService) {
  auto brickLink = provider("bricklink", true);
  auto bulk = provider("bulkshop", true, true);
  PricingProviderRegistry registry({brickLink, bulk});
  // bulkshop is second in the list, but the bulk preference reaches it first and returns without
  // asking bricklink. Without the preference, list order counts again.
  EXPECT_EQ(idOf(registry.activeProvider(true)), QStringLiteral("bulkshop"));
  EXPECT_EQ(brickLink->statusCalls, 0);
  EXPECT_EQ(idOf(registry.activeProvider(false)), QStringLiteral("bricklink"));

  // The walk over bulk services asks this one and moves on, then the walk over all services asks
  // it again before reaching brickeconomy, hence two status calls.
  auto unready = provider("bulkshop", false, true);
  PricingProviderRegistry second({unready, provider("brickeconomy", true)});
  EXPECT_EQ(idOf(second.activeProvider(true)), QStringLiteral("brickeconomy"));
  EXPECT_EQ(unready->statusCalls, 2) << "asked once per walk";
}

TEST(RegistryAdapters, FiveServicesInRegistrationOrder) {
  test::PriceServers servers;
  const auto registry = servers.registry();
  QStringList ids;
  for (const auto& info : registry->providerInfos()) ids.append(info.id);
  EXPECT_EQ(ids, (QStringList{"bricklink", "brickeconomy", "rapidapi", "ebay", "brickowl"}));
  ASSERT_TRUE(registry->brickLinkAdapter());
  // Compares addresses: the adapter must be the very object in the provider list, not a second one
  // with its own state.
  EXPECT_EQ(registry->brickLinkAdapter().get(), registry->providers().first().get());
}

TEST(RegistryAdapters, ActiveProviderFollowsTheStoredCredentials) {
  test::PriceServers servers;
  const auto registry = servers.registry();
  // Asks the same registry anew on each use, so credentials stored between calls must take effect
  // without rebuilding it.
  auto active = [&] {
    return test::await(test::runOnPool(servicePool(), [&] { return registry->activeProvider(false); }));
  };
  EXPECT_EQ(active(), nullptr);
  servers.brickEconomyToken = QStringLiteral("token");
  EXPECT_EQ(active()->info().id, QStringLiteral("brickeconomy"));
  // The BrickEconomy token is still stored, so bricklink wins here by its place in the order and
  // not for want of a rival.
  servers.brickLinkFields = {
      {"consumer_key", "a"}, {"consumer_secret", "b"}, {"token_value", "c"}, {"token_secret", "d"}};
  EXPECT_EQ(active()->info().id, QStringLiteral("bricklink"));
}

TEST(RegistryAdapters, BrickLinkAsksInThePreferredCurrencyOfTheMoment) {
  test::PriceServers servers;
  servers.brickLinkFields = {
      {"consumer_key", "a"}, {"consumer_secret", "b"}, {"token_value", "c"}, {"token_secret", "d"}};
  const auto registry = servers.registry();
  const auto brickLink = registry->brickLinkAdapter();
  auto fetch = [&] {
    test::await(test::runOnPool(servicePool(), [&] {
      brickLink->fetchPriceGuide("6000-1", {PricingCondition::new_}, {PricingGuideType::sold});
    }));
  };
  fetch();
  // The adapter already exists when the setting changes. The second request must say EUR, so the
  // currency has to be read at each fetch and not when the adapter is made.
  servers.defaults.set(AppSettingsKeys::kPreferredCurrency, QStringLiteral("EUR"));
  fetch();
  EXPECT_EQ(servers.requests(), (QStringList{"bricklink 6000-1 N/sold USD", "bricklink 6000-1 N/sold EUR"}));
}

}  // namespace
