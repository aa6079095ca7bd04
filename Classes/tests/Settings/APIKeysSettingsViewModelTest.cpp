/*
 * Tests the view model behind the API keys settings tab: the add menu, the credential rows, the
 * automatic refresh switch and the removal of a credential. The fixture joins the model to the
 * environment's credential store, provider registry and keychain and to a defaults file in a
 * temporary folder. Tests change the store or the keychain underneath, then read rows and menu
 * items back from the model. Part of that work finishes later, so results are awaited, polled with
 * waitFor or caught by a signal spy.
 */
#include "Localization.h"
#include "Model/APICredentialRecord.h"
#include "Model/AppSettingsKeys.h"
#include "Settings/CredentialEditorSupport.h"
#include "TimeBounds.h"
#include "ViewModels/Settings/APIKeysSettingsViewModel.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace pellworth;
using test::await;

namespace {

class APIKeysTest : public testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse: defaults_ needs the path of folder_,
  // and model_ needs the store, the registry and defaults_. Moving model_ up would hand it objects
  // that do not exist yet.
  test::CredentialEnvironment env_;
  QTemporaryDir folder_;
  UserDefaults defaults_{folder_.filePath("defaults.json")};
  QDateTime now_ = QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC);
  // The clock is a lambda over now_, so the model asks the fixture for the time and not the
  // system.
  APIKeysSettingsViewModel model_{env_.store, *env_.registry, defaults_, [this] { return now_; }};

  // Waits for the store to finish, then looks the credential up by its provider, since the result
  // of add() is not used. The empty third argument means that no secret values are given.
  CredentialStore::CredentialPtr add(const QString& provider, const QString& name) {
    await(env_.store.add(provider, name, {}));
    return env_.store.activeCredential(provider);
  }
};

TEST_F(APIKeysTest, OnlyServicesSwitchedOnAreOfferedAndAddedOnesAreDisabled) {
  auto items = model_.addMenuItems();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].target.id, QStringLiteral("add-bricklink"));
  EXPECT_EQ(items[1].label, QStringLiteral("BrickEconomy"));
  EXPECT_TRUE(items[1].enabled);

  // Added in the reverse of the menu's order: BrickEconomy is still item 1 afterwards, so the menu
  // does not follow the order of adding. Added services stay in the menu, disabled and with
  // another label.
  add("brickeconomy", "Key");
  add("bricklink", "Shop");
  items = model_.addMenuItems();
  ASSERT_EQ(items.size(), 2);
  for (const auto& item : items) EXPECT_FALSE(item.enabled);
  EXPECT_EQ(items[1].label, localizedFormat("settings.apiKeys.addMenu.alreadyAdded %@", {QString("BrickEconomy")}));

  // The menu is built from the registry, so one without providers gives no items even though the
  // store now holds two credentials.
  PricingProviderRegistry empty{QList<PricingProviderRegistry::ProviderPtr>{}};
  EXPECT_TRUE(APIKeysSettingsViewModel(env_.store, empty, defaults_).addMenuItems().isEmpty());
}

TEST_F(APIKeysTest, RowsShowNameServiceLastUseAndTheDisabledTag) {
  add("brickeconomy", "");
  const auto eBay = add("ebay", "Work account");
  add("rapidapi", "RapidAPI LEGO Prices");
  add("retired", "Old service");
  env_.store.markUsed(eBay);
  // The date is set some time after markUsed() returns, so the rows are read only once it is
  // there.
  ASSERT_TRUE(test::waitFor([&] { return eBay->dateLastUsed().has_value(); }));

  const auto rows = model_.rows();
  ASSERT_EQ(rows.size(), 4);
  // brickeconomy: no name, so the service is the title and no subtitle.
  EXPECT_EQ(rows[0].title, QStringLiteral("BrickEconomy"));
  EXPECT_TRUE(rows[0].subtitle.isEmpty());
  EXPECT_EQ(rows[0].lastUsed, localized("settings.apiKeys.lastUsed.never"));
  EXPECT_FALSE(rows[0].showsDisabledTag);
  // QUuid prints lower-case digits, so the upper-casing is part of the expected id.
  EXPECT_EQ(rows[0].editTarget->id, "edit-" + rows[0].record->id()->toString(QUuid::WithoutBraces).toUpper());
  // ebay: its own name, the service below it, switched off.
  EXPECT_EQ(rows[1].title, QStringLiteral("Work account"));
  EXPECT_EQ(rows[1].subtitle, QStringLiteral("eBay"));
  EXPECT_NE(rows[1].lastUsed, localized("settings.apiKeys.lastUsed.never"));
  EXPECT_TRUE(rows[1].showsDisabledTag);
  // rapidapi: a name equal to the service shows once.
  EXPECT_TRUE(rows[2].subtitle.isEmpty());
  // An unknown service keeps its row, with its raw id and no edit.
  EXPECT_EQ(rows[3].subtitle, QStringLiteral("retired"));
  // The tag marks a service that is known but switched off, like eBay above; an unknown one does
  // not get it.
  EXPECT_FALSE(rows[3].showsDisabledTag);
  EXPECT_FALSE(rows[3].editTarget.has_value());
}

