#pragma once

#include "HttpTransport.h"
#include "PublicIP/PublicIPProvider.h"

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

namespace pellworth {

class UserDefaults;

// Asks a public-IP echo service for the machine's address as plain text, keeps a good
// answer for `cacheDuration` seconds and in the user defaults (kPublicIPLastKnownGood), and
// falls back on the last good address whenever the service fails. The echo endpoint is a setting
// (kPublicIPEndpoint), so tests and users can point it elsewhere.
class IpifyProvider : public PublicIPProvider {
 public:
  static inline const QString kDefaultEndpoint = QStringLiteral("https://api.ipify.org?format=text");

  using Clock = std::function<QDateTime()>;

  IpifyProvider(UserDefaults& defaults, double cacheDuration, std::shared_ptr<HttpTransport> transport = nullptr,
                Clock clock = {});

  std::optional<QString> currentIP() override;
  // Makes the cached address stale, keeping it to fall back on.
  void invalidate();

  const QUrl& endpoint() const { return endpoint_; }

 private:
  std::optional<QString> fetch();

  const QUrl endpoint_;
  const double cacheDuration_;
  UserDefaults& defaults_;
  const std::shared_ptr<HttpTransport> transport_;
  const Clock clock_;
  std::mutex mutex_;
  std::optional<QString> cachedIP_;
  std::optional<QDateTime> cachedAt_;
};

}  // namespace pellworth
