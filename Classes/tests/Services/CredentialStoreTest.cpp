/*
 * Runs CredentialStore against a real PersistenceController and keyring service, then reads both
 * sides back without going through the store, so a record and its secrets are checked separately.
 * The fixture hands the store its provider list, public address and clock as callbacks over its
 * own fields, and a test steers the store by changing those fields between calls. Writes and most
 * reads return futures, which await finishes, rethrowing a failure. The later tests build stores
 * of their own, for a keyring that hangs, for records that cannot be read, and for a child process
 * that has no keyring.
 */
#include "Concurrency/ServiceThreads.h"
#include "LogCapture.h"
#include "Model/APICredentialRecord.h"
#include "Model/APICredentialTokenRecord.h"
#include "Model/PersistenceController.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ObjectStoreError.h"
#include "PoolFutures.h"
#include "PriceAdapters/PriceServiceDescriptors.h"
#include "ServiceTestSupport.h"
#include "Services/CredentialStore.h"
#include "Services/KeychainService.h"
#include "Services/KeyringLeftovers.h"
#include "UserDefaults.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace pellworth;
using test::await;

namespace {

QList<PricingProviderInfo> builtInInfos() {
  QList<PricingProviderInfo> infos;
  for (const auto& descriptor : PriceServiceDescriptors::all()) infos.append(descriptor.info);
  return infos;
}

class CredentialStoreTest : public testing::Test {
 protected:
  // Declaration order matters here: store_ is last because it is built from persistence_ and
  // keychain_, and its callbacks read the fields in between. Being last, it is also destroyed
  // first, while all of these still exist.
  PersistenceController persistence_{true};
  // Shared by keychain_ and stored(), which is how stored() finds the items the store has written.
  const QString service_ = test::uniqueKeyringService();
  KeychainService keychain_{service_};
  // A copy that a test may change after the store is built, since the store asks for the list
  // through its callback.
  QList<PricingProviderInfo> infos_ = builtInInfos();
  std::optional<QString> publicAddress_;
  // Lets a test prove that no address was asked for, which the returned token alone would not
  // show.
  int addressLookups_ = 0;
  // Time stands still unless a test moves it, so creation and last-use dates can be compared
  // exactly.
  QDateTime clock_ = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
  CredentialStore store_{persistence_, keychain_, [this] { return infos_; },
                         [this] {
                           ++addressLookups_;
                           return publicAddress_;
                         },
                         [this] { return clock_; }};

  // What the keyring holds, read by a service without memory of earlier calls.
  std::optional<QString> stored(const QString& account) { return KeychainService(service_).load(account); }

