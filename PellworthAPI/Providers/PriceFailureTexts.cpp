/*
 * Translates a caught exception into a localized text for the user and tells whether it was a
 * credential refusal. The entry point tests the exception's dynamic type and passes it to the
 * branch for provider, transport or HTTP errors; one that matches none of them contributes its own
 * what() text. BrickLink refusals are worded by the reason token found in the answer. The number
 * and order of arguments have to match the placeholders in the text key.
 */
#include "Providers/PriceFailureTexts.h"

#include "HTTP/HTTPClient.h"
#include "PackageStrings.h"
#include "Providers/PricingProviderError.h"

namespace pellworth::PriceFailureTexts {

namespace {

using PackageStrings::localizedFormat;

// 401 and 403 come first, then 429, then 500 and above; what is left, such as 404, is reported as
// turned down with its number.
QString fromStatus(const HTTPClient::HTTPError& error, const QString& service) {
  const qint64 status = error.statusCode();
  if (status == 401 || status == 403) return localizedFormat(QStringLiteral("priceFailure.refused %@"), {service});
  if (status == 429) {
    // A 429 without a stated wait goes on to the text that names no time.
    if (const std::optional<qint64> wait = error.retryAfterSeconds()) {
      return localizedFormat(QStringLiteral("priceFailure.rateLimitedFor %@ %@"), {service, waitText(*wait)});
    }
    return localizedFormat(QStringLiteral("priceFailure.rateLimited %@"), {service});
  }
  if (status >= 500) return localizedFormat(QStringLiteral("priceFailure.serverError %@ %lld"), {service, status});
  return localizedFormat(QStringLiteral("priceFailure.turnedDown %@ %lld"), {service, status});
}

QString fromTransport(const PriceTransportError& error, const QString& service) {
  switch (error.failure()) {
    case HttpFailure::timedOut: return localizedFormat(QStringLiteral("priceFailure.timedOut %@"), {service});
    case HttpFailure::cancelled: return localizedFormat(QStringLiteral("priceFailure.cancelled"), {});
    case HttpFailure::tooLarge: return localizedFormat(QStringLiteral("priceFailure.unreadable %@"), {service});
    default:
      return localizedFormat(QStringLiteral("priceFailure.unreachable %@ %@"), {service, error.localizedDescription()});
  }
}

QString fromProvider(const PricingProviderError& error, const QString& service) {
  using Kind = PricingProviderError::Kind;
  switch (error.kind()) {
    case Kind::missingCredentials:
      return localizedFormat(QStringLiteral("priceFailure.missingCredentials %@"), {service});
    case Kind::dailyLimitReached:
      return localizedFormat(QStringLiteral("priceFailure.dailyLimit %@"), {service});
    case Kind::invalidURL: return localizedFormat(QStringLiteral("priceFailure.invalidURL %@"), {service});
    case Kind::metaError:
      if (error.code() == 401 || error.code() == 403) {
        // The provider's message is passed as the description, the argument searched for reason
        // tokens; the empty message keeps a stray ": " out of the text.
        return brickLinkRefusal(error.code(), QString(), error.message());
      }
      if (error.code() >= 500) {
        return localizedFormat(QStringLiteral("priceFailure.serverError %@ %lld"), {service, error.code()});
      }
      return localizedFormat(QStringLiteral("priceFailure.answered %@ %@"), {service, error.message()});
  }
  // Reached by kinds the switch does not name, whose own description is used as it is.
  return error.localizedDescription();
}

}  // namespace

// Hand over the caught reference itself: a copy made as std::exception would lose the dynamic type
// the casts depend on.
QString describe(const std::exception& error, const QString& serviceName) {
  if (const auto* provider = dynamic_cast<const PricingProviderError*>(&error)) return fromProvider(*provider, serviceName);
  if (const auto* transport = dynamic_cast<const PriceTransportError*>(&error)) {
    return fromTransport(*transport, serviceName);
  }
  if (const auto* http = dynamic_cast<const HTTPClient::HTTPError*>(&error)) {
    if (http->kind() == HTTPClient::HTTPError::Kind::httpError) return fromStatus(*http, serviceName);
    return localizedFormat(QStringLiteral("priceFailure.unreadable %@"), {serviceName});
  }
  return localizedFormat(QStringLiteral("priceFailure.other %@ %@"), {serviceName, QString::fromUtf8(error.what())});
}

bool isRefusal(const std::exception& error) {
  const auto refused = [](qint64 code) { return code == 401 || code == 403; };
  // The kind is checked as well as the code, so a provider error of another kind is no refusal
  // whatever its code.
  if (const auto* provider = dynamic_cast<const PricingProviderError*>(&error))
    return provider->kind() == PricingProviderError::Kind::metaError && refused(provider->code());
  const auto* http = dynamic_cast<const HTTPClient::HTTPError*>(&error);
  return http && http->kind() == HTTPClient::HTTPError::Kind::httpError && refused(http->statusCode());
}

QString brickLinkRefusal(qint64 code, const QString& message, const QString& description) {
  const struct {
    const char* reason;
    const char* key;
  } reasons[] = {
      {"SIGNATURE_INVALID", "priceFailure.bricklink.signatureInvalid"},
      {"TOKEN_EXPIRED", "priceFailure.bricklink.tokenExpired"},
      {"CONSUMER_KEY_UNKNOWN", "priceFailure.bricklink.consumerKeyUnknown"},
      {"TOKEN_VALUE_UNKNOWN", "priceFailure.bricklink.tokenValueUnknown"},
  };
  // The first token found in the description wins; the message is not searched.
  for (const auto& reason : reasons) {
    if (description.contains(QLatin1String(reason.reason)))
      return PackageStrings::localized(QString::fromLatin1(reason.key));
  }
  if (description.contains(QLatin1String("TOKEN_IP_MISMATCHED"))) {
    return localizedFormat(QStringLiteral("priceFailure.bricklink.ipMismatch %@"), {description});
  }
  // Message "A" and description "B" read "A: B"; without a message the description stands alone.
  const QString said = message.isEmpty() ? description : message + QStringLiteral(": ") + description;
  return localizedFormat(QStringLiteral("priceFailure.bricklink.refused %lld %@"), {code, said});
}

// Minutes and hours round up so that the wait is not understated: 89 stays seconds, 90 becomes (90
// + 59) / 60 = 2 minutes, and 7260 is 121 minutes, shown as (121 + 59) / 60 = 3 hours. Zero and
// negative waits read as 1 second.
QString waitText(qint64 seconds) {
  if (seconds < 90) return localizedFormat(QStringLiteral("priceFailure.wait.seconds %lld"), {std::max<qint64>(seconds, 1)});
  const qint64 minutes = (seconds + 59) / 60;
  if (minutes < 120) return localizedFormat(QStringLiteral("priceFailure.wait.minutes %lld"), {minutes});
  return localizedFormat(QStringLiteral("priceFailure.wait.hours %lld"), {(minutes + 59) / 60});
}

}  // namespace pellworth::PriceFailureTexts
