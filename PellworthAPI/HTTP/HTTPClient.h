#pragma once

#include "CancellationToken.h"
#include "HTTP/PriceTransportError.h"
#include "HttpTransport.h"
#include "Json/JsonNode.h"
#include "Providers/PriceServiceError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

// Sends one request of a price adapter and decodes the JSON answer, writing the exchange
// to the networking log: one line out, one or two lines back. It never retries, sleeps
// or changes a request beyond adding "Accept: application/json" when the request has
// no Accept header. Calls block; one client serves several threads at once.
class HTTPClient {
 public:
  class HTTPError : public PriceServiceError {
   public:
    enum class Kind { httpError, decodingError, invalidResponse };

    static HTTPError httpError(qint64 statusCode, QByteArray data, std::optional<qint64> retryAfterSeconds = {});
    static HTTPError decodingError(const JsonDecodingError& underlying);
    static HTTPError invalidResponse();

    Kind kind() const { return kind_; }
    qint64 statusCode() const { return statusCode_; }                     // httpError
    const QByteArray& data() const { return data_; }                      // httpError: the whole body
    const QString& underlyingDescription() const { return underlying_; }  // decodingError
    // httpError: how long the service asked to wait (its Retry-After), when it said.
    std::optional<qint64> retryAfterSeconds() const { return retryAfter_; }

   private:
    HTTPError(Kind kind, QString description) : PriceServiceError(std::move(description)), kind_(kind) {}

    Kind kind_;
    qint64 statusCode_ = 0;
    QByteArray data_;
    QString underlying_;
    std::optional<qint64> retryAfter_;
  };

  // Seconds on a monotonic clock, for the durations in the log lines.
  using MonotonicClock = std::function<double()>;

  explicit HTTPClient(std::shared_ptr<HttpTransport> transport = nullptr, MonotonicClock clock = {});

  // A T decoded from a 2xx answer whose snake_case keys are converted to camel case.
  // Throws HTTPError, PriceTransportError (transport failures and cancellation).
  template <typename T>
  T send(const HttpRequest& request, const QString& provider, const CancellationToken& token = {}) {
    std::optional<T> value;
    exchange(request, provider, token, [&](const JsonNode& root) { value.emplace(JsonDecode<T>::decode(root)); });
    return std::move(*value);
  }

 private:
  void exchange(const HttpRequest& request, const QString& provider, const CancellationToken& token,
                const std::function<void(const JsonNode&)>& decode);
  qint64 millisecondsSince(double start) const;

  std::shared_ptr<HttpTransport> transport_;
  MonotonicClock clock_;
};

// The wait a Retry-After value asks for: whole seconds, or an HTTP date counted from `now`;
// nothing when the value is neither.
std::optional<qint64> retryAfterSeconds(const QByteArray& value, const QDateTime& now);

// Seconds since an arbitrary start on the steady clock.
double steadySeconds();

}  // namespace pellworth
