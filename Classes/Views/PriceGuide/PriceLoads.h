#pragma once

#include "ObjectStore/ObjectID.h"
#include "Services/CatalogSyncService.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace pellworth {

// The price loads of the running application, each by set and kind (a service's id, or one
// BrickLink guide's "new|sold"). A load belongs to no page: a page shown again finds a load
// still under way, and the outcome of one that ended while nothing showed it. Main thread only.
class PriceLoads : public QObject {
  Q_OBJECT

 public:
  using Outcome = CatalogSyncService::PriceSyncOutcome;

  static PriceLoads& shared();

  explicit PriceLoads(QObject* parent = nullptr) : QObject(parent) {}

  bool isRunning(const ObjectID& set, const QString& kind) const;
  // While the load waits for its service's request limit, how long that wait is (milliseconds).
  std::optional<qint64> pacingWait(const ObjectID& set, const QString& kind) const;
  // The outcome of the last load of that kind that ended, until the next one starts.
  std::optional<Outcome> lastOutcome(const ObjectID& set, const QString& kind) const;
  // Runs `work` on the prices lane; false, with nothing started, while a load of that kind runs.
  bool start(const ObjectID& set, const QString& kind, std::function<Outcome()> work);
  static QString keyOf(const ObjectID& set, const QString& kind);

 signals:
  // A load started, began or ended a wait for its service's limit, or ended; `key` is keyOf(set, kind).
  void changed(const QString& key);

 private:
  QSet<QString> running_;
  QHash<QString, qint64> pacingWaits_;
  QHash<QString, Outcome> outcomes_;
};

}  // namespace pellworth
