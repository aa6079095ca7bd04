/*
 * Runs one request through the transport and turns the outcome into either a decoded value or an
 * exception. `send` in the header passes `exchange` a callback that fills an optional and
 * dereferences it as soon as `exchange` returns, so a path that yields no value has to throw. The
 * members are set in the constructor and not changed afterwards; what belongs to one exchange
 * lives in locals, which lets threads share a client.
 */
#include "HTTP/HTTPClient.h"

#include "AppLogger.h"
#include "HTTP/SecretRedaction.h"

#include <chrono>

namespace pellworth {

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

HTTPClient::HTTPError HTTPClient::HTTPError::httpError(qint64 statusCode, QByteArray data,
                                                       std::optional<qint64> retryAfterSeconds) {
  HTTPError error(Kind::httpError, "HTTP error " + QString::number(statusCode));
  error.statusCode_ = statusCode;
  error.data_ = std::move(data);
  error.retryAfter_ = retryAfterSeconds;
  return error;
}

// A number is tried before a date: "120" gives 120, while "-5" parses as a number and gives
// nothing without reaching the date branch.
std::optional<qint64> retryAfterSeconds(const QByteArray& value, const QDateTime& now) {
  const QByteArray text = value.trimmed();
  if (text.isEmpty()) return std::nullopt;
  bool isNumber = false;
  const qint64 seconds = text.toLongLong(&isNumber);
  if (isNumber) return seconds >= 0 ? std::optional(seconds) : std::nullopt;
  // "Wed, 21 Oct 2015 07:28:00 GMT": Qt reads the zone only as an offset.
  QString dateText = QString::fromLatin1(text);
  // The four characters of " GMT" become a numeric offset, so "07:28:00 GMT" is parsed as
  // "07:28:00 +0000".
  if (dateText.endsWith(QLatin1String(" GMT"))) dateText = dateText.chopped(4) + QStringLiteral(" +0000");
  const QDateTime date = QDateTime::fromString(dateText, Qt::RFC2822Date);
  if (!date.isValid()) return std::nullopt;
  // A date already past gives 0, meaning no wait is left, which callers can tell apart from an
  // absent or unreadable value.
  return std::max<qint64>(0, now.secsTo(date));
}

HTTPClient::HTTPError HTTPClient::HTTPError::decodingError(const JsonDecodingError& underlying) {
  HTTPError error(Kind::decodingError, "Failed to decode response: " + underlying.localizedDescription());
  error.underlying_ = underlying.localizedDescription();
  return error;
}

HTTPClient::HTTPError HTTPClient::HTTPError::invalidResponse() {
  return HTTPError(Kind::invalidResponse, QStringLiteral("Invalid server response"));
}

// A null transport falls back to the shared one and an empty clock to `steadySeconds`, so neither
// member needs a check later.
HTTPClient::HTTPClient(std::shared_ptr<HttpTransport> transport, MonotonicClock clock)
    : transport_(transport ? std::move(transport) : HttpTransport::shared()),
      clock_(clock ? std::move(clock) : MonotonicClock(steadySeconds)) {}

// The cast drops the fraction: 0.0129 seconds is logged as 12 ms.
qint64 HTTPClient::millisecondsSince(double start) const { return static_cast<qint64>((clock_() - start) * 1000.0); }

void HTTPClient::exchange(const HttpRequest& request, const QString& provider, const CancellationToken& token,
                          const std::function<void(const JsonNode&)>& decode) {
  const double start = clock_();
  const QString method = request.method.isEmpty() ? QStringLiteral("GET") : QString::fromLatin1(request.method);
  // Collected once from the request, then used on both the logged URL and the transport's error
  // text, which ends up in the log and in the exception.
  const QStringList secrets = SecretRedaction::secretsOf(request);
  // A secret value repeated in another parameter is caught by the scrub.
  const QString url = request.url.isEmpty()
                          ? QStringLiteral("<no url>")
                          : SecretRedaction::scrub(SecretRedaction::redactedURL(request.url), secrets);
  qCInfo(AppLogger::networking()).noquote() << QStringLiteral("[%1] → %2 %3").arg(provider, method, url);

  HttpRequest outgoing = request;
  outgoing.method = method.toLatin1();
  // Header names are case-insensitive, so a caller's "accept" counts and no second header is
  // added.
  const bool hasAccept = std::any_of(outgoing.headers.cbegin(), outgoing.headers.cend(), [](const auto& header) {
    return header.first.compare("Accept", Qt::CaseInsensitive) == 0;
  });
  if (!hasAccept) outgoing.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
  const HttpResult result = transport_->send(outgoing, token);

  // A transport that reports no failure but has no positive status is an invalid response; it
  // writes two warnings, a transport failure one.
  if (result.failure != HttpFailure::none || result.response.status <= 0) {
    QString description;
    std::optional<HTTPError> invalid;
    if (result.failure == HttpFailure::none) {
      qCWarning(AppLogger::networking()).noquote()
          << QStringLiteral("[%1] ← invalid response (%2ms)").arg(provider, QString::number(millisecondsSince(start)));
      invalid = HTTPError::invalidResponse();
      description = invalid->localizedDescription();
    } else {
      description = SecretRedaction::scrub(result.errorText, secrets);
    }
    qCWarning(AppLogger::networking()).noquote()
        << QStringLiteral("[%1] ← network error after %2ms: %3")
               .arg(provider, QString::number(millisecondsSince(start)), description);
    if (invalid) throw *invalid;
    throw PriceTransportError(result.failure, description);
  }

  // Taken before decoding, so the times logged below leave out the parse.
  const qint64 milliseconds = millisecondsSince(start);
  const qint64 status = result.response.status;
  const qint64 bytes = result.response.body.size();
  // A redirect status that gets this far is an error too, as only 200 to 299 is decoded.
  if (status < 200 || status > 299) {
    qCWarning(AppLogger::networking()).noquote()
        << QStringLiteral("[%1] ← HTTP %2 (%3ms, %4 bytes)")
               .arg(provider, QString::number(status), QString::number(milliseconds), QString::number(bytes));
    throw HTTPError::httpError(status, result.response.body,
                               retryAfterSeconds(result.response.header("Retry-After"), QDateTime::currentDateTimeUtc()));
  }
  // Covers both the parse and the callback, so malformed JSON and a mismatched shape end as the
  // same error kind.
  try {
    decode(JsonNode::parse(result.response.body, JsonKeyCoding::convertFromSnakeCase));
  } catch (const JsonDecodingError& error) {
    qCWarning(AppLogger::networking()).noquote()
        << QStringLiteral("[%1] ← decode error (%2ms): %3")
               .arg(provider, QString::number(milliseconds), error.localizedDescription());
    throw HTTPError::decodingError(error);
  }
  qCInfo(AppLogger::networking()).noquote()
      << QStringLiteral("[%1] ← %2 (%3ms, %4 bytes)")
             .arg(provider, QString::number(status), QString::number(milliseconds), QString::number(bytes));
}

}  // namespace pellworth
