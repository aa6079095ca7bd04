/*
 * Gives price guide tests a fixture with a fixed clock, an in-memory store and scripted price
 * loads, plus builders for decimals, dates and sales. A test stores guides for set_, hands
 * services() to the view under test, then reads what was asked from the counter and lists. Loads
 * may run on other threads, so their requests are posted to the main thread for recording, and
 * waitFor keeps that thread's events running until they arrive.
 */
#pragma once

#include "Concurrency/ServiceThreads.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogSet.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ScopedDefaultLocale.h"
#include "Services/CachedPriceGuideJSON.h"
#include "StoredEnum.h"
#include "TimeBounds.h"
#include "Views/PriceGuide/PriceGuideServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>

namespace pellworth::test {

// The text must parse as a decimal: the optional result is dereferenced without a check.
inline Decimal dec(const char* text) { return *Decimal::fromString(QString::fromLatin1(text)); }

inline QDateTime utc(int year, int month, int day, int hour = 12, int minute = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

inline PriceSale sale(std::optional<QDateTime> date, const char* price, qint64 quantity = 1,
                      std::optional<QString> seller = std::nullopt, std::optional<QString> buyer = std::nullopt) {
  PriceSale value;
  value.date = std::move(date);
  value.unitPrice = dec(price);
  value.quantity = quantity;
  value.sellerCountryCode = std::move(seller);
  value.buyerCountryCode = std::move(buyer);
  return value;
}

// Hourly sales back from `newest`, long enough that their figures are worked out off the main
// thread.
inline QList<PriceSale> manySales(int count, const QDateTime& newest, const char* price = "500.25") {
  QList<PriceSale> list;
  // Widening i before multiplying keeps the offset from overflowing int, which would happen from i
  // = 596524. With a count of 4 and newest at 12:00, the sales fall at 12:00, 11:00, 10:00 and
  // 09:00 with quantities 1, 2, 3 and 1.
  for (int i = 0; i < count; ++i) list.append(sale(newest.addSecs(-qint64(i) * 3600), price, 1 + i % 3));
  return list;
}

// Shown texts in English whatever the machine's locale.
struct EnglishLocale : test::ScopedDefaultLocale {
  EnglishLocale() : ScopedDefaultLocale(QLocale(QLocale::English, QLocale::UnitedStates)) {}
};

// A set in an in-memory store with guides the test adds, and price loads the test answers:
// each load waits until the test releases it (unless `blocking` is off), then runs `onLoad` on
// the loading thread and returns `outcome`.
class PriceGuideTest : public testing::Test {
 protected:
  EnglishLocale english_;
  // Must be declared before set_, whose initializer already inserts and saves through this store.
  PersistenceController persistence_{true};
  std::shared_ptr<CatalogSet> set_ = makeSet(QStringLiteral("75192-1"));
  QDateTime now_ = utc(2026, 6, 15);
  PriceGuideServices::Outcome outcome_;
  std::function<void()> onLoad_;
  // While this is on, each load takes one permit from release_, so a test needs as many releases
  // as loads.
  bool blocking_ = false;
  QSemaphore release_;
  // Atomic because loads raise it on their own thread while the test reads it.
  std::atomic<int> loadCount_ = 0;
  QList<ListingsWindowHandle> opened_;
  // Entries have the form condition|guideType, built from the raw enum values.
  QStringList variantLoads_;
  QStringList serviceLoads_;  // the service each whole load asked
  PriceLoads loads_;

  ManagedObjectContext& view() { return persistence_.viewContext(); }

  std::shared_ptr<CatalogSet> makeSet(const QString& number) {
    auto made = view().insert<CatalogSet>();
    made->setSetNumber(number);
    made->setName(QStringLiteral("Millennium Falcon"));
    view().save();
    return made;
  }

  std::shared_ptr<CachedPriceGuide> guide(const QString& provider, std::optional<QString> condition,
                                          std::optional<QString> guideType, const QList<PriceSale>& sales = {}) {
    auto row = view().insert<CachedPriceGuide>();
    row->setProviderName(provider);
    row->setConditionType(std::move(condition));
    row->setGuideType(std::move(guideType));
    row->setPriceDetailJSON(CachedPriceGuideJSON::encodePriceDetails(sales));
    row->setCatalogSet(set_.get());
    view().save();
    return row;
  }

  // Stores a guide of `provider` for the set through a background context, as the sync does.
  void storeInBackground(const QString& provider, const QString& condition, const QString& guideType) {
    const auto context = persistence_.newBackgroundContext();
    // Looks the set up again by ID so that the new row links to this context's own instance, not
    // to the view context's set_. The set must already be saved, which makeSet does.
    auto target = std::static_pointer_cast<CatalogSet>(context->existingObject(set_->objectID()));
    auto row = context->insert<CachedPriceGuide>();
    row->setProviderName(provider);
    row->setConditionType(condition);
    row->setGuideType(guideType);
    row->setAvgPrice(dec("100"));
    row->setCatalogSet(target.get());
    context->save();
  }

  // The callbacks capture this and the result points at loads_, so whatever holds it must not
  // outlive the fixture.
  PriceGuideServices services() {
    PriceGuideServices result;
    auto answer = [this] {
      // Counted before the wait, so a test can see that a load has started while it is still
      // blocked.
      ++loadCount_;
      if (blocking_) release_.acquire();
      if (onLoad_) onLoad_();
      return outcome_;
    };
    result.syncPrices = [this, answer](const QString&, const ObjectID&, const QString& providerID) {
      // Posted before answering, so the request is recorded even while the load is blocked. The
      // entry can appear later than the rise in loadCount_, so wait for the list itself.
      postToMainThread([this, providerID] { serviceLoads_.append(providerID); });
      return answer();
    };
    result.syncBrickLinkPriceGuide = [this, answer](const QString&, const ObjectID&, PricingCondition condition,
                                                    PricingGuideType guideType) {
      postToMainThread([this, condition, guideType] {
        variantLoads_.append(rawValue(condition) + u'|' + rawValue(guideType));
      });
      return answer();
    };
    // Reads now_ on each call, so a test can move the clock after the view is built.
    result.now = [this] { return now_; };
    result.openListings = [this](const ListingsWindowHandle& handle) { opened_.append(handle); };
    result.loads = &loads_;
    return result;
  }

  // Returns whether the condition held in the end. It is called repeatedly, and once more after
  // the loop, so it should have no side effects.
  template <typename Condition>
  static bool waitFor(Condition condition) {
    QDeadlineTimer deadline(timeBound(10000));
    while (!condition() && !deadline.hasExpired()) QTest::qWait(5);
    return condition();
  }
};

}  // namespace pellworth::test
