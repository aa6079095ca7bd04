#pragma once

#include "HttpTransport.h"
#include "Pacing/RateLimiter.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace pellworth {

class UserDefaults;

// What an adapter takes from its surroundings: the transport, the settings store (for
// service addresses and its own budget), the wall clock and the pacing clock. Each
// member left empty means the process's standard one.
struct PriceServiceContext {
  std::shared_ptr<HttpTransport> transport;
  UserDefaults* defaults = nullptr;
  std::function<QDateTime()> now;
  RateLimiter::Clock pacing = RateLimiter::Clock::system();

  std::shared_ptr<HttpTransport> resolvedTransport() const;
  UserDefaults& resolvedDefaults() const;
  QDateTime currentDate() const;
};

// The service addresses, each a setting with the public endpoint as its default.
namespace ServiceEndpoints {

struct Endpoint {
  QString settingKey;
  QString defaultBaseURL;
};

const Endpoint& brickLink();  // the store API, ending in /api/store/v1
const Endpoint& brickEconomy();
const Endpoint& rapidAPI();  // the market-price table, requested at its root
const Endpoint& brickOwl();
const Endpoint& eBay();  // identity and Browse APIs

// The configured base without trailing "/", or the default when the setting is empty.
QString baseURL(const UserDefaults& defaults, const Endpoint& endpoint);

}  // namespace ServiceEndpoints
}  // namespace pellworth