  // Returns what the store then regards as the provider's active credential. The name is built
  // from the provider id: "ebay" becomes "ebay key".
  CredentialStore::CredentialPtr addCredential(const QString& provider, const CredentialStore::FieldValues& values) {
    await(store_.add(provider, provider + QStringLiteral(" key"), values));
    return store_.activeCredential(provider);
  }
  CredentialStore::CredentialPtr addBrickLink(const QList<std::pair<QString, QString>>& tokens) {
    auto credential = addCredential(QStringLiteral("bricklink"), {{"consumer_key", "CK"}, {"consumer_secret", "CS"}});
    for (const auto& [pattern, value] : tokens) {
      await(store_.addToken(credential, value, pattern, value, value + QStringLiteral("-secret")));
    }
    return credential;
  }
  // Both ids are optional and are dereferenced unchecked, so the credential must have them.
  QString account(const CredentialStore::CredentialPtr& credential, const QString& key) const {
    return CredentialStore::fieldAccount(*credential->providerID(), *credential->id(), key);
  }
  // Counts in a fresh context, which sees saved records but not edits still pending in the view
  // context.
  int storedCount(const QString& entity) { return persistence_.newBackgroundContext()->count(FetchRequest(entity)); }
};

// Secrets are found again only by these account names, so the exact form is pinned: ids in upper
// case without braces, although QUuid prints them in lower case with braces. A different form
// would make secrets stored under the present names unreachable.
TEST(CredentialAccounts, NameProviderCredentialAndFieldWithUpperCaseIds) {
  const QUuid credential("{0b1d0b1d-00aa-4000-8000-0000000000ff}");
  const QUuid token("{abcdef01-2345-4678-9abc-def012345678}");
  EXPECT_EQ(CredentialStore::fieldAccount(QStringLiteral("brickeconomy"), credential, QStringLiteral("api_token")),
            QStringLiteral("pricing.brickeconomy.0B1D0B1D-00AA-4000-8000-0000000000FF.api_token"));
  EXPECT_EQ(
      CredentialStore::tokenAccount(QStringLiteral("bricklink"), credential, token, QStringLiteral("token_secret")),
      QStringLiteral("pricing.bricklink.0B1D0B1D-00AA-4000-8000-0000000000FF.tokens."
                     "ABCDEF01-2345-4678-9ABC-DEF012345678.token_secret"));
}

TEST_F(CredentialStoreTest, AddStoresTheRecordAndOnlyTheNonEmptyValues) {
  const auto credential = addCredential(QStringLiteral("ebay"), {{"client_id", "ID-1"}, {"client_secret", ""}});
  ASSERT_TRUE(credential);
  EXPECT_EQ(credential->name(), QStringLiteral("ebay key"));
  EXPECT_TRUE(credential->isActive());
  EXPECT_EQ(credential->dateCreated(), clock_);
  EXPECT_EQ(credential->dateLastUsed(), std::nullopt);
  EXPECT_EQ(store_.credentials().size(), 1);

  EXPECT_EQ(stored(account(credential, "client_id")), QStringLiteral("ID-1"));
  // An empty value creates no keyring item, and fieldValues then leaves the key out instead of
  // returning an empty string for it.
  EXPECT_EQ(stored(account(credential, "client_secret")), std::nullopt);
  EXPECT_EQ(await(store_.fieldValues(credential)), (CredentialStore::FieldValues{{"client_id", "ID-1"}}));
}

TEST_F(CredentialStoreTest, ASecondCredentialForAProviderAlreadyExists) {
  addCredential(QStringLiteral("brickeconomy"), {{"api_key", "first"}});
  // Caught by hand because the message is checked as well as the type.
  try {
    await(store_.add(QStringLiteral("brickeconomy"), QStringLiteral("again"), {{"api_key", "second"}}));
    FAIL() << "added twice";
  } catch (const CredentialStoreError& error) {
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("A credential for brickeconomy already exists."));
  }
  // The refused add must leave nothing behind: still one record, and the stored secret is "first",
  // not "second".
  EXPECT_EQ(storedCount(APICredentialRecord::entityName()), 1);
  EXPECT_EQ(await(store_.credentialValue(QStringLiteral("brickeconomy"), QStringLiteral("api_key"))),
            QStringLiteral("first"));
}

TEST_F(CredentialStoreTest, UpdateRenamesRewritesAndDeletesEmptiedFields) {
  const auto credential =
      addCredential(QStringLiteral("ebay"), {{"client_id", "old-id"}, {"client_secret", "old-secret"}});
  // One map does both jobs: a non-empty value overwrites the item, an empty one deletes it.
  await(store_.update(credential, QStringLiteral("renamed"), {{"client_id", "new-id"}, {"client_secret", ""}}));
  EXPECT_EQ(credential->name(), QStringLiteral("renamed"));
  EXPECT_EQ(stored(account(credential, "client_id")), QStringLiteral("new-id"));
  EXPECT_EQ(stored(account(credential, "client_secret")), std::nullopt);
  EXPECT_EQ(await(store_.fieldValues(credential)), (CredentialStore::FieldValues{{"client_id", "new-id"}}));
}

TEST_F(CredentialStoreTest, ReloadOfTheSameRecordsNotifiesNobody) {
  const auto credential = addCredential(QStringLiteral("ebay"), {{"client_id", "x"}});
  // Created after the first add, so that add's own signal is not counted.
  QSignalSpy changes(&store_, &CredentialStore::credentialsChanged);
  // A rename alters a record already in the list. The list itself keeps the same members, so
  // neither this nor the reload counts as a change.
  await(store_.update(credential, QStringLiteral("renamed"), {}));
  store_.reload();
  EXPECT_EQ(changes.count(), 0);
  addCredential(QStringLiteral("brickowl"), {{"api_key", "y"}});
  EXPECT_EQ(changes.count(), 1);
  // By provider id, then creation date.
  EXPECT_EQ(store_.credentials().first()->providerID(), QStringLiteral("brickowl"));
}

