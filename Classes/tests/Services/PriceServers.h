/*
 * Stands in for both price services in tests that use real adapters. The constructor points the
 * adapters' base URLs at the loopback server, context() and registry() supply clocks and
 * credentials, and each route records its request before it picks an answer. The switches for
 * failing, malformed, refused or empty answers can be changed between requests. Handlers run on
 * the server's threads, so what they share with the test is atomic or guarded by mutex_. The
 * object must outlive the contexts and registries it hands out, since their callbacks point back
 * to it.
 */
#pragma once

#include "LoopbackServer.h"
#include "Providers/PriceServiceContext.h"
#include "Services/PricingProviderRegistry.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace pellworth::test {

// BrickLink and BrickEconomy on one loopback server, with the settings, clocks and credentials
// a registry of real adapters needs to talk to them. Requests are recorded as
// "bricklink <set> <N|U>/<sold|stock> <currency>" and "brickeconomy <set>".
class PriceServers {
 public:
  PriceServers() : defaults(folder.filePath(QStringLiteral("defaults.json"))) {
    // The base URL and the route below have to agree: this one already holds /api/store/v1, while
    // the BrickEconomy base is the bare server address and its route holds the whole path.
    defaults.set(QStringLiteral("pricing.bricklink.baseURL"), server.baseUrl() + QStringLiteral("/api/store/v1"));
    defaults.set(QStringLiteral("pricing.brickeconomy.baseURL"), server.baseUrl());
    server.server().Get(R"(/api/store/v1/items/SET/([^/]+)/price)", [this](const httplib::Request& request,
                                                                           httplib::Response& response) {
      const QString set = QString::fromStdString(request.matches[1]);
      // Recorded before any trouble is answered, so failed and repeated requests show up in
      // requests() too. A request for sold new items of set 10179-1 in EUR reads "bricklink
      // 10179-1 N/sold EUR".
      record(QStringLiteral("bricklink %1 %2/%3 %4")
                 .arg(set, QString::fromStdString(request.get_param_value("new_or_used")),
                      QString::fromStdString(request.get_param_value("guide_type")),
                      QString::fromStdString(request.get_param_value("currency_code"))));
      if (answerTrouble(response)) return;
      response.set_content(emptyGuides ? emptyBrickLinkGuide(set) : brickLinkGuide(set, request.get_param_value("new_or_used")),
                           "application/json");
    });
    server.server().Get(R"(/api/v1/set/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
      const QString set = QString::fromStdString(request.matches[1]);
      record(QStringLiteral("brickeconomy %1").arg(set));
      if (answerTrouble(response)) return;
      response.set_content(emptyGuides ? std::string(R"({"data": {"set_number": "x"}})") : brickEconomySet(set),
                           "application/json");
    });
  }

  PriceServiceContext context() {
    PriceServiceContext context;
    context.defaults = &defaults;
    // Read at each call, so a test can move now after the context has been made.
    context.now = [this] { return now; };
    // Pacing waits cost no time: the pacing clock jumps over them.
    context.pacing = RateLimiter::Clock{
        [this] { return pacingSeconds.load(); },
        [this](qint64 ms, const CancellationToken&) { pacingSeconds = pacingSeconds + ms / 1000.0; }};
    return context;
  }

  // Credentials as the registry's loaders would read them; an empty map is "none stored".
  QHash<QString, QString> brickLinkFields;  // consumer_key, consumer_secret, token_value, token_secret
  QString brickEconomyToken;

  std::unique_ptr<PricingProviderRegistry> registry() {
    PricingProviderRegistry::CredentialSource source{
        [this](const QString& provider, const QString& key) -> std::optional<QString> {
          // A field counts as stored when its key is present, even with an empty value. The
          // BrickEconomy token below is different: empty means none stored.
          if (provider == QStringLiteral("bricklink") && brickLinkFields.contains(key))
            return brickLinkFields.value(key);
          if (provider == QStringLiteral("brickeconomy") && key == QStringLiteral("api_token") &&
              !brickEconomyToken.isEmpty()) {
            return brickEconomyToken;
          }
          return std::nullopt;
        },
        {}};
    // The source looks at the credential members each time it is asked, not when the registry is
    // built.
    return std::make_unique<PricingProviderRegistry>(source, context());
  }

  QStringList requests() const {
    // Returns a copy made under the lock, as a handler may be appending at the same moment.
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // Declared before defaults, which is built from a path inside this folder.
  QTemporaryDir folder;
  UserDefaults defaults;
  QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
  std::atomic<double> pacingSeconds = 1000.0;
  std::atomic<bool> failing = false;
  std::atomic<int> failingStatus = 500;  // both services' answer while failing
  std::atomic<bool> malformed = false;   // a 200 answer that is no JSON
  std::atomic<bool> emptyGuides = false;  // the answers for a set without sales, listings or values
  LoopbackServer server;

  // The Retry-After header of a failing answer, when not empty.
  void setRetryAfter(std::string value) {
    // Strings cannot be atomic like the flags above, so the setters and answerTrouble() share the
    // lock.
    std::lock_guard lock(mutex_);
    retryAfter_ = std::move(value);
  }
  // When not empty, every answer is a BrickLink meta refusal with this description.
  void setBrickLinkRefusal(std::string description) {
    std::lock_guard lock(mutex_);
    brickLinkRefusal_ = std::move(description);
  }

 private:
  // Fills the response and returns true when a trouble is switched on; false leaves the normal
  // answer to the route. With several switched on, failing comes before malformed, and malformed
  // before the refusal. Takes mutex_ itself, so the caller must not hold it; record() has let it
  // go by then.
  bool answerTrouble(httplib::Response& response) const {
    std::lock_guard lock(mutex_);
    if (failing) {
      response.status = failingStatus;
      if (!retryAfter_.empty()) response.set_header("Retry-After", retryAfter_);
      return true;
    }
    if (malformed) {
      // Both objects are left unclosed, so the text breaks off where a parser still expects more.
      response.set_content(R"({"meta": {"code": 200, "description": "OK")", "application/json");
      return true;
    }
    if (!brickLinkRefusal_.empty()) {
      // The HTTP status is not set to an error here: the 401 stands only in the body, so an
      // adapter has to read meta to notice the refusal. The description goes into the JSON as it
      // is, so quotes or backslashes in it must already be escaped.
      response.set_content(R"({"meta": {"description": ")" + brickLinkRefusal_ +
                               R"(", "message": "BAD_OAUTH_REQUEST", "code": 401}})",
                           "application/json");
      return true;
    }
    return false;
  }

  // A well-formed answer with nothing in it: prices are zero as strings, quantities are zero and
  // the detail list is empty. Condition and currency are fixed at N and USD, whatever was asked
  // for.
  static std::string emptyBrickLinkGuide(const QString& set) {
    return QStringLiteral(R"({"meta": {"description": "OK", "message": "OK", "code": 200},
      "data": {"item": {"no": "%1", "type": "SET"}, "new_or_used": "N", "currency_code": "USD",
               "min_price": "0.0000", "max_price": "0.0000", "avg_price": "0.0000", "qty_avg_price": "0.0000",
               "unit_quantity": 0, "total_quantity": 0, "price_detail": []}})")
        .arg(set)
        .toStdString();
  }

  void record(const QString& line) {
    std::lock_guard lock(mutex_);
    requests_.append(line);
  }

  // Only the set, the condition and the average depend on the request: 799.99 for N and 555.55 for
  // any other condition. The currency is EUR even if another was requested. The quantity average
  // has 20 significant digits, more than a double can hold, so a detour through double would
  // change it.
  static std::string brickLinkGuide(const QString& set, const std::string& condition) {
    const bool isNew = condition == "N";
    return QStringLiteral(R"({"meta": {"description": "OK", "message": "OK", "code": 200},
      "data": {"item": {"no": "%1", "type": "SET"}, "new_or_used": "%2", "currency_code": "EUR",
               "min_price": "650.0000", "max_price": "1200.5000", "avg_price": "%3",
               "qty_avg_price": "801.12345678901234567", "unit_quantity": 12, "total_quantity": 14,
               "price_detail": [{"quantity": 2, "unit_price": "810.5000", "seller_country_code": "DE",
                                 "buyer_country_code": "US", "date_ordered": "2024-05-01T12:00:00Z"}]}})")
        .arg(set, QString::fromStdString(condition), isNew ? QStringLiteral("799.9900") : QStringLiteral("555.5500"))
        .toStdString();
  }

  // Amounts are bare JSON numbers here, not strings as in the BrickLink guide. The new value has
  // 19 significant digits, again more than a double keeps, and the others mix whole numbers such
  // as 520 with fractions such as 780.5.
  static std::string brickEconomySet(const QString& set) {
    return QStringLiteral(R"({"data": {"set_number": "%1", "retail_price_us": 849.99, "retired_date": "2024-12-31",
      "current_value_new": 912.3456789012345678, "current_value_used": 640.10,
      "current_value_used_low": 520, "current_value_used_high": 780.5,
      "forecast_value_new_2_years": 1020.75, "rolling_growth_12_months": 7.25, "currency": "USD"}})")
        .arg(set)
        .toStdString();
  }

  // Mutable because requests() and answerTrouble() are const and still have to lock. Guards the
  // three members below.
  mutable std::mutex mutex_;
  QStringList requests_;
  std::string retryAfter_;
  std::string brickLinkRefusal_;
};

}  // namespace pellworth::test
