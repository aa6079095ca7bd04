/*
 * Fills the gaps in an adapter's context with process-wide defaults and works out the base address
 * of a service. The resolvers decide at call time, so a member set later takes effect on the next
 * call. An address comes from the endpoint's setting when that holds text, and from its built-in
 * default otherwise.
 */
#include "Providers/PriceServiceContext.h"

#include "PellworthAPISettingsKeys.h"
#include "UserDefaults.h"

namespace pellworth {

std::shared_ptr<HttpTransport> PriceServiceContext::resolvedTransport() const {
  return transport ? transport : HttpTransport::shared();
}

// A store passed in is borrowed and has to outlive the use of the reference returned here.
UserDefaults& PriceServiceContext::resolvedDefaults() const { return defaults ? *defaults : UserDefaults::standard(); }

QDateTime PriceServiceContext::currentDate() const { return now ? now() : QDateTime::currentDateTimeUtc(); }

namespace ServiceEndpoints {

const Endpoint& brickLink() {
  // Built once on first use and kept until the program ends, so callers may hold on to the
  // reference.
  static const Endpoint endpoint{PellworthAPISettingsKeys::kBrickLinkBaseURL,
                                 QStringLiteral("https://api.bricklink.com/api/store/v1")};
  return endpoint;
}

const Endpoint& brickEconomy() {
  static const Endpoint endpoint{PellworthAPISettingsKeys::kBrickEconomyBaseURL,
                                 QStringLiteral("https://www.brickeconomy.com")};
  return endpoint;
}

const Endpoint& rapidAPI() {
  static const Endpoint endpoint{PellworthAPISettingsKeys::kRapidAPIBaseURL,
                                 QStringLiteral("https://lego-market-prices.p.rapidapi.com")};
  return endpoint;
}

const Endpoint& brickOwl() {
  static const Endpoint endpoint{PellworthAPISettingsKeys::kBrickOwlBaseURL,
                                 QStringLiteral("https://api.brickowl.com")};
  return endpoint;
}

const Endpoint& eBay() {
  static const Endpoint endpoint{PellworthAPISettingsKeys::kEBayBaseURL, QStringLiteral("https://api.ebay.com")};
  return endpoint;
}

QString baseURL(const UserDefaults& defaults, const Endpoint& endpoint) {
  // Trimming comes before the empty test, so a setting of blanks selects the default. " host/api//
  // " becomes "host/api", ready for a path that starts with a slash.
  QString base = defaults.value(endpoint.settingKey).toString().trimmed();
  if (base.isEmpty()) base = endpoint.defaultBaseURL;
  while (base.endsWith('/')) base.chop(1);
  return base;
}

}  // namespace ServiceEndpoints
}  // namespace pellworth