TEST_F(CredentialStoreTest, RemoveDeletesFieldAndTokenItemsAndTheRecord) {
  const auto credential = addBrickLink({{"", "T1"}});
  // The token and its account name are taken now, because after the removal the store has no token
  // left to derive them from.
  const auto token = store_.sortedTokens(credential).first();
  const QString tokenValue = CredentialStore::tokenAccount("bricklink", *credential->id(), *token->id(), "token_value");
  await(store_.remove(credential));
  EXPECT_EQ(stored(account(credential, "consumer_key")), std::nullopt);
  EXPECT_EQ(stored(tokenValue), std::nullopt);
  EXPECT_TRUE(store_.credentials().isEmpty());
  EXPECT_EQ(storedCount(APICredentialRecord::entityName()), 0);
  EXPECT_EQ(storedCount(APICredentialTokenRecord::entityName()), 0);
}

// The names of field items depend on the provider's field list, so once the provider is gone from
// the list its "api_key" item stays behind. The token keys are not part of that list, which names
// only "api_key", so the token's items can still be deleted.
TEST_F(CredentialStoreTest, RemovingACredentialOfAnUnknownProviderKeepsItsFieldItems) {
  infos_.append(PricingProviderInfo{QStringLiteral("retired"),
                                    QStringLiteral("Retired"),
                                    {},
                                    QStringLiteral("USD"),
                                    {{QStringLiteral("api_key"), {}, true, {}}},
                                    10});
  const auto credential = addCredential(QStringLiteral("retired"), {{"api_key", "kept"}});
  await(store_.addToken(credential, std::nullopt, std::nullopt, QStringLiteral("v"), QStringLiteral("s")));
  const auto token = store_.sortedTokens(credential).first();
  const QString tokenSecret = CredentialStore::tokenAccount("retired", *credential->id(), *token->id(), "token_secret");
  // Takes "retired" out again, as it was appended last. The credential remains, now with a
  // provider id the list does not know.
  infos_.removeLast();

  await(store_.remove(credential));
  EXPECT_EQ(stored(account(credential, "api_key")), QStringLiteral("kept"));
  EXPECT_EQ(stored(tokenSecret), std::nullopt);
  EXPECT_EQ(storedCount(APICredentialRecord::entityName()), 0);
}

TEST_F(CredentialStoreTest, ReadingAValueMarksTheCredentialUsedAtMostOnceAMinute) {
  const auto credential = addCredential(QStringLiteral("brickeconomy"), {{"api_key", "K"}});
  const QDateTime first = clock_;
  // Reads at 0, 59 and 60 seconds: the first sets the date, the second falls within the minute and
  // leaves it alone, and the third moves it, so exactly 60 seconds is already enough.
  const struct {
    qint64 secondsLater;
    QDateTime expectedLastUsed;
  } reads[] = {{0, first}, {59, first}, {60, first.addSecs(60)}};
  for (const auto& read : reads) {
    clock_ = first.addSecs(read.secondsLater);
    EXPECT_EQ(await(store_.credentialValue("brickeconomy", "api_key")), QStringLiteral("K"));
    EXPECT_EQ(credential->dateLastUsed(), read.expectedLastUsed) << read.secondsLater;
  }
  // An unknown key and a provider without a credential both give no value rather than an error.
  EXPECT_EQ(await(store_.credentialValue("brickeconomy", "other_key")), std::nullopt);
  EXPECT_EQ(await(store_.credentialValue("brickowl", "api_key")), std::nullopt);
}

