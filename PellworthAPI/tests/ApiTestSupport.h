#pragma once

#include "LogCapture.h"
#include "LoopbackServer.h"
#include "Pacing/DailyCallBudget.h"
#include "Pacing/RateLimiter.h"
#include "Providers/PriceServiceContext.h"
#include "Providers/PricingProvider.h"
#include "TestPaths.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <mutex>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellworth::test {

// A monotonic clock that only moves when someone sleeps on it (or a test advances it).
class FakePacingClock {
 public:
  RateLimiter::Clock clock() {
    return RateLimiter::Clock{[this] {
                                std::lock_guard lock(mutex_);
                                return now_;
                              },
                              [this](qint64 milliseconds, const CancellationToken&) {
                                std::lock_guard lock(mutex_);
                                sleeps_.append(milliseconds);
                                if (advanceOnSleep_) now_ += milliseconds / 1000.0;
                              }};
  }
  void advance(double seconds) {
    std::lock_guard lock(mutex_);
    now_ += seconds;
  }
  void setAdvanceOnSleep(bool advance) { advanceOnSleep_ = advance; }
  QList<qint64> sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

 private:
  mutable std::mutex mutex_;
  double now_ = 1000.0;
  bool advanceOnSleep_ = true;
  QList<qint64> sleeps_;
};

// A wall clock a test sets by hand.
class FakeWallClock {
 public:
  explicit FakeWallClock(QDateTime start = QDateTime(QDate(2025, 3, 7), QTime(12, 0), Qt::UTC)) : now_(start) {}
  std::function<QDateTime()> clock() {
    return [this] {
      std::lock_guard lock(mutex_);
      return now_;
    };
  }
  void set(const QDateTime& now) {
    std::lock_guard lock(mutex_);
    now_ = now;
  }
  void advanceSeconds(qint64 seconds) {
    std::lock_guard lock(mutex_);
    now_ = now_.addSecs(seconds);
  }

 private:
  mutable std::mutex mutex_;
  QDateTime now_;
};

// A private settings store in a temporary folder.
struct TemporaryDefaults {
  QTemporaryDir dir;
  UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
};

// One request as the loopback server saw it.
struct SeenRequest {
  std::string method;
  std::string path;
  std::string target;  // path and query exactly as sent
  httplib::Headers headers;
  std::string body;

  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// Records every request the server receives.
class RequestLog {
 public:
  void add(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back({request.method, request.path, request.target, request.headers, request.body});
  }
  std::vector<SeenRequest> all() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  size_t count() const { return all().size(); }
  SeenRequest last() const { return all().back(); }

 private:
  mutable std::mutex mutex_;
  std::vector<SeenRequest> requests_;
};

inline Decimal dec(const char* text) { return *Decimal::fromString(QString::fromLatin1(text)); }

// What every adapter test needs: a loopback server playing the service, a private
// settings store pointing the service's address at it, fake clocks and scripted
// credentials.
class AdapterTest : public ::testing::Test {
 protected:
  // The service's address setting: the server, followed by `path`.
  void pointServiceAt(const QString& id, const QString& path = {}) {
    store_.defaults.set("pricing." + id + ".baseURL", server_.baseUrl() + path);
  }
  // A fresh budget of the service's id over the private store.
  std::shared_ptr<DailyCallBudget> makeBudget(const QString& id, qint64 dailyLimit) {
    budget_ = std::make_shared<DailyCallBudget>(id, dailyLimit, &store_.defaults, wall_.clock());
    return budget_;
  }
  PriceServiceContext context() {
    return PriceServiceContext{nullptr, &store_.defaults, wall_.clock(), pacing_.clock()};
  }
  // Reads `credentials`, records each key asked for and throws while loaderThrows is set.
  CredentialLoader loader() {
    return [this](const QString& key) -> std::optional<QString> {
      if (loaderThrows_) throw std::runtime_error("keychain locked");
      loaded_.append(key);
      return credentials_.contains(key) ? std::optional(credentials_.value(key)) : std::nullopt;
    };
  }

  LoopbackServer server_;
  RequestLog requests_;
  TemporaryDefaults store_;
  FakePacingClock pacing_;
  FakeWallClock wall_;
  std::shared_ptr<DailyCallBudget> budget_;
  QHash<QString, QString> credentials_;
  QStringList loaded_;
  bool loaderThrows_ = false;
};

inline QByteArray readTestData(const QString& name) {
  QFile file(QStringLiteral(PELLWORTH_TEST_DATA_DIR "/") + name);
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing test data " << name.toStdString();
  return file.readAll();
}

inline std::string testData(const QString& name) { return readTestData(name).toStdString(); }

// The query part of a request target, split into decoded (name, value) pairs in order.
inline std::vector<std::pair<std::string, std::string>> queryPairs(const std::string& target) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const auto mark = target.find('?');
  if (mark == std::string::npos) return pairs;
  const QString query = QString::fromStdString(target.substr(mark + 1));
  for (const QString& item : query.split('&', Qt::SkipEmptyParts)) {
    const QString name = item.section('=', 0, 0);
    const QString value = item.section('=', 1);
    pairs.emplace_back(QUrl::fromPercentEncoding(name.toUtf8()).toStdString(),
                       QUrl::fromPercentEncoding(value.toUtf8()).toStdString());
  }
  return pairs;
}

}  // namespace pellworth::test
