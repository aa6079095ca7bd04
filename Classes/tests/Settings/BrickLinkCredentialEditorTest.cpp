/*
 * Tests the editor for BrickLink credentials: its field rules, the loading of a stored credential
 * into token drafts, and the path from verifyAndSave() to the store. Saving first validates the
 * fields, then finds the draft whose range holds the current public address, has the service check
 * that token, and only then writes. Tests fill a form, wait until it is idle, and compare its
 * errors with what the store, the keychain and the test's verify server hold. The current address
 * comes from the environment, which a test can change between two saves.
 */
#include "Localization.h"
#include "Model/APICredentialRecord.h"
#include "Model/APICredentialTokenRecord.h"
#include "PackageStrings.h"
#include "ParameterNames.h"
#include "Settings/CredentialEditorSupport.h"
#include "TimeBounds.h"
#include "ViewModels/Settings/BrickLinkCredentialEditorViewModel.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace pellworth;
using Editor = BrickLinkCredentialEditorViewModel;
using Kind = Editor::LocalValidation::Kind;
using Field = Editor::TokenField;
using test::await;

namespace {

// Exactly 32 hexadecimal digits in mixed case, so this passes the pattern rule; so do the three
// values below.
const QString kKey = QStringLiteral("0123456789abcdef0123456789ABCDEF");
const QString kSecret = QStringLiteral("fedcba9876543210fedcba9876543210");
// The two tokens differ so that a test can tell which one was verified or stored.
const QString kTokenA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString kTokenB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

// One row of the rule table. The expected message is a function and not a string: parameters are
// built when the tests are registered, and this way the text is fetched while the test runs.
struct RuleCase {
  const char* name;
  Kind kind;
  QString value;
  std::optional<QString> (*expected)();
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of RuleCase. Without
// it a failure would print the parameter as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// No message means that the value is accepted.
std::optional<QString> none() { return std::nullopt; }
std::optional<QString> required() { return PackageStrings::validationRequired(); }
std::optional<QString> invalidIP() { return PackageStrings::invalidIP(); }
std::optional<QString> invalidMask() { return PackageStrings::invalidMask(); }
std::optional<QString> hex32() { return PackageStrings::hex32(); }

class BrickLinkRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(BrickLinkRuleTest, GivesTheRulesMessage) {
  const RuleCase& c = GetParam();
  // A pattern rule needs its expression and message, which hex32Rule() supplies; the address and
  // mask rules are given by their kind alone.
  const Editor::LocalValidation rule =
      c.kind == Kind::pattern ? Editor::hex32Rule() : Editor::LocalValidation{c.kind, {}, {}};
  EXPECT_EQ(Editor::validate(c.value, rule), c.expected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrickLinkRuleTest,
    testing::Values(RuleCase{"PlainAddress", Kind::ipv4, " 10.1.2.3 ", none},
                    RuleCase{"AddressWithPrefix", Kind::ipv4, "10.1.2.3/24", invalidIP},
                    RuleCase{"AddressWithSlashOnly", Kind::ipv4, "10.1.2.3/", invalidIP},
                    RuleCase{"ThreeOctets", Kind::ipv4, "10.1.2", invalidIP},
                    RuleCase{"OctetOver255", Kind::ipv4, "10.1.2.256", invalidIP},
                    RuleCase{"EmptyAddress", Kind::ipv4, "  ", required},
                    RuleCase{"EmptyMask", Kind::subnetMask, "", none},
                    RuleCase{"ZeroMask", Kind::subnetMask, "0.0.0.0", none},
                    RuleCase{"FullMask", Kind::subnetMask, "255.255.255.255", none},
                    RuleCase{"MaskOf24", Kind::subnetMask, "255.255.255.0", none},
                    RuleCase{"NonContiguousMask", Kind::subnetMask, "255.0.255.0", invalidMask},
                    RuleCase{"MaskAsPrefix", Kind::subnetMask, "/24", invalidMask},
                    RuleCase{"HexMixedCaseWithSpaces", Kind::pattern, "  0123456789abcdefABCDEF0123456789 ", none},
                    RuleCase{"Hex31Digits", Kind::pattern, "0123456789abcdef0123456789abcde", hex32},
                    RuleCase{"Hex33Digits", Kind::pattern, "0123456789abcdef0123456789abcdef0", hex32},
                    RuleCase{"HexWithG", Kind::pattern, "0123456789abcdef0123456789abcdeg", hex32},
                    RuleCase{"HexInsideLongerText", Kind::pattern, "x0123456789abcdef0123456789abcdef", hex32},
                    RuleCase{"EmptySecretIsRequiredNotHex", Kind::pattern, "", required}),
    test::NamedCase());

class BrickLinkEditorTest : public testing::Test {
 protected:
  test::CredentialEnvironment env_;