TEST_F(CredentialStoreTest, TokensSortAfterEveryEarlierTokenAndDeleteWithTheirItems) {
  const auto credential = addBrickLink({{"", "A"}, {"", "B"}, {"", "C"}});
  auto tokens = store_.sortedTokens(credential);
  ASSERT_EQ(tokens.size(), 3);
  EXPECT_EQ(tokens[0]->sortOrder(), 0);
  EXPECT_EQ(tokens[2]->sortOrder(), 2);

  const auto middle = tokens[1];
  const QString middleValue =
      CredentialStore::tokenAccount("bricklink", *credential->id(), *middle->id(), "token_value");
  EXPECT_EQ(stored(middleValue), QStringLiteral("B"));
  await(store_.deleteToken(middle));
  EXPECT_EQ(stored(middleValue), std::nullopt);
  // After the deletion the orders 0 and 2 remain. The new token must get 3, one past the highest;
  // the number of tokens left, 2, would tie with "C".
  await(
      store_.addToken(credential, QStringLiteral("D"), std::nullopt, QStringLiteral("D"), QStringLiteral("D-secret")));
  tokens = store_.sortedTokens(credential);
  ASSERT_EQ(tokens.size(), 3);
  EXPECT_EQ(tokens.last()->name(), QStringLiteral("D"));
  EXPECT_EQ(tokens.last()->sortOrder(), 3);
}

TEST_F(CredentialStoreTest, UpdateTokenRewritesOrDeletesEachSecret) {
  const auto credential = addBrickLink({{"10.0.0.0/8", "A"}});
  const auto token = store_.sortedTokens(credential).first();
  // Name and pattern are replaced as given, so nullopt clears the pattern. The empty last argument
  // deletes the stored secret, while the token keeps its place in the order.
  await(store_.updateToken(token, QStringLiteral("office"), std::nullopt, QStringLiteral("A2"), QString()));
  EXPECT_EQ(token->name(), QStringLiteral("office"));
  EXPECT_EQ(token->ipPattern(), std::nullopt);
  EXPECT_EQ(token->sortOrder(), 0);
  const QUuid id = *token->id();
  EXPECT_EQ(stored(CredentialStore::tokenAccount("bricklink", *credential->id(), id, "token_value")),
            QStringLiteral("A2"));
  EXPECT_EQ(stored(CredentialStore::tokenAccount("bricklink", *credential->id(), id, "token_secret")), std::nullopt);
  EXPECT_EQ(await(store_.tokenSecrets(token)), std::nullopt);  // a half token is no token
}

TEST_F(CredentialStoreTest, TokenKeysOfBrickLinkReadTheFirstTokenWhateverTheAddress) {
  const auto credential = addBrickLink({{"10.0.0.0/8", "first"}, {"192.168.1.0/24", "second"}});
  // This address fits the second token's pattern, yet single token keys are answered from the
  // first token by sort order and no address is looked up. Matching by address belongs to
  // brickLinkCredentials().
  publicAddress_ = QStringLiteral("192.168.1.20");
  EXPECT_EQ(await(store_.credentialValue("bricklink", "token_value")), QStringLiteral("first"));
  EXPECT_EQ(await(store_.credentialValue("bricklink", "token_secret")), QStringLiteral("first-secret"));
  EXPECT_EQ(addressLookups_, 0);

  const auto first = store_.sortedTokens(credential).first();
  await(store_.updateToken(first, std::nullopt, QStringLiteral("10.0.0.0/8"), QStringLiteral("first"), QString()));
  // The value "first" is still stored, but without its secret the token counts as incomplete, so
  // neither half is given out. The second token, though complete, does not step in.
  EXPECT_EQ(await(store_.credentialValue("bricklink", "token_value")), std::nullopt);
}

