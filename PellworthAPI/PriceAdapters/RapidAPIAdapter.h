#pragma once

#include "Json/JsonNode.h"
#include "PriceAdapters/PriceServiceAdapter.h"

#include <QHash>

#include <mutex>

namespace pellworth {

// One row of the market-price table (prices in euros, or "none").
struct RapidAPISetPrice {
  QString setNumber;
  QString setName;
  qint64 setYear = 0;
  QString priceNew;
  qint64 soldSetsNew = 0;
  QString priceUsed;
  qint64 soldSetsUsed = 0;

  static RapidAPISetPrice fromJson(const JsonNode& node);
  // A new and a used result of completed sales, each left out when its price is "none"
  // or no number.
  QList<PriceResult> priceResults(const QString& providerName, const QDateTime& fetchDate) const;
};

// Prices from a market-price table served through RapidAPI. One request returns the
// whole table, which is kept in memory for a day and answers single and batch lookups.
class RapidAPIAdapter : public PriceServiceAdapter {
 public:
  static constexpr qint64 kTableLifetimeSeconds = 86400;

  explicit RapidAPIAdapter(CredentialLoader loadCredential, std::shared_ptr<DailyCallBudget> budget = nullptr,
                           PriceServiceContext context = {});

  QList<PriceResult> fetchPrices(const QString& setNumber, const CancellationToken& token = {}) override;
  // One table load for all sets; a failing load fails the whole batch.
  QList<PriceResult> fetchPricesBatch(const QStringList& setNumbers, const CancellationToken& token = {}) override;
  std::optional<QString> credentialStatus() override;

  // The table by set number: the cached one while it is fresh, else a new download.
  QHash<QString, RapidAPISetPrice> loadTable(const CancellationToken& token = {});

 private:
  std::mutex mutex_;
  std::optional<QHash<QString, RapidAPISetPrice>> cachedData_;
  std::optional<QDateTime> cacheDate_;
};

}  // namespace pellworth
