/*
 * Drives CredentialEditorViewModel without widgets, from typed values through verification to what
 * ends up in the record store and the keyring. The fixture joins a CredentialEnvironment to a
 * registry with two fake adapters, so a test decides what verification answers and can read back
 * the values it was given. A form comes from editor(), is filled through its setters and is then
 * saved. Verification and keyring work go on after save() returns, so saveAndWait() spins the
 * event loop until the form is idle before results are checked.
 */
#include "Model/APICredentialRecord.h"
#include "PackageStrings.h"
#include "Settings/CredentialEditorSupport.h"
#include "TimeBounds.h"
#include "ViewModels/Settings/CredentialEditorViewModel.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

using namespace pellworth;
using test::await;

namespace {

// A service whose verification answers from a function and counts its calls.
class CheckingProvider : public PricingProvider {
 public:
  // The budget is handed the caller's defaults, which the fixture takes from its temporary folder,
  // not from UserDefaults::standard().
  CheckingProvider(PricingProviderInfo info, UserDefaults& defaults)
      : PricingProvider(info, std::make_shared<DailyCallBudget>(info.id, 100, &defaults)) {}
  QList<PriceResult> fetchPrices(const QString&, const CancellationToken&) override { return {}; }
  std::optional<QString> credentialStatus() override { return std::nullopt; }
  // Runs on a worker while the test thread waits. verified and refusal have no lock, so set
  // refusal before saving and read verified once the form is idle.
  std::optional<QString> verifyCredentials(const QHash<QString, QString>& values, const CancellationToken&) override {
    if (delayMs > 0) QThread::msleep(delayMs);
    verified.append(values);
    verifications.fetch_add(1);  // what a test polls while the worker may still append
    return refusal;
  }
  // std::nullopt accepts the values; a text refuses them and becomes the form's top-level error.
  std::optional<QString> refusal;
  std::atomic<int> delayMs = 0;
  QList<QHash<QString, QString>> verified;
  std::atomic<int> verifications = 0;
};

class CredentialEditorTest : public testing::Test {
 protected:
  // Declared first, so destroyed last: both adapters point at its defaults and the forms use its
  // store.
  test::CredentialEnvironment env_;
  std::shared_ptr<CheckingProvider> brickEconomy_ =
      std::make_shared<CheckingProvider>(test::providerInfo("brickeconomy"), env_.brickLink.defaults);
  std::shared_ptr<CheckingProvider> eBay_ =
      std::make_shared<CheckingProvider>(test::providerInfo("ebay"), env_.brickLink.defaults);
  // Holds two services only, which is what leaves brickowl without an adapter in the test that
  // needs one.
  PricingProviderRegistry registry_{QList<PricingProviderRegistry::ProviderPtr>{brickEconomy_, eBay_}};