TEST_F(CredentialStoreTest, BrickLinkBundleTakesTheTokenOfThePublicAddress) {
  addBrickLink({{"10.0.0.0/8", "office"}, {"", "unpatterned"}, {"192.168.1.0/24", "home"}});
  const struct {
    std::optional<QString> address;
    const char* token;
    bool logged;
  } cases[] = {
      {QStringLiteral("192.168.1.20"), "home", false},
      {QStringLiteral("10.1.2.3"), "office", false},
      {QStringLiteral("172.16.0.1"), "office", true},  // no match: the first token
      {std::nullopt, "office", true},                  // no address: the first token
  };
  for (const auto& c : cases) {
    // A new capture for each case, so the count below is that case's alone.
    test::LogCapture log;
    publicAddress_ = c.address;
    const auto bundle = await(store_.brickLinkCredentials());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->consumerKey, QStringLiteral("CK"));
    EXPECT_EQ(bundle->consumerSecret, QStringLiteral("CS"));
    EXPECT_EQ(bundle->tokenValue, QLatin1String(c.token));
    EXPECT_EQ(bundle->tokenSecret, QLatin1String(c.token) + QStringLiteral("-secret"));
    EXPECT_EQ(log.count(QStringLiteral("networking: [bricklink] no token matched current IP; using first token")),
              c.logged ? 1 : 0);
  }
}

TEST_F(CredentialStoreTest, ASingleTokenIsUsedWithoutAskingForTheAddress) {
  addBrickLink({{"10.0.0.0/8", "only"}});
  publicAddress_ = QStringLiteral("192.168.1.20");
  test::LogCapture log;
  const auto bundle = await(store_.brickLinkCredentials());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->tokenValue, QStringLiteral("only"));
  EXPECT_EQ(addressLookups_, 0);
  EXPECT_EQ(log.count(QStringLiteral("[bricklink]")), 0);
}

TEST_F(CredentialStoreTest, ABundleNeedsBothConsumerValuesAndAToken) {
  auto credential = addCredential(QStringLiteral("bricklink"), {{"consumer_key", "CK"}});
  await(store_.addToken(credential, std::nullopt, std::nullopt, QStringLiteral("v"), QStringLiteral("s")));
  EXPECT_EQ(await(store_.brickLinkCredentials()), std::nullopt);
  // Only the consumer secret is in the map. The bundle that follows needs the consumer key too, so
  // this also shows that an update leaves fields it does not mention as they were.
  await(store_.update(credential, QStringLiteral("n"), {{"consumer_secret", "CS"}}));
  EXPECT_TRUE(await(store_.brickLinkCredentials()));
  await(store_.deleteToken(store_.sortedTokens(credential).first()));
  EXPECT_EQ(await(store_.brickLinkCredentials()), std::nullopt);
}

TEST_F(CredentialStoreTest, LoadersOnWorkerThreadsReadThroughTheMainThread) {
  const auto credential = addBrickLink({{"", "T"}});
  addCredential(QStringLiteral("brickeconomy"), {{"api_key", "BE"}});
  auto read = test::runOnPool(servicePool(), [this] {
    return std::pair{store_.loadCredentialValue("brickeconomy", "api_key"), store_.loadBrickLinkCredentials()};
  });
  // The worker's loaders need the main thread to do their reading, so this wait has to let it go
  // on handling events. Blocking it outright would leave both threads waiting for each other.
  const auto [value, bundle] = await(read);
  EXPECT_EQ(value, QStringLiteral("BE"));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->tokenValue, QStringLiteral("T"));
  QCoreApplication::processEvents();  // the use is recorded on the main thread
  EXPECT_EQ(credential->dateLastUsed(), clock_);

  // Called on the main thread itself, the loaders do their work in place.
  EXPECT_EQ(store_.loadCredentialValue("brickeconomy", "api_key"), QStringLiteral("BE"));
  EXPECT_TRUE(store_.loadBrickLinkCredentials());
}

// The store writes in contexts of its own: an edit the user has not saved stays unsaved.
TEST_F(CredentialStoreTest, WritesNeverCommitUnsavedEditsOfTheViewContext) {
  // Inserted in the view context and never saved, like a form the user is still filling in.
  auto pending = persistence_.viewContext().insert<WishlistItem>();
  pending->setSetNumber(QStringLiteral("half-typed"));
  const auto credential = addCredential(QStringLiteral("brickeconomy"), {{"api_key", "K"}});
  await(store_.credentialValue("brickeconomy", "api_key"));  // marks used
  await(store_.update(credential, QStringLiteral("renamed"), {}));
  EXPECT_EQ(storedCount(WishlistItem::entityName()), 0);
  // Still marked as inserted, so the edit was neither saved nor thrown away by the store's writes.
  EXPECT_TRUE(pending->isInserted());
}

