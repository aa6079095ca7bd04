/*
 * Pins down what the pricing providers share: how a credential field is validated, that its texts
 * are found, the capability flags, the fixed table of services, the error texts and the base
 * class's default batch and verify behaviour. Validation returns nothing for an acceptable value
 * and the message to show otherwise, so tests compare with nullopt or with the expected message.
 * Service facts are written out as literals rather than read from the descriptors, so a changed
 * descriptor fails here. The base class is tested through a small scripted subclass.
 */
#include "PackageStrings.h"
#include "PriceAdapters/PriceServiceDescriptors.h"
#include "Providers/PricingProvider.h"
#include "Providers/PricingProviderError.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

namespace pellworth {
namespace {

using Field = PricingProviderInfo::CredentialField;

// Every pattern built here fails with the same hex message, so a test can tell a pattern failure
// from the separate message for a missing value.
Field patternField(const QString& regex) {
  return Field{"k", "label", true, CredentialValidation::pattern(regex, QStringLiteral("validation.bricklink.hex32"))};
}

TEST(CredentialFieldTest, RequiredRuleTrimsBeforeChecking) {
  const Field field{"api_token", "credential.brickeconomy.apiToken", true, CredentialValidation::requiredValue()};
  // Spaces and line breaks are trimmed first, so a blank value gets the same answer as an empty
  // one.
  EXPECT_EQ(field.validate(QStringLiteral("  \n ")), PackageStrings::validationRequired());
  EXPECT_EQ(field.validate(QString()), PackageStrings::validationRequired());
  EXPECT_EQ(field.validate(QStringLiteral("  abc  ")), std::nullopt);
}

TEST(CredentialFieldTest, BrickLinkHexRule) {
  const Field& field = PriceServiceDescriptors::brickLink().info.credentialKeys.first();
  const QString hex32 = QStringLiteral("0123456789abcdefABCDEF0123456789");
  // Lengths 31, 33 and 40 show that the whole value must be exactly 32 digits, not merely contain
  // 32. Upper and lower case both pass, and so do a space and a line break around the value, as
  // happens with pasted keys. An empty value is reported as missing, not as malformed.
  const struct {
    QString value;
    std::optional<QString> expected;
  } cases[] = {
      {hex32, std::nullopt},
      {" " + hex32.toLower() + "\n", std::nullopt},
      {hex32.left(31), PackageStrings::hex32()},
      {hex32 + "0", PackageStrings::hex32()},
      {hex32.left(31) + "g", PackageStrings::hex32()},
      {QString(40, 'a'), PackageStrings::hex32()},
      {QString(), PackageStrings::validationRequired()},
  };
  for (const auto& c : cases) EXPECT_EQ(field.validate(c.value), c.expected) << c.value.toStdString();
}

TEST(CredentialFieldTest, PatternAnchoringAndBrokenPatterns) {
  // A pattern that anchors its own start is used as written: no "$" is added.
  EXPECT_EQ(patternField("^ab").validate("abc"), std::nullopt);
  // Without an anchor of its own the pattern must cover the whole value, so "ab" does not accept
  // "abc".
  EXPECT_EQ(patternField("ab").validate("abc"), PackageStrings::hex32());
  EXPECT_EQ(patternField("a|b").validate("b"), std::nullopt);
  // A pattern that does not compile rejects the value with the field's message instead of letting
  // everything through. A blank value is still reported as missing, so that check comes first.
  EXPECT_EQ(patternField("[unclosed").validate("anything"), PackageStrings::hex32());
  EXPECT_EQ(patternField("[unclosed").validate("  "), PackageStrings::validationRequired());
}

TEST(PackageStringsTest, PackageTableIsFound) {
  // A lookup that finds no text shows up as the key itself, so these checks fail if the string
  // table is not loaded.
  EXPECT_NE(PackageStrings::validationRequired(), QStringLiteral("validation.required"));
  EXPECT_NE(PackageStrings::invalidIP(), QStringLiteral("validation.bricklink.invalidIP"));
  EXPECT_NE(PackageStrings::invalidMask(), QStringLiteral("validation.bricklink.invalidMask"));
  EXPECT_EQ(PackageStrings::resource("credential.ebay.clientID").resolve(),
            PackageStrings::localized("credential.ebay.clientID"));
  // Walks the descriptors themselves, so a credential added later without a display text fails
  // here too.
  for (const PriceServiceDescriptor& descriptor : PriceServiceDescriptors::all()) {
    for (const Field& field : descriptor.info.credentialKeys) {
      EXPECT_NE(field.displayName(), field.displayNameKey) << field.displayNameKey.toStdString();
    }
  }
}

TEST(PricingCapabilityTest, SetOperations) {
  EXPECT_TRUE(PricingCapability(231).contains(PricingCapability::bulkLookup()));
  EXPECT_FALSE(PricingCapability::allPriceData().contains(PricingCapability::bulkLookup()));
  // Flags combine by OR: new and used prices give 3, and new and listing prices give 9 below.
  // Removing listing prices from 9 leaves just the new price flag.
  EXPECT_EQ((PricingCapability{PricingCapability::newPrices(), PricingCapability::usedPrices()}).rawValue, 3);
  PricingCapability set = PricingCapability::listingPrices();
  set.insert(PricingCapability::newPrices());
  EXPECT_EQ(set.rawValue, 9);
  set.remove(PricingCapability::listingPrices());
  EXPECT_EQ(set, PricingCapability::newPrices());
  EXPECT_TRUE(set.isSubsetOf(PricingCapability::allPriceData()));
  EXPECT_TRUE(PricingCapability::allPriceData().isSupersetOf(set));
  EXPECT_TRUE(set.isDisjointWith(PricingCapability::bulkLookup()));
  // In bits, 110 and 011 differ in 101, which is 5, and share 010, which is 2. Taking 010 from 111
  // leaves 101.
  EXPECT_EQ(PricingCapability(6).symmetricDifference(PricingCapability(3)).rawValue, 5);
  EXPECT_EQ(PricingCapability(7).subtracting(PricingCapability(2)).rawValue, 5);
  EXPECT_EQ(PricingCapability(6).intersection(PricingCapability(3)).rawValue, 2);
  EXPECT_TRUE(PricingCapability().isEmpty());
}

TEST(PriceServiceDescriptorsTest, TheFiveServices) {
  const QList<PriceServiceDescriptor> all = PriceServiceDescriptors::all();
  // The rows follow the order of all(), because the loop compares by position. The daily limit is
  // a separate figure from the maxRequests and interval pair.
  const struct {
    const char* id;
    const char* displayName;
    qint64 capabilities;
    const char* currency;
    qint64 limit;
    qint64 maxRequests;
    double interval;
    QStringList keys;
  } expected[] = {
      {"bricklink",
       "BrickLink",
       127,
       "USD",
       5000,
       1,
       1.5,
       {"consumer_key", "consumer_secret", "token_value", "token_secret"}},
      {"brickeconomy", "BrickEconomy", 55, "USD", 100, 4, 60.0, {"api_token"}},
      {"rapidapi", "RapidAPI LEGO Prices", 231, "EUR", 100, 1, 1.5, {"api_key"}},
      {"ebay", "eBay", 59, "USD", 100, 3, 1.0, {"client_id", "client_secret"}},
      {"brickowl", "BrickOwl", 8, "GBP", 100, 5, 1.0, {"api_key"}},
  };
  // Ends the test on a wrong count, since the loop indexes five entries without further checks.
  ASSERT_EQ(all.size(), 5);
  QSet<QString> ids;
  for (int i = 0; i < 5; ++i) {
    const PricingProviderInfo& info = all[i].info;
    ids.insert(info.id);
    EXPECT_EQ(info.id, QLatin1String(expected[i].id));
    EXPECT_EQ(info.displayName, QLatin1String(expected[i].displayName));
    EXPECT_EQ(info.capabilities.rawValue, expected[i].capabilities);
    EXPECT_EQ(info.nativeCurrency, QLatin1String(expected[i].currency));
    EXPECT_EQ(info.defaultDailyLimit, expected[i].limit);
    EXPECT_EQ(all[i].maxRequests, expected[i].maxRequests);
    // Exact comparison of doubles works here because 1.5, 60 and 1 have exact binary forms.
    EXPECT_EQ(all[i].interval, expected[i].interval);
    QStringList keys;
    for (const Field& field : info.credentialKeys) {
      keys.append(field.key);
      EXPECT_TRUE(field.isSecret);
    }
    EXPECT_EQ(keys, expected[i].keys);
    // The flags value 231 includes the bit worth 128, which 127, 55, 59 and 8 lack.
    EXPECT_EQ(info.capabilities.contains(PricingCapability::bulkLookup()), info.id == "rapidapi");
  }
  // A set drops duplicates, so five entries mean that no two services share an id.
  EXPECT_EQ(ids.size(), 5);
  // This field has no format rule: one character is enough, but blanks are not.
  const Field& eBayID = PriceServiceDescriptors::eBay().info.credentialKeys.first();
  EXPECT_EQ(eBayID.validate("   "), PackageStrings::validationRequired());
  EXPECT_EQ(eBayID.validate("x"), std::nullopt);
}

TEST(PricingProviderErrorTest, DescriptionTexts) {
  EXPECT_EQ(PricingProviderError::missingCredentials("eBay").localizedDescription(),
            "Missing credentials for eBay. Please configure them in Settings.");
  EXPECT_EQ(PricingProviderError::dailyLimitReached("RapidAPI LEGO Prices").localizedDescription(),
            "Daily API call limit reached for RapidAPI LEGO Prices. Please try again tomorrow.");
  // The message holds a %1 of its own, which must come through untouched. Chained QString::arg
  // calls would replace a marker brought in by an earlier argument.
  const PricingProviderError meta = PricingProviderError::metaError(401, "Some %1 text: here");
  EXPECT_EQ(meta.localizedDescription(), "API returned 401: Some %1 text: here");
  EXPECT_EQ(meta.code(), 401);
  EXPECT_EQ(PricingProviderError::invalidURL().localizedDescription(), "Failed to build API request URL.");
}

// A provider whose fetches are scripted per set number.
class ScriptedProvider : public PricingProvider {
 public:
  explicit ScriptedProvider(UserDefaults& defaults)
      : PricingProvider(PriceServiceDescriptors::brickOwl().info,
                        std::make_shared<DailyCallBudget>("scripted", 10, &defaults)) {}

