/*
 * Holds the fixed facts of the five price services: identity, capabilities, currency, credential
 * fields, default daily limit and request pace. Each accessor builds its descriptor once, on first
 * use, and returns a reference to that same object. An adapter's constructor passes the info to
 * its base class and budget, and the pace to its rate limiter.
 */
#include "PriceAdapters/PriceServiceDescriptors.h"

namespace pellworth::PriceServiceDescriptors {

namespace {

using Field = PricingProviderInfo::CredentialField;
using Capability = PricingCapability;

Field required(const QString& key, const QString& displayNameKey) {
  return Field{key, displayNameKey, true, CredentialValidation::requiredValue()};
}

// Asks for 32 hexadecimal digits in either case, where required() asks only for a value.
Field hex32(const QString& key, const QString& displayNameKey) {
  return Field{
      key, displayNameKey, true,
      CredentialValidation::pattern(QStringLiteral("[0-9A-Fa-f]{32}"), QStringLiteral("validation.bricklink.hex32"))};
}

}  // namespace

// One request per 1.5 seconds is the pace, so using up the default 5000 a day takes at least about
// 7500 seconds, or 125 minutes.
const PriceServiceDescriptor& brickLink() {
  static const PriceServiceDescriptor descriptor{
      {QStringLiteral("bricklink"),
       QStringLiteral("BrickLink"),
       Capability::allPriceData(),
       QStringLiteral("USD"),
       {hex32(QStringLiteral("consumer_key"), QStringLiteral("credential.bricklink.consumerKey")),
        hex32(QStringLiteral("consumer_secret"), QStringLiteral("credential.bricklink.consumerSecret")),
        hex32(QStringLiteral("token_value"), QStringLiteral("credential.bricklink.tokenValue")),
        hex32(QStringLiteral("token_secret"), QStringLiteral("credential.bricklink.tokenSecret"))},
       5000},
      1,
      1.5};
  return descriptor;
}

// The window is a whole minute: four requests may go out close together, but no more until the
// window allows it.
const PriceServiceDescriptor& brickEconomy() {
  static const PriceServiceDescriptor descriptor{
      {QStringLiteral("brickeconomy"),
       QStringLiteral("BrickEconomy"),
       Capability{Capability::newPrices(), Capability::usedPrices(), Capability::soldPrices(), Capability::priceRange(),
                  Capability::averagePrice()},
       QStringLiteral("USD"),
       {required(QStringLiteral("api_token"), QStringLiteral("credential.brickeconomy.apiToken"))},
       100},
      4,
      60.0};
  return descriptor;
}

// The key "api_key" is the one RapidAPIAdapter asks its loader for, so the two must change
// together. The currency likewise matches the "EUR" written into its results.
const PriceServiceDescriptor& rapidAPI() {
  static const PriceServiceDescriptor descriptor{
      {QStringLiteral("rapidapi"),
       QStringLiteral("RapidAPI LEGO Prices"),
       Capability{Capability::newPrices(), Capability::usedPrices(), Capability::soldPrices(),
                  Capability::averagePrice(), Capability::salesVolume(), Capability::bulkLookup()},
       QStringLiteral("EUR"),
       {required(QStringLiteral("api_key"), QStringLiteral("credential.rapidapi.apiKey"))},
       100},
      1,
      1.5};
  return descriptor;
}

// The adapter reads both credentials by these keys. With one token, the default 100 units cover 49
// complete fetches: 1 + 49 × 2 = 99.
const PriceServiceDescriptor& eBay() {
  static const PriceServiceDescriptor descriptor{
      {QStringLiteral("ebay"),
       QStringLiteral("eBay"),
       Capability{Capability::newPrices(), Capability::usedPrices(), Capability::listingPrices(),
                  Capability::priceRange(), Capability::averagePrice()},
       QStringLiteral("USD"),
       {required(QStringLiteral("client_id"), QStringLiteral("credential.ebay.clientID")),
        required(QStringLiteral("client_secret"), QStringLiteral("credential.ebay.clientSecret"))},
       100},
      3,
      1.0};
  return descriptor;
}

const PriceServiceDescriptor& brickOwl() {
  static const PriceServiceDescriptor descriptor{
      {QStringLiteral("brickowl"),
       QStringLiteral("BrickOwl"),
       Capability::listingPrices(),
       QStringLiteral("GBP"),
       {required(QStringLiteral("api_key"), QStringLiteral("credential.brickowl.apiKey"))},
       100},
      5,
      1.0};
  return descriptor;
}

// Returns copies, so changing the list leaves the shared descriptors as they are.
QList<PriceServiceDescriptor> all() { return {brickLink(), brickEconomy(), rapidAPI(), eBay(), brickOwl()}; }

}  // namespace pellworth::PriceServiceDescriptors
