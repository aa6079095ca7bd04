#pragma once

#include "Concurrency/ServiceThreads.h"
#include "LoopbackServer.h"
#include "Model/PersistenceController.h"
#include "PriceAdapters/PriceServiceDescriptors.h"
#include "Providers/PriceServiceContext.h"
#include "Services/CredentialStore.h"
#include "Services/KeychainService.h"
#include "Services/PricingProviderRegistry.h"
#include "Services/ServiceTestSupport.h"
#include "TimeBounds.h"
#include "UserDefaults.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace pellworth::test {

// BrickLink's orders resource on a loopback server: it answers every verification with `answer`
// and records the OAuth token of each request, so a test sees which access token was verified.
class BrickLinkVerifyServer {
 public:
  static inline const std::string kAccepted =
      R"({"meta": {"description": "OK", "message": "OK", "code": 200}, "data": []})";
  static inline const std::string kRejected =
      R"({"meta": {"description": "Invalid consumer key", "message": "BAD_OAUTH_REQUEST", "code": 401}, "data": {}})";

  BrickLinkVerifyServer() : defaults(folder.filePath(QStringLiteral("defaults.json"))) {
    defaults.set(QStringLiteral("pricing.bricklink.baseURL"), server.baseUrl() + QStringLiteral("/api/store/v1"));
    server.server().Get("/api/store/v1/orders", [this](const httplib::Request& request, httplib::Response& response) {
      const QString authorization = QString::fromStdString(request.get_header_value("Authorization"));
      const QRegularExpressionMatch token =
          QRegularExpression(QStringLiteral("oauth_token=\"([^\"]*)\"")).match(authorization);
      {
        std::lock_guard lock(mutex_);
        tokens_.append(token.captured(1));
      }
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return !holding_; });
      response.set_content(answer_, "application/json");
    });
  }
  ~BrickLinkVerifyServer() { release(); }

  // A slow service: answers wait until release().
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      holding_ = false;
    }
    released_.notify_all();
  }

  PriceServiceContext context() {
    PriceServiceContext context;
    context.defaults = &defaults;
    context.pacing = RateLimiter::Clock{
        [this] { return pacingSeconds.load(); },
        [this](qint64 ms, const CancellationToken&) { pacingSeconds = pacingSeconds + ms / 1000.0; }};
    return context;
  }
  // The five real adapters; only BrickLink's verification reaches this server.
  std::unique_ptr<PricingProviderRegistry> registry() {
    return std::make_unique<PricingProviderRegistry>(PricingProviderRegistry::CredentialSource{}, context());
  }
  void setAnswer(std::string text) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(text);
  }
  // The oauth_token of each verification, in order.
  QStringList verifiedTokens() const {
    std::lock_guard lock(mutex_);
    return tokens_;
  }

  QTemporaryDir folder;
  UserDefaults defaults;
  std::atomic<double> pacingSeconds = 1000.0;

 private:
  // A std::mutex rather than a QMutex: ThreadSanitizer sees only the former's locking whole, and
  // the handler runs on the server's threads.
  mutable std::mutex mutex_;
  std::string answer_ = kAccepted;
  QStringList tokens_;
  bool holding_ = false;
  std::condition_variable released_;

 public:
  // Last, so that its threads end before the state its handler uses is destroyed.
  LoopbackServer server;
};

inline QList<PricingProviderInfo> builtInProviderInfos() {
  QList<PricingProviderInfo> infos;
  for (const auto& descriptor : PriceServiceDescriptors::all()) infos.append(descriptor.info);
  return infos;
}

inline PricingProviderInfo providerInfo(const QString& id) {
  for (const PricingProviderInfo& info : builtInProviderInfos()) {
    if (info.id == id) return info;
  }
  return {};
}

// A credential store over an in-memory collection store and a keyring service of its own, at a
// public address the test sets, with the real adapters talking to a loopback BrickLink.
struct CredentialEnvironment {
  PersistenceController persistence{true};
  const QString keyringService = uniqueKeyringService();
  KeychainService keychain{keyringService};
  std::optional<QString> publicAddress = QStringLiteral("192.0.2.99");
  CredentialStore store{persistence, keychain, [] { return builtInProviderInfos(); }, [this] { return publicAddress; }};
  BrickLinkVerifyServer brickLink;
  std::unique_ptr<PricingProviderRegistry> registry = brickLink.registry();

  // Keyring work still running on the pool uses this environment's keychain.
  ~CredentialEnvironment() { waitForPool(servicePool(), 10000); }

  std::optional<QString> stored(const QString& account) { return KeychainService(keyringService).load(account); }
  int storedCount(const QString& entity) { return persistence.newBackgroundContext()->count(FetchRequest(entity)); }
};

// Spins the event loop until `model` is no longer working (or a few seconds pass).
template <typename Model>
bool waitUntilIdle(const Model& model) {
  return test::waitFor([&] { return !model.isWorking(); }, 15000);
}

}  // namespace pellworth::test