  // The set number is recorded before anything is thrown, so asked also shows the failing
  // attempts. Its prefix picks the outcome: "fail" throws the library's own error and "throw" an
  // unrelated exception.
  QList<PriceResult> fetchPrices(const QString& setNumber, const CancellationToken&) override {
    asked.append(setNumber);
    if (setNumber.startsWith("fail")) throw PricingProviderError::invalidURL();
    if (setNumber.startsWith("throw")) throw std::runtime_error("other");
    PriceResult result{setNumber,
                       PricingCondition::used,
                       PricingGuideType::stock,
                       {},
                       {},
                       {},
                       {},
                       {},
                       {},
                       "GBP",
                       "brickowl",
                       QDateTime::currentDateTimeUtc(),
                       {},
                       {},
                       {},
                       {},
                       {},
                       {}};
    // Two results per set let the batch test see that each set's whole list is joined on, not just
    // its first entry.
    return {result, result};
  }
  std::optional<QString> credentialStatus() override { return std::nullopt; }

  QStringList asked;
};

TEST(PricingProviderTest, DefaultBatchSkipsFailingSetsInOrder) {
  // The store is declared before the provider, so it is destroyed after it. The provider's call
  // budget is given a pointer to these defaults.
  test::TemporaryDefaults store;
  ScriptedProvider provider(store.defaults);
  EXPECT_TRUE(provider.fetchPricesBatch({}).isEmpty());
  EXPECT_TRUE(provider.asked.isEmpty());

  // One set fails in the middle and one at the end. Both kinds of exception must be swallowed and
  // the sets after a failure still asked, which leaves a and c with two results each.
  const QList<PriceResult> results = provider.fetchPricesBatch({"a", "fail-b", "c", "throw-d"});
  EXPECT_EQ(provider.asked, (QStringList{"a", "fail-b", "c", "throw-d"}));
  QStringList sets;
  for (const PriceResult& result : results) sets.append(result.setNumber);
  EXPECT_EQ(sets, (QStringList{"a", "a", "c", "c"}));
  // When every set fails the batch is empty and does not throw, so the caller cannot tell this
  // from having no prices.
  EXPECT_TRUE(provider.fetchPricesBatch({"fail-1", "fail-2"}).isEmpty());
}

TEST(PricingProviderTest, DefaultVerifyAcceptsAnything) {
  test::TemporaryDefaults store;
  ScriptedProvider provider(store.defaults);
  // ScriptedProvider does not override verifyCredentials, so this is the base class's answer: no
  // complaint, even for no credentials or an empty key.
  EXPECT_EQ(provider.verifyCredentials({}), std::nullopt);
  EXPECT_EQ(provider.verifyCredentials({{"api_key", ""}}), std::nullopt);
}

}  // namespace
}  // namespace pellworth