  // Makes a form for adding when `existing` is null and for editing otherwise. The address lambda
  // reads env_.publicAddress at each call, so a test can change the address after the form is
  // made. The form comes back once address detection has ended, but stored values may still be on
  // their way; loaded() waits for those.
  std::unique_ptr<Editor> editor(const CredentialStore::CredentialPtr& existing = nullptr) {
    auto made = std::make_unique<Editor>(test::providerInfo(QStringLiteral("bricklink")), existing, env_.store,
                                         *env_.registry, [this] { return env_.publicAddress; });
    made->loadIfNeeded();
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(test::waitFor([&] { return !made->isDetectingIP(); }, 10000));
    return made;
  }
  // The first draft filled with a complete token.
  void fillToken(Editor& form, int index, const QString& ip, const QString& mask, const QString& value) {
    // Drafts are addressed by id, so the position is turned into one first; `index` must name an
    // existing draft. The same text serves as token value and token secret.
    const QUuid id = form.draftTokens().at(index).id;
    form.setTokenField(id, Field::ip, ip);
    form.setTokenField(id, Field::mask, mask);
    form.setTokenField(id, Field::tokenValue, value);
    form.setTokenField(id, Field::tokenSecret, value);
  }
  // The stored consumer values and `tokens` drafts have arrived.
  static bool loaded(const Editor& form, int tokens) {
    // The number of drafts alone would not show that the consumer values have been read, so both
    // are waited for.
    return test::waitFor([&] { return form.draftTokens().size() == tokens && !form.consumerKey().isEmpty(); });
  }
  // Writes a credential straight to the store, with no check by the service. Each pair is an
  // address pattern and a text used as both token value and secret. Each token gets the name
  // "named", so a test can see that a save from the editor drops it.
  CredentialStore::CredentialPtr storedBrickLink(const QList<std::pair<QString, QString>>& tokens) {
    await(env_.store.add(QStringLiteral("bricklink"), QStringLiteral("Shop"),
                         {{"consumer_key", kKey}, {"consumer_secret", kSecret}}));
    auto credential = env_.store.activeCredential(QStringLiteral("bricklink"));
    // Awaited one by one, so the tokens are created in the order of the list, which is the order
    // the tests expect back from sortedTokens().
    for (const auto& [pattern, value] : tokens)
      await(env_.store.addToken(credential, QStringLiteral("named"), pattern, value, value));
    return credential;
  }
  // Patterns in the store's sorted order. A token without one shows as "-" and so still counts.
  QStringList storedPatterns(const CredentialStore::CredentialPtr& credential) {
    QStringList patterns;
    for (const auto& token : env_.store.sortedTokens(credential)) patterns.append(token->ipPattern().value_or("-"));
    return patterns;
  }
};

TEST_F(BrickLinkEditorTest, AddingStartsWithTheServiceNameOneBlankTokenAndTheDetectedAddress) {
  auto form = editor();
  EXPECT_EQ(form->name(), QStringLiteral("BrickLink"));
  ASSERT_EQ(form->draftTokens().size(), 1);
  // This mask stands for a single address. The address field stays blank although the current
  // address is known: the form shows that one separately through detectedIP().
  EXPECT_EQ(form->draftTokens().first().mask, QStringLiteral("255.255.255.255"));
  EXPECT_TRUE(form->draftTokens().first().ip.isEmpty());
  EXPECT_EQ(form->detectedIP(), QStringLiteral("192.0.2.99"));
  EXPECT_EQ(form->saveButtonKey(), QStringLiteral("settings.apiKeys.editor.verifyAndAdd"));
}

TEST_F(BrickLinkEditorTest, StoredTokensLoadAsAddressAndMaskNotReducedToTheNetwork) {
  const auto credential = storedBrickLink({{"10.1.2.3/32", kTokenA}, {"10.1.2.3/8", kTokenB}, {"garbage", kTokenA}});
  auto form = editor(credential);
  ASSERT_TRUE(test::waitFor([&] { return form->draftTokens().size() == 3 && !form->consumerKey().isEmpty(); }));
  EXPECT_EQ(form->consumerKey(), kKey);
  EXPECT_EQ(form->consumerSecret(), kSecret);
  const auto& drafts = form->draftTokens();
  EXPECT_EQ(std::pair(drafts[0].ip, drafts[0].mask), std::pair(QString("10.1.2.3"), QString("255.255.255.255")));
  EXPECT_EQ(std::pair(drafts[1].ip, drafts[1].mask), std::pair(QString("10.1.2.3"), QString("255.0.0.0")));
  EXPECT_EQ(std::pair(drafts[2].ip, drafts[2].mask), std::pair(QString(), QString("255.255.255.255")));
  EXPECT_EQ(drafts[1].tokenValue, kTokenB);
  EXPECT_EQ(form->saveButtonKey(), QStringLiteral("settings.apiKeys.editor.verifyAndSave"));
}

TEST_F(BrickLinkEditorTest, ValidationMarksEveryBadRowAndTypingClearsOnlyThatRow) {
  auto form = editor();
  const QUuid id = form->draftTokens().first().id;
  form->setConsumerKey(QStringLiteral("short"));
  form->setTokenField(id, Field::ip, QStringLiteral("10.1.2.3/24"));
  form->setTokenField(id, Field::mask, QStringLiteral("255.0.255.0"));
  form->verifyAndSave();

  // Validation happens inside the call and stops it before any work starts, so there is nothing to
  // wait for here.
  EXPECT_FALSE(form->isWorking());
  const auto& errors = form->fieldErrors();
  EXPECT_EQ(errors.value("consumer_key"), PackageStrings::hex32());
  EXPECT_EQ(errors.value("consumer_secret"), PackageStrings::validationRequired());
  EXPECT_EQ(errors.value(Editor::errorKey(Field::ip, id)), PackageStrings::invalidIP());
  EXPECT_EQ(errors.value(Editor::errorKey(Field::mask, id)), PackageStrings::invalidMask());
  EXPECT_EQ(errors.value(Editor::errorKey(Field::tokenValue, id)), PackageStrings::validationRequired());
  // The key joins the field with the token's id in upper case, so errors of two token rows cannot
  // be mixed up.
  EXPECT_TRUE(Editor::errorKey(Field::ip, id).startsWith("ip-" + id.toString(QUuid::WithoutBraces).toUpper()));
  EXPECT_TRUE(form->topLevelError().has_value());  // no complete token

  // Typing removes the error of this field and the message above the form; the mask's error
  // remains until the mask is changed.
  form->setTokenField(id, Field::ip, QStringLiteral("10.1.2.3"));
  EXPECT_FALSE(form->fieldErrors().contains(Editor::errorKey(Field::ip, id)));
  EXPECT_TRUE(form->fieldErrors().contains(Editor::errorKey(Field::mask, id)));
  EXPECT_FALSE(form->topLevelError().has_value());
  EXPECT_TRUE(env_.brickLink.verifiedTokens().isEmpty());
  EXPECT_EQ(env_.storedCount(APICredentialRecord::entityName()), 0);
}

TEST_F(BrickLinkEditorTest, EditingACredentialWithoutTokensAsksForOne) {
  const auto credential = storedBrickLink({});
  auto form = editor(credential);
  ASSERT_TRUE(test::waitFor([&] { return !form->consumerKey().isEmpty(); }));
  // Editing adds no blank draft of its own, unlike adding, so the list can be empty.
  EXPECT_TRUE(form->draftTokens().isEmpty());
  form->verifyAndSave();
  EXPECT_EQ(form->topLevelError(), localized("settings.apiKeys.editor.atLeastOneToken"));
  form->addTokenDraft();
  // The mask is left empty, which counts as a single address: it is stored as /32 below.
  fillToken(*form, 0, "192.0.2.99", "", kTokenA);
  form->verifyAndSave();
  ASSERT_TRUE(test::waitUntilIdle(*form));
  EXPECT_EQ(form->topLevelError(), std::nullopt);
  EXPECT_EQ(storedPatterns(credential), QStringList{"192.0.2.99/32"});
}

TEST_F(BrickLinkEditorTest, AddingVerifiesTheTokenOfTheCurrentAddressAndStoresEveryToken) {
  auto form = editor();
  QSignalSpy dismissed(form.get(), &Editor::dismissRequested);
  form->setConsumerKey("  " + kKey + "  ");
  form->setConsumerSecret(kSecret);
  fillToken(*form, 0, "198.51.100.7", "", kTokenB);
  form->addTokenDraft();
  fillToken(*form, 1, "192.0.2.10", "255.255.255.0", kTokenA);
  form->verifyAndSave();
  ASSERT_TRUE(test::waitUntilIdle(*form));

  EXPECT_EQ(form->topLevelError(), std::nullopt);
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(env_.brickLink.verifiedTokens(), QStringList{kTokenA});  // the range holding 192.0.2.99
  const auto credential = env_.store.activeCredential("bricklink");
  ASSERT_TRUE(credential);
  EXPECT_EQ(storedPatterns(credential), (QStringList{"198.51.100.7/32", "192.0.2.10/24"}));
  EXPECT_EQ(await(env_.store.fieldValues(credential)).value("consumer_key"), kKey);  // trimmed
  for (const auto& token : env_.store.sortedTokens(credential)) EXPECT_EQ(token->name(), std::nullopt);
}

TEST_F(BrickLinkEditorTest, NoTokenForTheCurrentAddressWritesNothing) {
  auto form = editor();
  form->setConsumerKey(kKey);
  form->setConsumerSecret(kSecret);
  fillToken(*form, 0, "198.51.100.7", "255.255.255.255", kTokenA);
  form->verifyAndSave();
  ASSERT_TRUE(test::waitUntilIdle(*form));
  // The message names the address that no draft covers, so the user knows which one to add.
  EXPECT_EQ(form->topLevelError(),
            localizedFormat("settings.apiKeys.editor.verifyNoMatchingToken %@", {QStringLiteral("192.0.2.99")}));
  EXPECT_TRUE(env_.brickLink.verifiedTokens().isEmpty());
  EXPECT_EQ(env_.storedCount(APICredentialRecord::entityName()), 0);

  // The second save fails with another message, which shows that the address is looked up anew for
  // each save and not kept from when the form opened.
  env_.publicAddress.reset();
  form->verifyAndSave();
  ASSERT_TRUE(test::waitUntilIdle(*form));
  EXPECT_EQ(form->topLevelError(), localized("settings.apiKeys.editor.verifyNoIP"));
}

TEST_F(BrickLinkEditorTest, ARefusedVerificationShowsBrickLinksTextAndChangesNothing) {
  const auto credential = storedBrickLink({{"192.0.2.99/32", kTokenA}, {"10.0.0.1/32", kTokenB}});
  auto form = editor(credential);
  ASSERT_TRUE(loaded(*form, 2));
  // Removing a draft and renaming change only the form; the checks at the end show that neither
  // reached the store.
  form->removeTokenDraft(form->draftTokens().at(1).id);
  form->setName(QStringLiteral("Renamed"));
  env_.brickLink.setAnswer(test::BrickLinkVerifyServer::kRejected);
  QSignalSpy dismissed(form.get(), &Editor::dismissRequested);
  form->verifyAndSave();
  ASSERT_TRUE(test::waitUntilIdle(*form));

  ASSERT_TRUE(form->topLevelError().has_value());
  // Only the start of the message is compared; the text is printed if it does not match.
  EXPECT_TRUE(form->topLevelError()->startsWith("BrickLink refused the credentials (401"))
      << form->topLevelError()->toStdString();
  EXPECT_EQ(dismissed.count(), 0);
  EXPECT_EQ(credential->name(), QStringLiteral("Shop"));
  EXPECT_EQ(storedPatterns(credential).size(), 2);  // the removed token stays stored
}

// A slow service's check may take its whole time-out; Cancel stops it at once and stores nothing.
TEST_F(BrickLinkEditorTest, CancelStopsASlowCheckAndStoresNothing) {
  auto form = editor();
  form->setConsumerKey(kKey);
  form->setConsumerSecret(kSecret);
  fillToken(*form, 0, "192.0.2.99", "", kTokenA);
  // The server now receives requests but keeps back its answer, so the check stays open until the
  // test acts.
  env_.brickLink.hold();
  form->verifyAndSave();
  // Waits until the server has seen the token: the check is then truly under way, and cancelling
  // it is not just cancelling a start.
  ASSERT_TRUE(test::waitFor([&] { return !env_.brickLink.verifiedTokens().isEmpty(); }));
  EXPECT_TRUE(form->isWorking());
  EXPECT_TRUE(form->isChecking());

  // True says that there was a check to stop. The form is free again as soon as the call returns,
  // and a second call finds nothing to stop.
  EXPECT_TRUE(form->cancelCheck());
  EXPECT_FALSE(form->isWorking());
  EXPECT_FALSE(form->cancelCheck());
  // The check's request ends while the service still holds its answer.
  EXPECT_TRUE(waitForPool(servicePool(), test::timeBound(5000)));
  // Delivers whatever the ended request may have queued for this thread, so a late result would
  // show in the checks below.
  QCoreApplication::processEvents();
  EXPECT_EQ(form->topLevelError(), std::nullopt);
  EXPECT_FALSE(form->isWorking());
  EXPECT_EQ(env_.store.activeCredential("bricklink"), nullptr);
  // Released only after the checks, so that none of them can owe its result to an answer from the
  // server.
  env_.brickLink.release();
}

// A token value or secret the keyring lost is asked for again where it is typed, and only that one:
// the other token, and the value left beside a lost secret, show as stored.
TEST_F(BrickLinkEditorTest, ATokenValueTheKeyringLostIsAskedForAgain) {
  const QString lostText = QStringLiteral("The keyring no longer holds this value. Enter it again.");
  const struct {
    const char* label;
    QString lostItem;  // of the second token
    bool valueLost, secretLost;
  } cases[] = {
      {"secret lost", CredentialStore::kTokenSecretKey, false, true},
      {"value lost", CredentialStore::kTokenValueKey, true, false},
  };
  // Each pass stores its own credential and removes it at the end, because the store refuses a
  // second one for BrickLink.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto credential = storedBrickLink({{"192.0.2.99/32", kTokenA}, {"10.0.0.1/32", kTokenB}});
    const auto second = env_.store.sortedTokens(credential).at(1);
    env_.keychain.deleteItem(
        CredentialStore::tokenAccount(QStringLiteral("bricklink"), *credential->id(), *second->id(), c.lostItem));
    auto form = editor(credential);
    ASSERT_TRUE(loaded(*form, 2));
    // Copies, so they keep the loaded values while the form's own drafts change below.
    const Editor::TokenDraft first = form->draftTokens().at(0);
    const Editor::TokenDraft draft = form->draftTokens().at(1);
    EXPECT_EQ(first.tokenValue, kTokenA);
    EXPECT_EQ(draft.tokenValue, c.valueLost ? QString() : kTokenB);
    EXPECT_EQ(draft.tokenSecret, c.secretLost ? QString() : kTokenB);
    const QString lostKey = Editor::errorKey(c.valueLost ? Field::tokenValue : Field::tokenSecret, draft.id);
    // The mark can come later than the drafts themselves, so it is waited for separately.
    ASSERT_TRUE(test::waitFor([&] { return form->fieldErrors().contains(lostKey); }));
    // One answer marks every input it marks: the whole token and the value left beside a lost
    // secret are not among them.
    EXPECT_EQ(form->fieldErrors().keys(), QStringList{lostKey});
    EXPECT_EQ(form->fieldErrors().value(lostKey), lostText);
    // Typing the value again is enough to clear the mark; no save is needed.
    form->setTokenField(draft.id, c.valueLost ? Field::tokenValue : Field::tokenSecret, kTokenB);
    EXPECT_TRUE(form->fieldErrors().isEmpty());
    await(env_.store.remove(credential));
  }
}

TEST_F(BrickLinkEditorTest, SavingAnEditDeletesRemovedTokensAndAppendsNewOnes) {
  const auto credential = storedBrickLink({{"192.0.2.99/32", kTokenA}, {"10.0.0.1/32", kTokenB}});
  const auto removed = env_.store.sortedTokens(credential).at(1);
  // The account name is built before the save, while the token still exists to give its id. The
  // check below makes sure that the secret is there at first, so its absence later proves the
  // deletion.
  const QString removedAccount =
      CredentialStore::tokenAccount("bricklink", *credential->id(), *removed->id(), CredentialStore::kTokenValueKey);
  ASSERT_EQ(env_.stored(removedAccount), kTokenB);
  auto form = editor(credential);
  ASSERT_TRUE(loaded(*form, 2));
  form->removeTokenDraft(form->draftTokens().at(1).id);
  form->addTokenDraft();
  // One draft was removed and one appended, so the new one is at index 1 again.
  fillToken(*form, 1, "203.0.113.0", "255.255.255.0", kTokenB);
  form->verifyAndSave();
  ASSERT_TRUE(test::waitUntilIdle(*form));

  EXPECT_EQ(form->topLevelError(), std::nullopt);
  EXPECT_EQ(storedPatterns(credential), (QStringList{"192.0.2.99/32", "203.0.113.0/24"}));
  EXPECT_EQ(env_.stored(removedAccount), std::nullopt);
  EXPECT_EQ(env_.store.sortedTokens(credential).first()->name(), std::nullopt);  // its old name is gone
}

TEST_F(BrickLinkEditorTest, RemovingATokenAndCancellingDeletesNothing) {
  const auto credential = storedBrickLink({{"192.0.2.99/32", kTokenA}});
  {
    auto form = editor(credential);
    ASSERT_TRUE(loaded(*form, 1));
    form->removeTokenDraft(form->draftTokens().first().id);
    // The removal is only noted in the form. The end of this block destroys the form without a
    // save, which is how cancelling looks here, and the note goes with it.
    EXPECT_EQ(form->tokensToDelete().size(), 1);
  }
  EXPECT_EQ(storedPatterns(credential), QStringList{"192.0.2.99/32"});
}

TEST_F(BrickLinkEditorTest, ASecondBrickLinkCredentialIsRefusedByTheStore) {
  storedBrickLink({{"192.0.2.99/32", kTokenA}});
  auto form = editor();
  form->setConsumerKey(kKey);
  form->setConsumerSecret(kSecret);
  // The token covers the current address, so the save gets past the matching step and the refusal
  // is the store's, shown in the store's own words.
  fillToken(*form, 0, "192.0.2.99", "", kTokenB);
  form->verifyAndSave();
  ASSERT_TRUE(test::waitUntilIdle(*form));
  EXPECT_EQ(form->topLevelError(), QStringLiteral("A credential for bricklink already exists."));
  EXPECT_EQ(env_.storedCount(APICredentialRecord::entityName()), 1);
  // One token: the refused save left no token of its own behind.
  EXPECT_EQ(env_.storedCount(APICredentialTokenRecord::entityName()), 1);
}

TEST_F(BrickLinkEditorTest, MatchingTakesTheFirstRangeThatHoldsTheAddress) {
  auto form = editor();
  fillToken(*form, 0, "10.0.0.1", "", kTokenA);
  form->addTokenDraft();
  fillToken(*form, 1, "192.0.2.1", "255.255.255.0", kTokenB);
  form->addTokenDraft();
  fillToken(*form, 2, "1.2.3.4", "0.0.0.0", kTokenA);
  EXPECT_EQ(form->matchingDraft("10.0.0.1")->id, form->draftTokens().at(0).id);
  EXPECT_EQ(form->matchingDraft("10.0.0.2")->id, form->draftTokens().at(2).id);  // only /0 holds it
  EXPECT_EQ(form->matchingDraft("192.0.2.200")->id, form->draftTokens().at(1).id);
  form->removeTokenDraft(form->draftTokens().at(2).id);
  EXPECT_FALSE(form->matchingDraft("10.0.0.2").has_value());
}

TEST_F(BrickLinkEditorTest, CopyMarkLastsOnlyAMoment) {
  auto form = editor();
  form->markCopied();
  EXPECT_TRUE(form->didCopyIP());
  // The mark goes by itself after kCopiedMs; the extra second leaves room for a slow machine.
  EXPECT_TRUE(test::waitFor([&] { return !form->didCopyIP(); }, Editor::kCopiedMs + 1000));
}

}  // namespace