// A secret the keyring lost (a reset keyring, a cleaned-up login) leaves a record that looks
// whole: its row says which value is gone and asks for it again.
TEST_F(APIKeysTest, ARowSaysWhichSecretTheKeyringNoLongerHolds) {
  await(env_.store.add("brickeconomy", "Key", {{"api_token", "t"}}));
  await(env_.store.add("bricklink", "Shop", {{"consumer_key", "k"}, {"consumer_secret", "s"}}));
  const auto brickLink = env_.store.activeCredential("bricklink");
  await(env_.store.addToken(brickLink, std::nullopt, QStringLiteral("192.0.2.0/24"), "v", "w"));
  const auto brickEconomy = env_.store.activeCredential("brickeconomy");
  const auto tokens = env_.store.sortedTokens(brickLink);
  ASSERT_EQ(tokens.size(), 1);
  // The cases build on each other, as nothing deleted is put back: the first deletes nothing and
  // is the baseline, the second loses the API token, and the third loses the token secret as well,
  // so both rows then carry a message.
  const struct {
    QString account;
    QString row;  // brickeconomy's, then bricklink's
    QString brickLinkRow;
  } cases[] = {
      {QString(), QString(), QString()},
      {CredentialStore::fieldAccount("brickeconomy", *brickEconomy->id(), "api_token"),
       "The keyring no longer holds its API Token. Click Edit and enter it again; prices cannot be loaded until then.",
       QString()},
      {CredentialStore::tokenAccount("bricklink", *brickLink->id(), *tokens[0]->id(), "token_secret"),
       "The keyring no longer holds its API Token. Click Edit and enter it again; prices cannot be loaded until then.",
       "The keyring no longer holds its Token Secret. Click Edit and enter it again; prices cannot be loaded until "
       "then."},
  };
  for (const auto& c : cases) {
    if (!c.account.isEmpty()) env_.keychain.deleteItem(c.account);  // as a reset keyring would have it
    // The deletion went past the store, straight to the keychain, so the model has to be told to
    // look again.
    model_.reload();
    // The messages arrive after reload() returns. Both rows are compared, so a message on the
    // wrong row fails too, and the size is tested first to keep the indexes in range.
    ASSERT_TRUE(test::waitFor([&] {
      const auto rows = model_.rows();
      return rows.size() == 2 && rows[0].missingSecrets == c.row && rows[1].missingSecrets == c.brickLinkRow;
    })) << c.account.toStdString() << " " << model_.rows().value(1).missingSecrets.toStdString();
  }
  // Entered again, the mark goes once the editor closes.
  await(env_.store.update(brickEconomy, "Key", {{"api_token", "t2"}}));
  model_.reload();
  ASSERT_TRUE(test::waitFor([&] { return model_.rows().value(0).missingSecrets.isEmpty(); }));
}

TEST_F(APIKeysTest, TheAutomaticRefreshSwitchWritesItsKey) {
  // The folder is new, so no defaults file has been written yet and false is the value without a
  // stored key.
  EXPECT_FALSE(model_.autoRefreshEnabled());
  model_.setAutoRefreshEnabled(true);
  EXPECT_EQ(defaults_.get<bool>(AppSettingsKeys::kPriceAutoRefreshEnabled), true);
  model_.setAutoRefreshEnabled(false);
  EXPECT_EQ(defaults_.get<bool>(AppSettingsKeys::kPriceAutoRefreshEnabled), false);
}

TEST_F(APIKeysTest, RemovingDeletesTheRecordAndItsSecrets) {
  await(env_.store.add("brickeconomy", "Key", {{"api_token", "t"}}));
  const auto credential = env_.store.activeCredential("brickeconomy");
  // Worked out before the removal because it needs the id of the record that is about to go.
  const QString account = CredentialStore::fieldAccount("brickeconomy", *credential->id(), "api_token");
  QSignalSpy changed(&model_, &APIKeysSettingsViewModel::changed);
  QSignalSpy failed(&model_, &APIKeysSettingsViewModel::removalFailed);
  model_.remove(credential);
  // remove() returns before the secret is deleted, so the keychain is polled; the row and signal
  // checks come after that.
  ASSERT_TRUE(test::waitFor([&] { return !env_.stored(account).has_value(); }));
  EXPECT_TRUE(model_.rows().isEmpty());
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(failed.count(), 0);
}

// With no keyring the secrets cannot be deleted: the record is already gone (so the credential
// is never half there), and the failure reaches the tab instead of being dropped.
TEST_F(APIKeysTest, ARemovalFailureIsReported) {
  // The parent process only starts this same test again in a child without a keyring and reports
  // its output; the part below runs in the child. The string must match the suite and test name,
  // so renaming the test means changing it too.
  if (!test::isChildWithoutKeyring()) {
    const auto run = test::runWithoutKeyring(QStringLiteral("APIKeysTest.ARemovalFailureIsReported"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    return;
  }
  // The record is written through a database context and not through the store's add(), so no
  // secret has to be saved first. The store sees it only after save() and then reload().
  auto context = env_.persistence.newBackgroundContext();
  auto record = context->insert<APICredentialRecord>();
  record->setId(QUuid::createUuid());
  record->setProviderID(QStringLiteral("brickeconomy"));
  record->setIsActive(true);
  record->setDateCreated(now_);
  context->save();
  env_.store.reload();
  ASSERT_EQ(model_.rows().size(), 1);

  QSignalSpy failed(&model_, &APIKeysSettingsViewModel::removalFailed);
  model_.remove(env_.store.credentials().first());
  // QSignalSpy::wait() counts signals that arrive after it is called, so the failure must come
  // through the event loop and not from inside remove().
  ASSERT_TRUE(failed.wait(test::timeBound(15000)));
  EXPECT_FALSE(failed.first().first().toString().isEmpty());
  EXPECT_TRUE(model_.rows().isEmpty());
  EXPECT_EQ(env_.storedCount(APICredentialRecord::entityName()), 0);
}

}  // namespace
