/*
 * Sends recognisable marker texts through the credential store and the price requests, then
 * searches the files on disk and the captured log for them. The first half adds, edits, reads and
 * removes credentials and syncs prices with them, through a successful round and a failing one.
 * The second half runs after those objects are gone and looks for every marker in every file it
 * can open. A new way of entering a secret is covered only if its value comes from the secret
 * helper, which records what to search for.
 */
#include "Concurrency/ServiceThreads.h"
#include "LogCapture.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/PersistenceController.h"
#include "PoolFutures.h"
#include "PriceServers.h"
#include "ServiceTestSupport.h"
#include "Services/CatalogSyncService.h"
#include "Services/CredentialStore.h"
#include "Services/KeychainService.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>

using namespace pellworth;
using test::await;

namespace {

// Secrets go in through every way the application has (adding, editing, tokens, the adapters'
// loaders, price requests that sign or carry them) and must come out only through the keyring:
// never in the store file or its journal, the settings, or a log line.
TEST(SecretLeak, MarkedSecretsReachNoFileAndNoLogLine) {
  // Capturing starts before the other objects exist, so lines logged while they are set up are
  // searched as well.
  test::LogCapture log;
  QTemporaryDir folder;
  const QString storePath = folder.filePath(QStringLiteral("Pellworth.sqlite"));
  test::PriceServers servers;
  QStringList markers;
  // The running count makes each marker distinct: the first two are MARKED-ck-0 and MARKED-cs-1. A
  // hit therefore points to the step that leaked. The lambda returns a copy, which stays valid as
  // the list grows.
  auto secret = [&markers](const char* what) {
    markers.append(QStringLiteral("MARKED-%1-%2").arg(QLatin1String(what)).arg(markers.size()));
    return markers.last();
  };
  {
    PersistenceController persistence(storePath);
    KeychainService keychain(test::uniqueKeyringService());
    // The store needs the registry's provider list and the registry needs the store's credentials.
    // The store's callback therefore goes through this pointer, which must be filled in before
    // anything asks for the list.
    PricingProviderRegistry* registry = nullptr;
    CredentialStore store(
        persistence, keychain, [&] { return registry->providerInfos(); },
        [] { return std::optional<QString>(QStringLiteral("192.168.1.20")); });
    PricingProviderRegistry adapters(
        PricingProviderRegistry::CredentialSource{
            [&](const QString& provider, const QString& key) { return store.loadCredentialValue(provider, key); },
            [&] { return store.loadBrickLinkCredentials(); }},
        servers.context());
    registry = &adapters;

    await(store.add(QStringLiteral("bricklink"), QStringLiteral("mine"),
                    {{"consumer_key", secret("ck")}, {"consumer_secret", secret("cs")}}));
    const auto brickLink = store.activeCredential(QStringLiteral("bricklink"));
    // This token's range contains the local address reported to the store above; the office
    // token's range does not.
    await(store.addToken(brickLink, QStringLiteral("home"), QStringLiteral("192.168.1.0/24"), secret("tv"),
                         secret("ts")));
    await(
        store.addToken(brickLink, QStringLiteral("office"), QStringLiteral("10.0.0.0/8"), secret("tv"), secret("ts")));
    await(store.updateToken(store.sortedTokens(brickLink).last(), QStringLiteral("office"), std::nullopt, secret("tv"),
                            secret("ts")));
    await(store.add(QStringLiteral("ebay"), QStringLiteral("e"),
                    {{"client_id", secret("id")}, {"client_secret", secret("cl")}}));
    // One field gets a new secret and the other is left empty, so the editing path meets both
    // kinds of input.
    await(store.update(store.activeCredential(QStringLiteral("ebay")), QStringLiteral("e2"),
                       {{"client_id", secret("id")}, {"client_secret", ""}}));
    // The results are dropped; these reads matter for what they might log.
    await(store.fieldValues(brickLink));
    await(store.tokenSecrets(store.sortedTokens(brickLink).first()));
    // Without usable BrickLink credentials the requests below would carry no secrets, and finding
    // no marker would prove little.
    ASSERT_TRUE(await(store.brickLinkCredentials()));

    CatalogSyncService sync(
        persistence,
        {[] { return nullptr; }, [&]() -> PricingProviderRegistry& { return adapters; }, [&] { return servers.now; }});
    ObjectID set;
    {
      const auto context = persistence.newBackgroundContext();
      auto row = context->insert<CatalogSet>();
      row->setSetNumber(QStringLiteral("6000-1"));
      context->insert<BrickSet>()->setCatalogSet(row.get());
      context->save();
      set = row->objectID();
    }
    await(test::runOnPool(servicePool(), [&] {
      sync.syncPrices(QStringLiteral("6000-1"), set);
      sync.syncBrickLinkPriceGuide(QStringLiteral("6000-1"), set, PricingCondition::used, PricingGuideType::stock);
    }));
    // One request from each of the two calls, evidence that the secrets were really put to use.
    EXPECT_EQ(servers.requests().size(), 2) << log.text().toStdString();

    // BrickEconomy's key travels in a header; a failing answer is logged too.
    await(store.remove(brickLink));
    await(store.add(QStringLiteral("brickeconomy"), QStringLiteral("b"), {{"api_token", secret("be")}}));
    servers.failing = true;
    await(test::runOnPool(servicePool(), [&] { sync.syncPrices(QStringLiteral("6000-1"), set); }));
    EXPECT_EQ(servers.requests().size(), 3);
    // Writes pending settings out now, so that the files searched below hold what was set.
    servers.defaults.sync();
    UserDefaults::standard().sync();
  }

  // SQLite can keep recent changes in a side file with one of these suffixes, depending on its
  // journal mode. Paths that do not exist are skipped when opening fails.
  QStringList files{storePath, storePath + QStringLiteral("-wal"), storePath + QStringLiteral("-journal"),
                    servers.defaults.filePath(), UserDefaults::standard().filePath()};
  QDirIterator profile(test::temporaryProfileRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (profile.hasNext()) files.append(profile.next());
  // Counts the files really opened, since a search through none would pass without having looked
  // at anything.
  int read = 0;
  for (const QString& path : files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++read;
    const QByteArray bytes = file.readAll();
    for (const QString& marker : markers) {
      EXPECT_FALSE(bytes.contains(marker.toUtf8())) << marker.toStdString() << " in " << path.toStdString();
    }
  }
  EXPECT_GE(read, 2);
  const QString logText = log.text();
  // An empty log would pass the marker search just as easily, so it must hold something first.
  EXPECT_FALSE(logText.isEmpty());
  for (const QString& marker : markers) {
    EXPECT_FALSE(logText.contains(marker)) << marker.toStdString() << " logged:\n" << logText.toStdString();
  }
}

}  // namespace
