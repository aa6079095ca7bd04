/*
 * Checks which service cards a price guide stack shows for a set, given the stored credentials.
 * Each test writes credential records through the view context, saves and then reloads the store
 * that the stack reads. One test builds a new stack after each change; the other keeps a single
 * stack alive and expects it to follow the changes.
 */
#include "Model/APICredentialRecord.h"
#include "PriceAdapters/PriceServiceDescriptors.h"
#include "PriceGuideTestSupport.h"
#include "Services/CredentialStore.h"
#include "Services/KeychainService.h"
#include "Views/PriceGuide/BrickLinkPriceGuideView.h"
#include "Views/PriceGuide/GenericPriceGuideView.h"
#include "Views/PriceGuide/PriceGuideStack.h"

#include <QLabel>
#include <QUuid>

namespace pellworth::test {
namespace {

QList<PricingProviderInfo> builtInInfos() {
  QList<PricingProviderInfo> infos;
  for (const auto& descriptor : PriceServiceDescriptors::all()) infos.append(descriptor.info);
  return infos;
}

class PriceGuideStackTest : public PriceGuideTest {
 protected:
  // Never asked: the stack reads only the credential records.
  KeychainService keychain_{QStringLiteral("app.tolvan.Pellworth.tests.unused")};
  // Must stay below keychain_, since members are constructed in order and this one takes a
  // reference to it.
  CredentialStore store_{persistence_, keychain_, [] { return builtInInfos(); }, [] { return std::nullopt; }};

  // Writes the record directly through the context, not the store, so the store has to be reloaded
  // after the save.
  std::shared_ptr<APICredentialRecord> addCredential(const QString& provider, bool active = true) {
    auto record = view().insert<APICredentialRecord>();
    record->setId(QUuid::createUuid());
    record->setProviderID(provider);
    record->setName(provider);
    record->setIsActive(active);
    record->setDateCreated(QDateTime::currentDateTimeUtc());
    view().save();
    store_.reload();
    return record;
  }
  std::unique_ptr<PriceGuideStack> stack() {
    return std::make_unique<PriceGuideStack>(
        set_, store_, [] { return builtInInfos(); }, services());
  }
};

TEST_F(PriceGuideStackTest, CardsFollowTheRegistryOrderForAdmittedServicesWithACredential) {
  for (const char* provider : {"ebay", "brickowl", "rapidapi"}) addCredential(QString::fromLatin1(provider));
  auto none = stack();
  EXPECT_TRUE(none->cardProviders().isEmpty());
  EXPECT_TRUE(none->isHidden());

  addCredential(QStringLiteral("brickeconomy"));
  // Added after brickeconomy yet expected before it, so creation order can't produce the expected
  // list.
  addCredential(QStringLiteral("bricklink"), false);  // inactive still admits
  auto both = stack();
  EXPECT_EQ(both->cardProviders(), (QStringList{"bricklink", "brickeconomy"}));
  const auto generic = both->findChildren<GenericPriceGuideView*>();
  // Stops the test here on a mismatch, because the next line indexes the first element.
  ASSERT_EQ(generic.size(), 1);
  EXPECT_EQ(generic[0]->findChild<QLabel*>(QStringLiteral("cardTitle"))->text(), QStringLiteral("BrickEconomy Prices"));
  EXPECT_EQ(both->findChildren<BrickLinkPriceGuideView*>().size(), 1);
}

TEST_F(PriceGuideStackTest, FollowsCredentialsAddedAndRemovedWhileShown) {
  auto host = std::make_unique<QWidget>();
  // Ownership passes from the unique_ptr to host through setParent, so host deletes the section.
  auto* section = stack().release();
  section->setParent(host.get());
  host->show();
  EXPECT_TRUE(section->isHidden());

  auto record = addCredential(QStringLiteral("bricklink"));
  EXPECT_EQ(section->cardProviders(), QStringList{"bricklink"});
  EXPECT_FALSE(section->isHidden());

  view().deleteObject(record.get());
  view().save();
  store_.reload();
  EXPECT_TRUE(section->cardProviders().isEmpty());
  EXPECT_TRUE(section->isHidden());
}

}  // namespace
}  // namespace pellworth::test
