/*
 * Lets tests play a price service: both fetch calls record the set numbers they are given and then
 * return what the replaceable answer function makes of them. The record is guarded by a mutex and
 * the status counter is atomic, so fetches may run on several threads.
 */
#pragma once

#include "Pacing/DailyCallBudget.h"
#include "Providers/PricingProvider.h"
#include "UserDefaults.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

namespace pellworth::test {

// A price service that answers from a function and counts what it is asked.
class FakePriceProvider : public PricingProvider {
 public:
  FakePriceProvider(const QString& id, PricingCapability capabilities, bool ready, UserDefaults& defaults)
      : PricingProvider(PricingProviderInfo{id, id, capabilities, QStringLiteral("USD"), {}, 1000},
                        std::make_shared<DailyCallBudget>(id, 1000, &defaults)),
        ready_(ready) {}

  // Called outside the mutex, so set it before fetches begin. The default finds no prices.
  std::function<QList<PriceResult>(const QStringList& setNumbers)> answer = [](const QStringList&) {
    return QList<PriceResult>();
  };

  QList<PriceResult> fetchPrices(const QString& setNumber, const CancellationToken&) override {
    // Recorded first, so a request counts even when the answer throws.
    asked(QStringList{setNumber});
    return answer({setNumber});
  }
  QList<PriceResult> fetchPricesBatch(const QStringList& setNumbers, const CancellationToken&) override {
    asked(setNumbers);
    return answer(setNumbers);
  }
  std::optional<QString> credentialStatus() override {
    ++statusCalls;
    return ready_ ? std::nullopt : std::optional(QStringLiteral("missing"));
  }

  // Returns a copy made under the lock, which later fetches do not change.
  QList<QStringList> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  std::atomic<int> statusCalls = 0;

 private:
  void asked(const QStringList& setNumbers) {
    std::lock_guard lock(mutex_);
    requests_.append(setNumbers);
  }

  const bool ready_;
  mutable std::mutex mutex_;
  QList<QStringList> requests_;
};

}  // namespace pellworth::test
