/*
 * Holds the process-wide public-IP provider behind a mutex and forwards lookups to it.
 */
#include "PublicIP/PublicIP.h"

#include "PublicIP/IpifyProvider.h"
#include "UserDefaults.h"

#include <mutex>

namespace pellworth::PublicIP {

namespace {

struct ProviderHolder {
  std::mutex mutex;
  std::shared_ptr<PublicIPProvider> provider = std::make_shared<IpifyProvider>(UserDefaults::standard(), 300.0);
};

ProviderHolder& holder() {
  // Built on first use, so the default provider reads its settings then and not at program start.
  static ProviderHolder shared;
  return shared;
}

}  // namespace

std::optional<QString> current() {
  std::shared_ptr<PublicIPProvider> provider;
  {
    std::lock_guard lock(holder().mutex);
    // The copied pointer keeps this provider alive if setProvider replaces it during the call.
    provider = holder().provider;
  }
  return provider->currentIP();
}

void setProvider(std::shared_ptr<PublicIPProvider> provider) {
  std::lock_guard lock(holder().mutex);
  holder().provider = std::move(provider);
}

}  // namespace pellworth::PublicIP
