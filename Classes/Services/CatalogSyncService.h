#pragma once

#include "CollectionEnums.h"
#include "Concurrency/KeyedLock.h"
#include "ObjectStore/ObjectID.h"
#include "PriceRecords/PriceResult.h"
#include "Services/ServiceError.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pellworth {

class PersistenceController;
class PricingProvider;
class PricingProviderRegistry;
class RebrickableCatalog;

// Copies catalog sets with their inventories into the collection store and keeps price guides
// there. Every operation blocks (run it on the service pool) and writes in a background context
// of its own, saved once.
//
// Rows stay unique: the find-or-create of a set's row runs for one sync of its number at a time,
// an inventory's parts, colours and lines are found or made inside one store transaction (the
// store's write lock orders them), and price guides of one set are replaced by one persistence
// at a time. The two per-key locks are held over store statements and taken only by workers.
class CatalogSyncService {
 public:
  class SyncError : public ServiceError {
   public:
    enum class Kind { setNotFound, syncFailed, catalogUnavailable };

    static SyncError setNotFound(const QString& setNumber);
    static SyncError syncFailed(const QString& step, const QString& underlying);
    static SyncError catalogUnavailable();

    Kind kind() const { return kind_; }
    // "Set 75192-1 not found", "Rebrickable catalog database not available".
    const QString& errorDescription() const { return localizedDescription(); }

   private:
    SyncError(Kind kind, QString description) : ServiceError(std::move(description)), kind_(kind) {}
    Kind kind_;
  };

  struct StaleEntry {
    ObjectID objectID;
    QString setNumber;
    QDateTime oldestFetch;  // distantPast() when no guide has a fetch date
  };

  struct Dependencies {
    std::function<std::shared_ptr<RebrickableCatalog>()> catalog;  // empty: the shared catalog
    std::function<PricingProviderRegistry&()> registry;            // empty: the shared registry
    std::function<QDateTime()> now;                                // empty: the system clock
  };

  // How a price load ended. Failures are logged as well; `detail` says in a collector's words
  // what went wrong and what to do. notFound: the service answered that it has no such set.
  struct PriceSyncOutcome {
    enum class Status { stored, noProvider, notFound, failed };
    Status status = Status::stored;
    QString detail;
    qsizetype storedGuides = 0;
    bool credentialsRefused = false;  // the service refused the stored credentials

    bool failed() const { return status != Status::stored; }
  };

  static constexpr qint64 kStalenessSeconds = 604800;
  static constexpr qint64 kBrickLinkSoftCap = 4000;

  static CatalogSyncService& shared();
  // Destroys the shared service; the application calls it on quit, once no work runs.
  static void releaseShared();
  static QDateTime distantPast();

  explicit CatalogSyncService(PersistenceController& store, Dependencies dependencies = {});

  // Copies the set (number normalised) and its inventory; returns its CatalogSet's id.
  // Throws SyncError (catalogUnavailable, setNotFound; syncFailed when the inventory could not be
  // copied, the CatalogSet then stays) or the store's error (a failed read or save).
  ObjectID syncSet(const QString& setNumber);
  // Copies the newest inventory of the set into its CatalogSet; never throws: a failure is
  // logged and its text returned.
  std::optional<QString> syncParts(const QString& setNumber, const ObjectID& catalogSetID);

  // Fetches the set's guides from the service `providerID` names (empty: the active one) and
  // stores them; never throws. A named service without its credentials fails saying so.
  PriceSyncOutcome syncPrices(const QString& setNumber, const ObjectID& catalogSetID, const QString& providerID = {});
  PriceSyncOutcome syncBrickLinkPriceGuide(const QString& setNumber, const ObjectID& catalogSetID,
                                           PricingCondition condition, PricingGuideType guideType);
  // used when the earliest-added untrashed copy of the set is built, disassembled or partly
  // built; new otherwise. Throws the store's error when the copies cannot be read: a guessed
  // condition would ask for and store the wrong guide.
  PricingCondition pricingCondition(const ObjectID& catalogSetID);
  // Replaces the set's guides of this provider and these kinds, and any guide without a
  // provider, by the results; never throws. Returns the store's error text when it failed.
  std::optional<QString> persistPriceResults(const QList<PriceResult>& results, const QString& providerID,
                                             const ObjectID& catalogSetID);

  bool isRefreshingStalePrices() const { return refreshing_; }
  // Refreshes the guides of owned sets that are missing, undated or older than a week, oldest
  // first; one run at a time (a second call returns at once). Never throws.
  void refreshStalePrices();
  // The owned sets whose guides are stale, oldest fetch first; with a catalog open, only those
  // it holds.
  QList<StaleEntry> staleEntries();
  // Why the last refresh left the set unasked today, in a collector's words: the service's calls
  // of the day ran out, or were left for the user's own loads. None when it did not. Any thread.
  std::optional<QString> refreshSkipNote(const QString& setNumber) const;

 private:
  QDateTime now() const;
  std::shared_ptr<RebrickableCatalog> catalog() const;
  PricingProviderRegistry& registry() const;
  void refreshOneByOne(const QList<StaleEntry>& entries, const PricingProvider& provider);
  // The sets a refresh leaves unasked for the day's calls of `provider`.
  void skipForToday(const PricingProvider& provider, bool softCap, const QList<StaleEntry>& entries);

  struct RefreshSkip {
    QString serviceName;
    QString day;   // the budget's UTC day
    bool softCap;  // the calls were left for the user's own loads rather than used up
    QSet<QString> setNumbers;
  };

  PersistenceController& store_;
  const Dependencies dependencies_;
  KeyedLock setLocks_;    // one find-or-create of a set's row per set number
  KeyedLock priceLocks_;  // one persistence per CatalogSet
  std::atomic<bool> refreshing_ = false;
  mutable std::mutex skipLock_;
  std::optional<RefreshSkip> skipped_;  // by the last refresh
};

}  // namespace pellworth
