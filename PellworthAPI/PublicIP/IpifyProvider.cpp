/*
 * Looks up the public IPv4 address over HTTP and remembers the last good one. currentIP() answers
 * from memory while the cached address is fresh and otherwise calls fetch(), which stores a valid
 * answer in memory and in the defaults. An address without a time counts as stale but still serves
 * as the fallback. The mutex guards the address and its time together.
 */
#include "PublicIP/IpifyProvider.h"

#include "AppLogger.h"
#include "HTTP/SecretRedaction.h"
#include "PellworthAPISettingsKeys.h"
#include "PublicIP/IPv4CIDR.h"
#include "UserDefaults.h"

#include <QStringDecoder>

#include <mutex>

namespace pellworth {

namespace {

QUrl configuredEndpoint(const UserDefaults& defaults) {
  const QString configured = defaults.value(PellworthAPISettingsKeys::kPublicIPEndpoint).toString().trimmed();
  return QUrl(configured.isEmpty() ? IpifyProvider::kDefaultEndpoint : configured);
}

// QStringDecoder replaces malformed bytes instead of stopping, so the error flag has to be checked
// after decoding.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

IpifyProvider::IpifyProvider(UserDefaults& defaults, double cacheDuration, std::shared_ptr<HttpTransport> transport,
                             Clock clock)
    : endpoint_(configuredEndpoint(defaults)),
      cacheDuration_(cacheDuration),
      defaults_(defaults),
      transport_(transport ? std::move(transport) : HttpTransport::shared()),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })) {
  // A stored address is a fallback, never fresh: the first call of a run asks the service.
  if (const auto stored = defaults_.get<QString>(PellworthAPISettingsKeys::kPublicIPLastKnownGood)) cachedIP_ = *stored;
}

void IpifyProvider::invalidate() {
  std::lock_guard lock(mutex_);
  // Clearing only the time forces the next currentIP() to ask the service.
  cachedAt_.reset();
}

std::optional<QString> IpifyProvider::currentIP() {
  {
    std::lock_guard lock(mutex_);
    // The duration is in seconds: 300.0 allows an age below 300000 ms, and at exactly that age the
    // address is stale.
    if (cachedIP_ && cachedAt_ && cachedAt_->msecsTo(clock_()) < static_cast<qint64>(cacheDuration_ * 1000.0)) {
      return cachedIP_;
    }
  }
  return fetch();
}

// Sends without holding the lock, so callers that find the cache stale at the same time each send
// their own request.
std::optional<QString> IpifyProvider::fetch() {
  // Reads the fallback at the moment of failure, so it includes an address another thread stored
  // meanwhile. It is empty when no address was ever obtained.
  const auto cached = [this] {
    std::lock_guard lock(mutex_);
    return cachedIP_;
  };
  qCInfo(AppLogger::networking()).noquote() << "[ipify] → GET " + SecretRedaction::redactedURL(endpoint_);
  HttpRequest request;
  request.url = endpoint_;
  request.timeoutMs = 10000;
  const HttpResult result = transport_->send(request);
  if (result.failure != HttpFailure::none) {
    const QString description = SecretRedaction::scrub(result.errorText, SecretRedaction::secretsOf(request));
    qCWarning(AppLogger::networking()).noquote() << "[ipify] ← error " + description + ", returning cached";
    return cached();
  }
  if (result.response.status < 200 || result.response.status > 299) {
    qCWarning(AppLogger::networking()).noquote() << "[ipify] ← non-2xx response, returning cached";
    return cached();
  }
  const std::optional<QString> body = strictUtf8(result.response.body);
  const QString address = body ? body->trimmed() : QString();
  // A 2xx answer may still be an error page, so only a plain dotted address may replace the cached
  // one.
  if (!body || !IPv4CIDR::parseIPv4(address)) {
    qCWarning(AppLogger::networking()).noquote() << "[ipify] ← unparseable response, returning cached";
    return cached();
  }
  qCInfo(AppLogger::networking()).noquote() << "[ipify] ← " + address;
  {
    std::lock_guard lock(mutex_);
    cachedIP_ = address;
    cachedAt_ = clock_();
  }
  // Written for the next run, whose constructor loads it as the fallback.
  defaults_.set(PellworthAPISettingsKeys::kPublicIPLastKnownGood, address);
  return address;
}

}  // namespace pellworth
