/*
 * Fetches BrickLink price guides and checks typed credentials, both through OAuth-signed requests.
 * A fetch loads one credential bundle, then asks for each guide in turn, each with its own budget
 * unit, pacing wait and signature. An answer is judged twice, by the HTTP client and by the status
 * code in its own body, before its texts become prices. Service texts have the bundle's values
 * scrubbed out before they are logged or shown.
 */
#include "PriceAdapters/BrickLinkAdapter.h"

#include "PriceRecords/PriceAnswerValues.h"

#include "AppLogger.h"
#include "HTTP/OAuth1Signer.h"
#include "HTTP/SecretRedaction.h"
#include "Providers/PriceFailureTexts.h"
#include "Providers/PricingProviderError.h"

#include <QRegularExpression>

namespace pellworth {

namespace {

const QString kServiceName = QStringLiteral("BrickLink");
// The order is that of the bundle's fields: both places that build a bundle from these keys do so
// by index, so a reordering would mix up keys and secrets without any error.
const QStringList kCredentialKeys = {QStringLiteral("consumer_key"), QStringLiteral("consumer_secret"),
                                     QStringLiteral("token_value"), QStringLiteral("token_secret")};

OAuth1Signer signerFor(const BrickLinkAdapter::BrickLinkCredentialBundle& bundle) {
  return OAuth1Signer{bundle.consumerKey, bundle.consumerSecret, bundle.tokenValue, bundle.tokenSecret};
}

// The service may echo a credential in its explanation; it never reaches a log or a message.
QString withoutSecrets(const QString& text, const BrickLinkAdapter::BrickLinkCredentialBundle& bundle) {
  return SecretRedaction::scrub(text,
                                {bundle.consumerKey, bundle.consumerSecret, bundle.tokenValue, bundle.tokenSecret});
}

std::optional<Decimal> parsePrice(const QString& text) { return PriceAnswerValues::price(text); }

// An internet date and time with a zone ("2024-05-01T12:00:00Z", "...00.000+02:00").
std::optional<QDateTime> parseOrderDate(const QString& text) {
  // Qt reads a text without a zone as local time, so the pattern demands one; otherwise a sale's
  // moment would depend on the user's computer.
  static const QRegularExpression pattern(
      QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
  if (!pattern.match(text).hasMatch()) return std::nullopt;
  const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
  // The pattern checks only the shape: "2024-02-30T12:00:00Z" matches but is no real date.
  return date.isValid() ? std::optional(date) : std::nullopt;
}

QList<PriceSale> salesOf(const QList<BrickLinkPriceDetailEntry>& entries) {
  QList<PriceSale> sales;
  for (const BrickLinkPriceDetailEntry& entry : entries) {
    const std::optional<Decimal> unitPrice = parsePrice(entry.unitPrice);
    // An entry without a readable price or with a negative quantity is dropped, while an
    // unreadable date only leaves the date empty.
    if (!unitPrice || entry.quantity < 0) continue;
    sales.append(PriceSale{entry.dateOrdered ? parseOrderDate(*entry.dateOrdered) : std::nullopt, entry.quantity,
                           *unitPrice, entry.sellerCountryCode, entry.buyerCountryCode, entry.shippingAvailable});
  }
  return sales;
}

void logMetaError(const BrickLinkMeta& meta, const BrickLinkAdapter::BrickLinkCredentialBundle& bundle) {
  qCWarning(AppLogger::networking()).noquote()
      << QStringLiteral("[bricklink] meta error %1: %2 — %3")
             .arg(QString::number(meta.code), withoutSecrets(meta.message, bundle),
                  withoutSecrets(meta.description, bundle));
}

}  // namespace

BrickLinkAdapter::BrickLinkAdapter(CredentialLoader loadCredential, BundleLoader loadBundle,
                                   std::shared_ptr<DailyCallBudget> budget, CurrencyCodeProvider currencyCodeProvider,
                                   PriceServiceContext context)
    : PriceServiceAdapter(PriceServiceDescriptors::brickLink(), std::move(loadCredential), std::move(budget),
                          std::move(context)),
      loadBundle_(std::move(loadBundle)),
      currencyCodeProvider_(std::move(currencyCodeProvider)) {}

// A bundle from the loader wins whole and is never mixed with single values. The single lookups
// run only when there is no loader or it returns nothing; an exception from the loader passes
// through instead of starting them.
BrickLinkAdapter::BrickLinkCredentialBundle BrickLinkAdapter::loadCredentialBundle() const {
  if (loadBundle_) {
    if (std::optional<BrickLinkCredentialBundle> bundle = loadBundle_()) return *bundle;
  }
  QStringList values;
  for (const QString& key : kCredentialKeys) values.append(requireCredential(key, kServiceName));
  return BrickLinkCredentialBundle{values[0], values[1], values[2], values[3]};
}

QList<PriceResult> BrickLinkAdapter::fetchPrices(const QString& setNumber, const CancellationToken& token) {
  // A full fetch is four guides, in the order new sold, new stock, used sold, used stock, and so
  // uses up to four calls of the daily budget.
  return fetchPriceGuide(setNumber, {PricingCondition::new_, PricingCondition::used},
                         {PricingGuideType::sold, PricingGuideType::stock}, token);
}

QList<PriceResult> BrickLinkAdapter::fetchPriceGuide(const QString& setNumber,
                                                     const QList<PricingCondition>& conditions,
                                                     const QList<PricingGuideType>& guideTypes,
                                                     const CancellationToken& token) {
  // Loaded once and outside the try, so all guides are signed with the same bundle and a
  // credential failure ends the call before any request.
  const BrickLinkCredentialBundle bundle = loadCredentialBundle();
  QList<PriceResult> results;
  // A guide that fails is skipped while others arrive; when none arrives, the failure is the
  // answer: an outage must never read as a set without a market.
  std::exception_ptr firstFailure;
  for (const PricingCondition condition : conditions) {
    for (const PricingGuideType guideType : guideTypes) {
      try {
        if (std::optional<PriceResult> result = fetchOneGuide(setNumber, condition, guideType, bundle, token)) {
          results.append(std::move(*result));
        }
      } catch (const PricingProviderError& error) {
        // A refusal with 401 or 403 concerns the credentials, which the remaining guides share, so
        // asking on would only spend budget. This throw also drops the guides already fetched.
        if (error.kind() != PricingProviderError::Kind::metaError || error.code() == 401 || error.code() == 403) throw;
        if (!firstFailure) firstFailure = std::current_exception();
      } catch (const PriceTransportError& error) {
        // Cancelling is the caller's wish, not a failed guide, so it must not be skipped like one.
        if (error.failure() == HttpFailure::cancelled) throw;
        if (!firstFailure) firstFailure = std::current_exception();
      } catch (const HTTPClient::HTTPError&) {
        if (!firstFailure) firstFailure = std::current_exception();
      }
    }
  }
  // One guide that arrives hides the failure of the other three. If one guide fails and the other
  // three are unknown to the service, the list is empty and the failure is thrown. Only when no
  // guide failed does an empty list mean that there are no prices.
  if (results.isEmpty() && firstFailure) std::rethrow_exception(firstFailure);
  return results;
}

std::optional<PriceResult> BrickLinkAdapter::fetchOneGuide(const QString& setNumber, PricingCondition condition,
                                                           PricingGuideType guideType,
                                                           const BrickLinkCredentialBundle& bundle,
                                                           const CancellationToken& token) {
  // The unit is taken before the wait and the request, and nothing here gives it back when either
  // fails.
  takeBudgetUnit(kServiceName, token);
  waitForRateLimit(token);
  // The service's item numbers carry a variant: "75192" is asked for as "75192-1", while "75192-2"
  // stays as it is. The result keeps the number as the caller wrote it.
  const QString itemNumber = setNumber.contains('-') ? setNumber : setNumber + QStringLiteral("-1");
  HttpRequest request = makeRequest(serviceURL(
      ServiceEndpoints::brickLink(), "/items/SET/" + encodedPathSegment(itemNumber) + "/price",
      {{QStringLiteral("new_or_used"), condition == PricingCondition::new_ ? QStringLiteral("N") : QStringLiteral("U")},
       {QStringLiteral("guide_type"),
        guideType == PricingGuideType::sold ? QStringLiteral("sold") : QStringLiteral("stock")},
       {QStringLiteral("currency_code"), currencyCodeProvider_ ? currencyCodeProvider_() : QString()}}));
  // The signature covers the method, the address and the query, so the request must be complete
  // here; a parameter changed afterwards would make the service reject it.
  signerFor(bundle).sign(request);

  const auto response = httpClient_.send<BrickLinkResponse<BrickLinkPriceGuide>>(request, info().id, token);
  // A request that succeeded over HTTP can still carry a refusal in its body, so this comes before
  // any use of the data.
  if (!response.meta.isSuccess()) {
    logMetaError(response.meta, bundle);
    // The service's word that it knows no such item: a set without prices, not a failure.
    if (response.meta.code == 404) return std::nullopt;
    throw PricingProviderError::metaError(response.meta.code, withoutSecrets(response.meta.description, bundle));
  }
  // Success without data is treated like an unknown item: no result and no failure.
  if (!response.data) return std::nullopt;
  return makeResult(setNumber, condition, guideType, *response.data);
}

PriceResult BrickLinkAdapter::makeResult(const QString& setNumber, PricingCondition condition,
                                         PricingGuideType guideType, const BrickLinkPriceGuide& guide) const {
  // A guide of no sales and no listings comes with every price "0.0000": it has no price.
  const bool empty = guide.unitQuantity == 0 && guide.totalQuantity == 0 &&
                     (!guide.priceDetail || guide.priceDetail->isEmpty());
  // Blanks only the prices. An empty guide still becomes a result with its counts and currency, so
  // "0.0000" is never taken for a real price of zero.
  const auto priced = [empty](const QString& text) { return empty ? std::nullopt : parsePrice(text); };
  // Filled by position in the order of PriceResult. Forecasts, growth and retail values stay
  // empty, and a guide without price detail gets no sales list at all, which differs from an empty
  // list.
  return PriceResult{
      setNumber,
      condition,
      guideType,
      priced(guide.avgPrice),
      priced(guide.qtyAvgPrice),
      priced(guide.minPrice),
      priced(guide.maxPrice),
      PriceAnswerValues::count(guide.unitQuantity),
      PriceAnswerValues::count(guide.totalQuantity),
      guide.currencyCode,
      info().id,
      now(),
      {},
      {},
      std::nullopt,
      std::nullopt,
      std::nullopt,
      guide.priceDetail ? std::optional(salesOf(*guide.priceDetail)) : std::nullopt,
  };
}

std::optional<QString> BrickLinkAdapter::credentialStatus() {
  return statusOf([this] { loadCredentialBundle(); },
                  QStringLiteral("BrickLink credentials not configured. Please add your OAuth keys in Settings."));
}

// Tries the typed values with one real request and returns nothing when the service accepts them,
// else a message for the user. The values are only used here, not stored.
std::optional<QString> BrickLinkAdapter::verifyCredentials(const QHash<QString, QString>& values,
                                                           const CancellationToken& token) {
  for (const QString& key : kCredentialKeys) {
    // Checked before the budget, so an incomplete form costs no call.
    if (values.value(key).isEmpty()) return QStringLiteral("All four BrickLink fields are required.");
  }
  const BrickLinkCredentialBundle typed{values.value(kCredentialKeys[0]), values.value(kCredentialKeys[1]),
                                        values.value(kCredentialKeys[2]), values.value(kCredentialKeys[3])};
  // A verification counts against the same daily budget and pacing as the price requests; a spent
  // budget is reported as text.
  if (!budget().tryConsume()) return QStringLiteral("Daily API limit reached for BrickLink. Try again tomorrow.");
  rateLimiter_.acquire(token);

  HttpRequest request;
  try {
    request = makeRequest(serviceURL(ServiceEndpoints::brickLink(), QStringLiteral("/orders"),
                                     {{QStringLiteral("direction"), QStringLiteral("in")}}));
  } catch (const PricingProviderError&) {
    return QStringLiteral("Verification failed: invalid URL.");
  }
  // Signed with the typed values, so the answer says nothing about credentials already stored.
  signerFor(typed).sign(request);

  try {
    const auto response = httpClient_.send<BrickLinkResponse<BrickLinkAnyData>>(request, info().id, token);
    const BrickLinkMeta& meta = response.meta;
    if (meta.isSuccess()) return std::nullopt;
    const QString description = withoutSecrets(meta.description, typed);
    // The marker is sought in the text as received, since scrubbing may alter it; the message
    // shows only the scrubbed text.
    if (meta.description.contains(QLatin1String("TOKEN_IP_MISMATCHED"))) {
      return "BrickLink IP mismatch: " + description +
             ". Add this IP to your consumer-key registration on BrickLink's developer site.";
    }
    return PriceFailureTexts::brickLinkRefusal(meta.code, withoutSecrets(meta.message, typed), description);
  } catch (const HTTPClient::HTTPError& error) {
    // Only an HTTP status error can be explained by the status texts below; other kinds get the
    // general description.
    if (error.kind() != HTTPClient::HTTPError::Kind::httpError) {
      return PriceFailureTexts::describe(error, kServiceName);
    }
    if (error.statusCode() == 403) {
      return QStringLiteral(
          "Access forbidden: check that the IP address registered with this consumer key matches your current IP "
          "(HTTP 403).");
    }
    if (error.statusCode() == 401) {
      return QStringLiteral("Invalid credentials: BrickLink rejected the OAuth signature (HTTP 401).");
    }
    return PriceFailureTexts::describe(error, kServiceName);
  } catch (const PriceServiceError& error) {
    return "Verification failed: " + error.localizedDescription();
  }
}

}  // namespace pellworth
