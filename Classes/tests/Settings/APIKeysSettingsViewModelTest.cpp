#include "Localization.h"
#include "Model/APICredentialRecord.h"
#include "Model/AppSettingsKeys.h"
#include "Settings/CredentialEditorSupport.h"
#include "ViewModels/Settings/APIKeysSettingsViewModel.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace pellworth;
using test::await;

namespace {

class APIKeysTest : public testing::Test {
 protected:
  test::CredentialEnvironment env;
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC);
  APIKeysSettingsViewModel model{env.store, *env.registry, defaults, [this] { return now; }};

  CredentialStore::CredentialPtr add(const QString& provider, const QString& name) {
    await(env.store.add(provider, name, {}));
    return env.store.activeCredential(provider);
  }
};

TEST_F(APIKeysTest, OnlyServicesSwitchedOnAreOfferedAndAddedOnesAreDisabled) {
  auto items = model.addMenuItems();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].target.id, QStringLiteral("add-bricklink"));
  EXPECT_EQ(items[1].label, QStringLiteral("BrickEconomy"));
  EXPECT_TRUE(items[1].enabled);

  add("brickeconomy", "Key");
  add("bricklink", "Shop");
  items = model.addMenuItems();
  ASSERT_EQ(items.size(), 2);
  for (const auto& item : items) EXPECT_FALSE(item.enabled);
  EXPECT_EQ(items[1].label, localizedFormat("settings.apiKeys.addMenu.alreadyAdded %@", {QString("BrickEconomy")}));

  PricingProviderRegistry empty{QList<PricingProviderRegistry::ProviderPtr>{}};
  EXPECT_TRUE(APIKeysSettingsViewModel(env.store, empty, defaults).addMenuItems().isEmpty());
}

TEST_F(APIKeysTest, RowsShowNameServiceLastUseAndTheDisabledTag) {
  add("brickeconomy", "");
  const auto eBay = add("ebay", "Work account");
  add("rapidapi", "RapidAPI LEGO Prices");
  add("retired", "Old service");
  env.store.markUsed(eBay);
  ASSERT_TRUE(QTest::qWaitFor([&] { return eBay->dateLastUsed().has_value(); }));

  const auto rows = model.rows();
  ASSERT_EQ(rows.size(), 4);
  // brickeconomy: no name, so the service is the title and no subtitle.
  EXPECT_EQ(rows[0].title, QStringLiteral("BrickEconomy"));
  EXPECT_TRUE(rows[0].subtitle.isEmpty());
  EXPECT_EQ(rows[0].lastUsed, localized("settings.apiKeys.lastUsed.never"));
  EXPECT_FALSE(rows[0].showsDisabledTag);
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
  EXPECT_FALSE(rows[3].showsDisabledTag);
  EXPECT_FALSE(rows[3].editTarget.has_value());
}

TEST_F(APIKeysTest, TheAutomaticRefreshSwitchWritesItsKey) {
  EXPECT_FALSE(model.autoRefreshEnabled());
  model.setAutoRefreshEnabled(true);
  EXPECT_EQ(defaults.get<bool>(AppSettingsKeys::kPriceAutoRefreshEnabled), true);
  model.setAutoRefreshEnabled(false);
  EXPECT_EQ(defaults.get<bool>(AppSettingsKeys::kPriceAutoRefreshEnabled), false);
}

TEST_F(APIKeysTest, RemovingDeletesTheRecordAndItsSecrets) {
  await(env.store.add("brickeconomy", "Key", {{"api_token", "t"}}));
  const auto credential = env.store.activeCredential("brickeconomy");
  const QString account = CredentialStore::fieldAccount("brickeconomy", *credential->id(), "api_token");
  QSignalSpy changed(&model, &APIKeysSettingsViewModel::changed);
  QSignalSpy failed(&model, &APIKeysSettingsViewModel::removalFailed);
  model.remove(credential);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !env.stored(account).has_value(); }));
  EXPECT_TRUE(model.rows().isEmpty());
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(failed.count(), 0);
}

// With no keyring the secrets cannot be deleted: the record is already gone (so the credential
// is never half there), and the failure reaches the tab instead of being dropped.
TEST_F(APIKeysTest, ARemovalFailureIsReported) {
  if (!test::isChildWithoutKeyring()) {
    const auto run = test::runWithoutKeyring(QStringLiteral("APIKeysTest.ARemovalFailureIsReported"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    return;
  }
  auto context = env.persistence.newBackgroundContext();
  auto record = context->insert<APICredentialRecord>();
  record->setId(QUuid::createUuid());
  record->setProviderID(QStringLiteral("brickeconomy"));
  record->setIsActive(true);
  record->setDateCreated(now);
  context->save();
  env.store.reload();
  ASSERT_EQ(model.rows().size(), 1);

  QSignalSpy failed(&model, &APIKeysSettingsViewModel::removalFailed);
  model.remove(env.store.credentials().first());
  ASSERT_TRUE(failed.wait(15000));
  EXPECT_FALSE(failed.first().first().toString().isEmpty());
  EXPECT_TRUE(model.rows().isEmpty());
  EXPECT_EQ(env.storedCount(APICredentialRecord::entityName()), 0);
}

}  // namespace