// A keyring that carries out its first `answered` jobs and then stops answering: it keeps every
// later job without starting it, as the keyring library does behind a call that hangs.
struct KeyringThatStopsAnswering {
  explicit KeyringThatStopsAnswering(int answered) : answered(answered) {}
  int answered;
  // Becomes the parent of each withheld job, which keeps the job alive and deletes it with this
  // object. Having children is also the sign that the keyring has stopped answering.
  QObject held;
  QStringList accounts;  // of every job it was given, in order
  // The returned function captures this object, which must therefore outlive any service that uses
  // it.
  KeychainService::JobStarter starter() {
    return [this](QKeychain::Job* job) {
      accounts.append(job->key());
      // The account is already appended, so the size includes the present job: with answered = 1
      // the first job sees 1 and starts, the second sees 2 and is held.
      if (accounts.size() <= answered)
        job->start();
      else
        job->setParent(&held);
    };
  }
};

// Quitting while the keyring hangs on the second secret of a new credential: its record is taken
// out, and the first secret, already stored, cannot be taken out now (the keyring carries out no
// later call). It is noted, and the next start removes it: no secret stays in the keyring without
// a record naming it.
TEST_F(CredentialStoreTest, ASecretStoredBeforeAQuitCutTheKeyringShortIsRemovedAtTheNextStart) {
  // The quitting flag is static and shared by all keychain services. The guard resets it even when
  // an ASSERT leaves the test early, so later tests are not affected.
  const auto resume = qScopeGuard([] { KeychainService::setQuitting(false); });
  KeyringThatStopsAnswering keyring(1);
  // Uses the fixture's service name, so stored() and store_ can reach what this service has
  // written.
  KeychainService hanging(service_, keyring.starter(), 600'000);
  {
    CredentialStore store(persistence_, hanging, [this] { return infos_; }, [] { return std::optional<QString>(); });
    QFuture<void> added = store.add(QStringLiteral("bricklink"), QStringLiteral("Mine"),
                                    {{"consumer_key", "CK"}, {"consumer_secret", "CS"}});
    // A held job means the add is past its first secret and stuck on the second, which is the
    // moment the quit has to hit.
    ASSERT_TRUE(test::waitFor([&] { return !keyring.held.children().isEmpty(); }, 5000));
    KeychainService::setQuitting(true);
    EXPECT_THROW(await(added), KeychainService::KeychainError);
  }
  KeychainService::setQuitting(false);
  EXPECT_EQ(storedCount(APICredentialRecord::entityName()), 0);
  ASSERT_GE(keyring.accounts.size(), 2);
  const QString first = keyring.accounts.first();
  ASSERT_EQ(stored(first), QStringLiteral("CK")) << "the first secret reached the keyring";

  // A different store object from the one that failed, so the note about the left secret cannot
  // live in the store itself; KeyringLeftovers keeps it in the user defaults.
  await(store_.removeLeftSecrets());  // the next start, with a keyring that answers
  for (const QString& account : keyring.accounts) EXPECT_EQ(stored(account), std::nullopt) << account.toStdString();
  EXPECT_TRUE(KeyringLeftovers(UserDefaults::standard(), service_).accounts().isEmpty());
}

// A failed read of the records is no empty list: the records read before stay, the failure is
// kept until a read succeeds, and an add asks the store itself, so it never doubles a record.
TEST(CredentialStoreReadFailure, KeepsTheRecordsAndAddsNoSecondOne) {
  // The records need a file on disk here, since a second SQLite connection is opened on it below.
  QTemporaryDir folder;
  PersistenceController persistence(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  KeychainService keychain(test::uniqueKeyringService());
  CredentialStore store(persistence, keychain, [] { return builtInInfos(); }, {});
  {
    // Writes the record past the store, which learns of it only through the reload.
    const auto context = persistence.newBackgroundContext();
    auto record = context->insert<APICredentialRecord>();
    record->setId(QUuid::createUuid());
    record->setProviderID(QStringLiteral("brickeconomy"));
    record->setIsActive(true);
    context->save();
  }
  store.reload();
  ASSERT_EQ(store.credentials().size(), 1);
  EXPECT_EQ(store.loadFailure(), std::nullopt);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(persistence.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
  test::failReads(raw, APICredentialRecord::entityName());
  QSignalSpy changes(&store, &CredentialStore::credentialsChanged);
  test::LogCapture log;
  // Two failed reads in a row: each is logged, hence 2 messages, but only the first changes the
  // store's state from readable to failed, hence 1 signal.
  store.reload();
  store.reload();
  EXPECT_EQ(store.credentials().size(), 1);
  EXPECT_TRUE(store.hasCredential(QStringLiteral("brickeconomy")));
  ASSERT_TRUE(store.loadFailure());
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(log.count("The price-service credentials could not be read: "), 2);

  // Neither this store nor one that has never read a record adds a record it cannot check for.
  CredentialStore unread(persistence, keychain, [] { return builtInInfos(); }, {});
  unread.reload();
  EXPECT_TRUE(unread.credentials().isEmpty());
  EXPECT_TRUE(unread.loadFailure());
  for (CredentialStore* each : {&store, &unread}) {
    // The error is that of the failed read, not the "already exists" of CredentialStoreError,
    // because the store could not find out whether one exists.
    EXPECT_THROW(await(each->add(QStringLiteral("brickeconomy"), QStringLiteral("again"), {})), ObjectStoreError);
  }
  // Counted over the raw connection in the table itself, as reading the entity through the
  // persistence fails by now.
  EXPECT_EQ(test::queryInteger(
                raw, QStringLiteral("SELECT count(*) FROM \"%1_rows\"").arg(APICredentialRecord::entityName())),
            1);
  sqlite3_close(raw);
}

// Runs only in the child process below, which has no keyring.
TEST(CredentialStoreWithoutKeyring, AnAddWhoseSecretsFailLeavesNoRecord) {
  if (!test::isChildWithoutKeyring()) GTEST_SKIP() << "runs in a child process";
  PersistenceController persistence(true);
  KeychainService keychain(QStringLiteral("app.tolvan.Pellworth.tests.nokeyring"));
  CredentialStore store(persistence, keychain, [] { return builtInInfos(); }, {});
  for (int attempt = 0; attempt < 2; ++attempt) {  // the retry meets the keyring again, not "already exists"
    EXPECT_THROW(await(store.add(QStringLiteral("brickeconomy"), QStringLiteral("n"), {{"api_key", "MARKED"}})),
                 KeychainService::KeychainError);
    EXPECT_TRUE(store.credentials().isEmpty());
    EXPECT_EQ(persistence.newBackgroundContext()->count(FetchRequest(APICredentialRecord::entityName())), 0);
  }
  // A credential without secrets can be added; a token whose secrets fail is taken back.
  await(store.add(QStringLiteral("bricklink"), QStringLiteral("n"), {}));
  const auto credential = store.activeCredential(QStringLiteral("bricklink"));
  ASSERT_TRUE(credential);
  EXPECT_THROW(await(store.addToken(credential, std::nullopt, std::nullopt, QStringLiteral("v"), QStringLiteral("s"))),
               KeychainService::KeychainError);
  EXPECT_EQ(persistence.newBackgroundContext()->count(FetchRequest(APICredentialTokenRecord::entityName())), 0);
}

// Starts the test above in a child process and reports its result here, with the child's output on
// failure. The skip keeps a child from starting children of its own.
TEST(CredentialStoreWithoutKeyring, ChildProcessPasses) {
  if (test::isChildWithoutKeyring()) GTEST_SKIP();
  // The name is passed as text, so it must change along with the suite or test it refers to.
  const auto child =
      test::runWithoutKeyring(QStringLiteral("CredentialStoreWithoutKeyring.AnAddWhoseSecretsFailLeavesNoRecord"));
  EXPECT_TRUE(child.passed()) << child.output.toStdString();
}

}  // namespace
