#pragma once

#include "Json/JsonNode.h"
#include "PriceAdapters/PriceServiceAdapter.h"

#include <QHash>

#include <mutex>

namespace pellworth {

// The identifier lookup's answer: BrickOwl's item ids (BOIDs) for a set number.
struct BrickOwlIDLookup {
  QList<QString> boids;
  static BrickOwlIDLookup fromJson(const JsonNode& node);
};

// The catalog lookup's answer; only the cheapest price in pounds is used.
struct BrickOwlCatalogItem {
  std::optional<QString> boid;
  std::optional<QString> name;
  std::optional<QString> type;
  std::optional<QString> cheapestGbp;
  static BrickOwlCatalogItem fromJson(const JsonNode& node);
};

// The cheapest BrickOwl offer of a set, in two steps: the set number's BOID (cached for
// the adapter's life), then the catalog item of that BOID.
class BrickOwlAdapter : public PriceServiceAdapter {
 public:
  explicit BrickOwlAdapter(CredentialLoader loadCredential, std::shared_ptr<DailyCallBudget> budget = nullptr,
                           PriceServiceContext context = {});

  QList<PriceResult> fetchPrices(const QString& setNumber, const CancellationToken& token = {}) override;
  std::optional<QString> credentialStatus() override;

  QString loadKey() const;
  // The set's BOID, or nothing when the service knows none.
  std::optional<QString> lookupBOID(const QString& setNumber, const QString& apiKey,
                                    const CancellationToken& token = {});

 private:
  std::mutex mutex_;
  QHash<QString, QString> boidCache_;
};

}  // namespace pellworth
