#pragma once

#include "CatalogFixture.h"
#include "Model/BrickSet.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PersistenceController.h"
#include "PriceServers.h"
#include "ServiceTestSupport.h"
#include "Services/CatalogSyncService.h"

#include <gtest/gtest.h>

namespace pellworth::test {

// The fixture catalog, an in-memory collection store, the loopback price services and a sync
// service over them, with a clock the test sets.
class CatalogSyncTest : public testing::Test {
 protected:
  CatalogFixture catalogFile_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  PersistenceController persistence_{true};
  PriceServers prices_;
  std::unique_ptr<PricingProviderRegistry> registry_ = prices_.registry();
  QDateTime clock_ = prices_.now;
  CatalogSyncService sync_{persistence_,
                           {[this] { return catalog_; }, [this]() -> PricingProviderRegistry& { return *registry_; },
                            [this] { return clock_; }}};

  ManagedObjectContext& view() { return persistence_.viewContext(); }

  // A fresh context for reading what is stored; it lives as long as the test, so the objects
  // read through it can still follow their relationships.
  ManagedObjectContext& reader() {
    readers_.append(persistence_.newBackgroundContext());
    return *readers_.last();
  }
  template <typename T>
  QList<std::shared_ptr<T>> all(const QString& format = {}, const QVariantList& arguments = {}) {
    const Predicate predicate = format.isEmpty() ? Predicate() : Predicate::fromFormat(format, arguments);
    return reader().fetch<T>(FetchRequest(T::entityName(), predicate));
  }
  template <typename T>
  int count() {
    return persistence_.newBackgroundContext()->count(FetchRequest(T::entityName()));
  }
  template <typename T>
  std::shared_ptr<T> object(const ObjectID& id) {
    return std::static_pointer_cast<T>(reader().existingObject(id));
  }

  // A CatalogSet row with owned copies, made directly in the store, of a set the catalog holds
  // unless `inCatalog` is false.
  ObjectID ownedSet(const QString& number, const QList<std::optional<QString>>& builtStates = {std::nullopt},
                    bool trashed = false, bool inCatalog = true) {
    if (inCatalog)
      catalogFile_.execute(QStringLiteral("INSERT OR IGNORE INTO sets VALUES ('%1', 'Owned', 2015, 1, 10, NULL)")
                               .arg(number));
    const auto context = persistence_.newBackgroundContext();
    auto set = context->insert<CatalogSet>();
    set->setSetNumber(number);
    int day = 0;
    for (const auto& state : builtStates) {
      auto copy = context->insert<BrickSet>();
      copy->setCatalogSet(set.get());
      copy->setBuiltStatus(state);
      copy->setIsTrashed(trashed);
      copy->setDateAdded(clock_.addDays(-30 + day++));
    }
    context->save();
    return set->objectID();
  }
  void addGuide(const ObjectID& setID, const std::optional<QString>& provider, const QString& condition,
                const QString& guideType, std::optional<QDateTime> fetched) {
    const auto context = persistence_.newBackgroundContext();
    auto guide = context->insert<CachedPriceGuide>();
    guide->setCatalogSet(std::static_pointer_cast<CatalogSet>(context->existingObject(setID)).get());
    guide->setProviderName(provider);
    guide->setConditionType(condition);
    guide->setGuideType(guideType);
    guide->setLastFetchDate(fetched);
    context->save();
  }
  // "provider condition|type" of the set's guides, sorted.
  QStringList guideKeys(const ObjectID& setID) {
    QStringList keys;
    for (const auto& guide : object<CatalogSet>(setID)->cachedPriceGuides()) {
      keys.append(guide->providerName().value_or(QStringLiteral("-")) + QLatin1Char(' ') +
                  guide->conditionType().value_or(QString()) + QLatin1Char('|') +
                  guide->guideType().value_or(QString()));
    }
    keys.sort();
    return keys;
  }
  QList<std::shared_ptr<ManagedObjectContext>> readers_;

  void useBrickLink() {
    prices_.brickLinkFields = {
        {"consumer_key", "a"}, {"consumer_secret", "b"}, {"token_value", "c"}, {"token_secret", "d"}};
  }
};

}  // namespace pellworth::test