  // A null existing credential means adding, otherwise editing. loadExistingValues() can return
  // before the keyring has answered, so a test that edits has to wait for the field's value.
  std::unique_ptr<CredentialEditorViewModel> editor(const QString& provider,
                                                    const CredentialStore::CredentialPtr& existing = nullptr) {
    auto made =
        std::make_unique<CredentialEditorViewModel>(test::providerInfo(provider), existing, env_.store, registry_);
    made->loadExistingValues();
    return made;
  }
  // A failed ASSERT leaves this helper but not the calling test, whose own checks still run.
  void saveAndWait(CredentialEditorViewModel& form) {
    form.save();
    ASSERT_TRUE(test::waitUntilIdle(form));
  }
};

// The same empty field is passed over when left and refused on save, before the adapter or the
// store is touched.
TEST_F(CredentialEditorTest, AddingPrefillsTheNameAndRefusesAnEmptyField) {
  auto form = editor("brickeconomy");
  EXPECT_EQ(form->name(), QStringLiteral("BrickEconomy"));
  form->validateField("api_token");  // leaving an empty input says nothing
  EXPECT_TRUE(form->fieldErrors().isEmpty());
  saveAndWait(*form);
  EXPECT_EQ(form->fieldErrors().value("api_token"), PackageStrings::validationRequired());
  EXPECT_TRUE(brickEconomy_->verified.isEmpty());
  EXPECT_EQ(env_.storedCount(APICredentialRecord::entityName()), 0);
}

TEST_F(CredentialEditorTest, SavingVerifiesThenStoresTrimmedValuesAndCloses) {
  auto form = editor("ebay");
  QSignalSpy dismissed(form.get(), &CredentialEditorViewModel::dismissRequested);
  form->setName("  Mine  ");
  form->setFieldValue("client_id", "  id-1 ");
  form->setFieldValue("client_secret", "secret-1");
  saveAndWait(*form);

  EXPECT_EQ(dismissed.count(), 1);
  ASSERT_EQ(eBay_->verified.size(), 1);
  // Trimming comes before verification, so "  id-1 " is checked and stored as the same "id-1".
  EXPECT_EQ(eBay_->verified.first().value("client_id"), QStringLiteral("id-1"));
  const auto credential = env_.store.activeCredential("ebay");
  ASSERT_TRUE(credential);
  EXPECT_EQ(credential->name(), QStringLiteral("Mine"));
  // stored() opens a second KeychainService on the same service name, so this reads what reached
  // the keyring. The account is built from the provider, the record's id and the field, hence the
  // lookup of the credential first.
  EXPECT_EQ(env_.stored(CredentialStore::fieldAccount("ebay", *credential->id(), "client_id")), QStringLiteral("id-1"));
}

TEST_F(CredentialEditorTest, ANameOfSpacesIsRefused) {
  auto form = editor("brickeconomy");
  form->setName("   ");
  form->setFieldValue("api_token", "t");
  saveAndWait(*form);
  EXPECT_EQ(form->fieldErrors().value(CredentialFormModel::kNameKey), PackageStrings::validationRequired());
  // Leaving the name field must keep the error that the save put there.
  form->validateField(CredentialFormModel::kNameKey);
  EXPECT_TRUE(form->fieldErrors().contains(CredentialFormModel::kNameKey));
}

TEST_F(CredentialEditorTest, ARefusalIsShownUntilTheUserTypesAndNothingIsStored) {
  brickEconomy_->refusal = QStringLiteral("The service says no.");
  auto form = editor("brickeconomy");
  form->setFieldValue("api_token", "token");
  saveAndWait(*form);
  EXPECT_EQ(form->topLevelError(), QStringLiteral("The service says no."));
  EXPECT_EQ(env_.storedCount(APICredentialRecord::entityName()), 0);
  // Any new text withdraws the refusal, since it was about values that are no longer in the form.
  form->setFieldValue("api_token", "token2");
  EXPECT_EQ(form->topLevelError(), std::nullopt);
}

TEST_F(CredentialEditorTest, EditingLoadsTheStoredSecretsAndUpdatesInPlace) {
  await(env_.store.add("brickeconomy", "Old", {{"api_token", "stored-token"}}));
  const auto credential = env_.store.activeCredential("brickeconomy");
  auto form = editor("brickeconomy", credential);
  EXPECT_EQ(form->name(), QStringLiteral("Old"));
  // The name is there at once, but the secret arrives later from the keyring; a save before that
  // would not carry the stored token.
  ASSERT_TRUE(test::waitFor([&] { return form->fieldValue("api_token") == "stored-token"; }));
  form->setName("New");
  saveAndWait(*form);
  EXPECT_EQ(form->topLevelError(), std::nullopt);
  EXPECT_EQ(credential->name(), QStringLiteral("New"));
  EXPECT_EQ(brickEconomy_->verified.first().value("api_token"), QStringLiteral("stored-token"));
  // A count of one shows that the record was changed in place and not joined by a second one.
  EXPECT_EQ(env_.storedCount(APICredentialRecord::entityName()), 1);
}

// A value the keyring lost is asked for again where it is typed, not shown as an empty field
// that looks merely unfilled.
TEST_F(CredentialEditorTest, AValueTheKeyringLostIsAskedForAgain) {
  for (const bool lost : {false, true}) {
    await(env_.store.add("brickeconomy", "Key", {{"api_token", "stored-token"}}));
    const auto credential = env_.store.activeCredential("brickeconomy");
    if (lost) {
      // Deleting through the keychain and not through the store removes the secret but keeps the
      // record that refers to it.
      env_.keychain.deleteItem(CredentialStore::fieldAccount("brickeconomy", *credential->id(), "api_token"));
    }
    auto form = editor("brickeconomy", credential);
    // An empty text can also be what the form starts with, so in the lost case the error awaited
    // next is the sign that the keyring has answered.
    ASSERT_TRUE(test::waitFor([&] { return form->fieldValue("api_token") == (lost ? "" : "stored-token"); }));
    if (lost) {
      ASSERT_TRUE(test::waitFor([&] { return form->fieldErrors().contains("api_token"); }));
    } else {
      waitForPool(servicePool(), 10000);  // the form's question is answered...
      QTest::qWait(20);                   // ...and its answer delivered
      EXPECT_FALSE(form->fieldErrors().contains("api_token"));
    }
    if (lost) {
      EXPECT_EQ(form->fieldErrors().value("api_token"), "The keyring no longer holds this value. Enter it again.");
      form->setFieldValue("api_token", "typed-again");
      EXPECT_FALSE(form->fieldErrors().contains("api_token"));
    }
    // The store refuses a second credential for a service, so the next pass could not add its own
    // without this.
    await(env_.store.remove(credential));
  }
}

TEST_F(CredentialEditorTest, AServiceWithoutAnAdapterCannotBeSaved) {
  auto form = editor("brickowl");
  form->setFieldValue("api_key", "k");
  saveAndWait(*form);
  EXPECT_EQ(form->topLevelError(), QStringLiteral("No adapter available for brickowl."));
}

TEST_F(CredentialEditorTest, AnotherPathAddingTheSameServiceMeanwhileIsReported) {
  auto form = editor("brickeconomy");
  form->setFieldValue("api_token", "mine");
  // The form was opened before this credential existed and still means to add, so the duplicate
  // comes to light at its save.
  await(env_.store.add("brickeconomy", "Elsewhere", {{"api_token", "theirs"}}));
  saveAndWait(*form);
  EXPECT_EQ(form->topLevelError(), QStringLiteral("A credential for brickeconomy already exists."));
}

TEST_F(CredentialEditorTest, ASheetClosedWhileItsSaveRunsLeavesTheSaveToFinishQuietly) {
  // The sleep keeps the verification running while the form is destroyed right after save().
  brickEconomy_->delayMs = 200;
  auto form = editor("brickeconomy");
  form->setFieldValue("api_token", "token");
  form->save();
  form.reset();
  // With the form gone there is no isWorking() to ask, so the adapter's counter is polled. The
  // further 100 ms leave time for a store step that must not come.
  ASSERT_TRUE(test::waitFor([&] { return brickEconomy_->verifications > 0; }, 5000));
  QTest::qWait(100);
  EXPECT_EQ(env_.storedCount(APICredentialRecord::entityName()), 0);  // verified, but nobody stores it
}

// Without a keyring the secret cannot be written: the sheet says why, and no record is left
// behind that would make the next try meet "already exists".
TEST_F(CredentialEditorTest, AKeyringFailureLeavesNoRecordSoARetryFailsTheSameWay) {
  // The parent process only starts this same test in a child without a keyring and reports its
  // outcome; the child skips this block and runs the body. The name given as a string has to
  // follow any renaming of the test.
  if (!test::isChildWithoutKeyring()) {
    const auto run = test::runWithoutKeyring(
        QStringLiteral("CredentialEditorTest.AKeyringFailureLeavesNoRecordSoARetryFailsTheSameWay"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    return;
  }
  auto form = editor("brickeconomy");
  form->setFieldValue("api_token", "token");
  saveAndWait(*form);
  ASSERT_TRUE(form->topLevelError().has_value());
  const QString first = *form->topLevelError();
  EXPECT_EQ(env_.storedCount(APICredentialRecord::entityName()), 0);
  // A record left over from the first try would turn this second error into "already exists".
  saveAndWait(*form);
  EXPECT_EQ(form->topLevelError(), first);
  EXPECT_FALSE(first.contains("already exists"));
}

}  // namespace
