/*
 * Copies catalog sets and their inventories into the object store and keeps the price guides
 * fetched from pricing services beside them. Adding a set saves its row first and then its
 * inventory, in a second context that finds the set by object ID. Price loads fetch from a
 * provider and hand the results to one persisting step, which replaces guides of the same kind.
 * The stale refresh takes sets whose prices are due, oldest first, in bulk or one by one until the
 * call budget ends. Keyed locks guard the set's row and its guides, an atomic flag keeps refreshes
 * from overlapping, and a mutex guards the skip note.
 */
#include "Services/CatalogSyncService.h"

#include "AppLogger.h"
#include "Concurrency/SharedInstance.h"
#include "HTTP/HTTPClient.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ObjectStoreError.h"
#include "PriceAdapters/BrickLinkAdapter.h"
#include "Providers/PriceFailureTexts.h"
#include "Services/CachedPriceGuideJSON.h"
#include "Services/CatalogInventoryCopy.h"
#include "Services/PricingProviderRegistry.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SetNumberNormalizer.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <limits>

namespace pellworth {

namespace {

// Catalog numbers beyond a store attribute's width are held at the nearest value it can keep.
template <typename Narrow, typename Wide>
Narrow clamped(Wide value) {
  // Wide must be able to hold both limits of Narrow, since the comparison is made in Wide before
  // the cast. As qint16, 40000 becomes 32767 instead of wrapping to a negative number.
  return Narrow(std::clamp<Wide>(value, std::numeric_limits<Narrow>::min(), std::numeric_limits<Narrow>::max()));
}

// The bytes must outlive any constData() taken from them; a temporary lasts to the end of the
// logging statement that uses it.
QByteArray utf8(const QString& text) { return text.toUtf8(); }

bool isUsedBuiltStatus(const std::optional<QString>& status) {
  if (!status) return false;
  // A missing status or one that readCase does not recognise counts as not used, so such a copy is
  // priced as new.
  const auto built = readCase<BuiltStatus>(*status);
  return built &&
         (*built == BuiltStatus::built || *built == BuiltStatus::disassembled || *built == BuiltStatus::partiallyBuilt);
}

// "yyyy-MM-dd" as local midnight of that day.
std::optional<QDateTime> parseRetiredDate(const QString& text) {
  const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) return std::nullopt;
  // startOfDay gives the day's first valid moment, which matters in time zones where a clock
  // change skips midnight.
  return date.startOfDay(Qt::LocalTime);
}

// The separator keeps the two parts distinct, so one string can stand for a guide's kind in a set:
// condition "a" and type "b" give "a|b".
QString guideKey(const QString& condition, const QString& guideType) {
  return condition + QLatin1Char('|') + guideType;
}

// The entity name is checked first because the static cast does no check of its own. An ID of
// another entity and an object that no longer exists both give null, so callers have one case to
// handle.
template <typename T>
std::shared_ptr<T> objectAs(ManagedObjectContext& context, const ObjectID& id) {
  if (id.entityName() != T::entityName()) return nullptr;
  return std::static_pointer_cast<T>(context.objectIfExists(id));
}

}  // namespace

// ---- Errors -------------------------------------------------------------------------------

CatalogSyncService::SyncError CatalogSyncService::SyncError::setNotFound(const QString& setNumber) {
  return SyncError(Kind::setNotFound, QStringLiteral("Set %1 not found").arg(setNumber));
}

// With the step "parts" and the text "disk full" the message reads "Sync failed at parts: disk
// full".
CatalogSyncService::SyncError CatalogSyncService::SyncError::syncFailed(const QString& step,
                                                                        const QString& underlying) {
  return SyncError(Kind::syncFailed, QStringLiteral("Sync failed at %1: %2").arg(step, underlying));
}

CatalogSyncService::SyncError CatalogSyncService::SyncError::catalogUnavailable() {
  return SyncError(Kind::catalogUnavailable, QStringLiteral("Rebrickable catalog database not available"));
}

// ---- Service ------------------------------------------------------------------------------

namespace {

SharedInstance<CatalogSyncService>& sharedService() {
  // A function-local static is built on first use, and C++ makes that construction thread-safe.
  static SharedInstance<CatalogSyncService> slot;
  return slot;
}

}  // namespace

CatalogSyncService& CatalogSyncService::shared() {
  return sharedService().get([] { return std::make_unique<CatalogSyncService>(PersistenceController::shared()); });
}

void CatalogSyncService::releaseShared() { sharedService().release(); }

// Stands in for a missing date in comparisons. It sorts before any real fetch or purchase date, so
// undated copies and sets never priced come first.
QDateTime CatalogSyncService::distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

CatalogSyncService::CatalogSyncService(PersistenceController& store, Dependencies dependencies)
    : store_(store), dependencies_(std::move(dependencies)) {}

QDateTime CatalogSyncService::now() const {
  // Each dependency left empty falls back to the real clock, catalog or registry, so a caller can
  // replace just the ones it needs.
  return dependencies_.now ? dependencies_.now() : QDateTime::currentDateTimeUtc();
}

std::shared_ptr<RebrickableCatalog> CatalogSyncService::catalog() const {
  return dependencies_.catalog ? dependencies_.catalog() : RebrickableCatalog::shared();
}

PricingProviderRegistry& CatalogSyncService::registry() const {
  return dependencies_.registry ? dependencies_.registry() : PricingProviderRegistry::shared();
}

// ---- Sets and parts -----------------------------------------------------------------------

ObjectID CatalogSyncService::syncSet(const QString& setNumber) {
  // Normalized before anything else, so that different spellings of one number reach the same
  // catalog row and take the same lock.
  const QString number = SetNumberNormalizer::normalize(setNumber);
  const std::shared_ptr<RebrickableCatalog> source = catalog();
  if (!source) throw SyncError::catalogUnavailable();
  const auto row = source->setByNumber(number);
  if (!row) throw SyncError::setNotFound(number);
  // Everything needed from the catalog is read before the lock is taken, which keeps the locked
  // part down to the store work.
  const RebrickableCatalog::ThemeLine theme = source->themeLine(row->themeID);

  ObjectID id;
  {
    // Only the find-or-create of the set's row: another sync of this number would otherwise
    // store the set a second time. Held over its store statements, by syncs of this number only.
    const KeyedLock::Guard setGuard = setLocks_.lock(number);
    const std::shared_ptr<ManagedObjectContext> context = store_.newBackgroundContext();
    // A failed read is thrown, not taken for "not stored": the set would be stored a second time.
    const auto found = context->fetch<CatalogSet>(FetchRequest(
        CatalogSet::entityName(), Predicate::fromFormat(QStringLiteral("setNumber == %@"), {row->setNum}), {}, 1));
    std::shared_ptr<CatalogSet> set = found.isEmpty() ? nullptr : found.first();
    if (!set) {
      set = context->insert<CatalogSet>();
      set->setSetNumber(row->setNum);
    }
    // The catalog's values overwrite the stored ones on every sync, unlike the theme fields below,
    // which are filled only while empty so that a value already there survives.
    set->setName(row->name);
    set->setYear(clamped<qint16>(qint64(row->year)));
    set->setPieceCount(clamped<qint32>(qint64(row->numParts)));
    set->setImageURL(row->imgURL);
    set->setLastSyncDate(now());
    if (set->themeName().value_or(QString()).isEmpty() && theme.name) set->setThemeName(theme.name);
    if (set->themeGroup().value_or(QString()).isEmpty()) set->setThemeGroup(theme.path);
    // Saved while the lock is still held: a waiting sync of the same number must find this row
    // when its own fetch runs. The save also comes before the object ID is handed to syncParts,
    // whose separate context looks the set up in the store.
    context->save();
    id = set->objectID();
  }
  // A set without its inventory is no finished add: its copy would have no checklist.
  if (const std::optional<QString> failure = syncParts(number, id))
    throw SyncError::syncFailed(QStringLiteral("parts"), *failure);
  return id;
}

// Failures of the store work come back as text and nullopt means success; syncSet turns the text
// into an exception.
std::optional<QString> CatalogSyncService::syncParts(const QString& setNumber, const ObjectID& catalogSetID) {
  const std::shared_ptr<RebrickableCatalog> source = catalog();
  if (!source) {
    qCCritical(AppLogger::sync(), "Catalog unavailable for parts sync of %s", utf8(setNumber).constData());
    return SyncError::catalogUnavailable().errorDescription();
  }
  // The catalog is read before the store work, so the store's write lock is held short.
  const CatalogInventory inventory = CatalogInventory::read(*source, setNumber);

  try {
    const std::shared_ptr<ManagedObjectContext> context = store_.newBackgroundContext();
    // One transaction, which holds the store's write lock from its start (BEGIN IMMEDIATE): the
    // parts, colours and lines are looked up inside it, so two syncs (of one set or of two sets
    // that share parts) find what the other stored and never make a row twice. A failed read
    // ends the sync through the handler below before anything is made: read as "nothing
    // stored", it would make every row a second time. The new lines are stored as they are made.
    context->performInTransaction([&] {
      const auto set = objectAs<CatalogSet>(*context, catalogSetID);
      if (!set) return;
      // The index belongs to this one context and transaction, so the records it hands out can be
      // linked to the set fetched just above.
      CatalogRecordIndex records(*context);
      writeCatalogInventory(*set, inventory, records, storedInventoryLines(*context, *set));
      context->save();
    });
    // linesRead counts the catalog's lines before merging, so the number logged can be higher than
    // the number of rows: two lines of the same part, colour and spare flag count as two here and
    // make one row.
    qCInfo(AppLogger::sync(), "Synced %ld parts for %s", long(inventory.linesRead), utf8(setNumber).constData());
    return std::nullopt;
  } catch (const std::exception& error) {
    qCCritical(AppLogger::sync(), "Failed to sync parts for %s: %s", utf8(setNumber).constData(), error.what());
    return QString::fromUtf8(error.what());
  }
}

// ---- Prices -------------------------------------------------------------------------------

namespace {

// A price load that failed, told apart when the service does not know the set.
CatalogSyncService::PriceSyncOutcome failedPriceSync(const std::exception& error, const QString& serviceName) {
  using Outcome = CatalogSyncService::PriceSyncOutcome;
  // The cast gives null for any other kind of exception, so only an HTTP answer with status 404 is
  // reported as notFound; timeouts, other status codes and parsing errors are plain failures.
  const auto* http = dynamic_cast<const HTTPClient::HTTPError*>(&error);
  const bool notFound = http && http->kind() == HTTPClient::HTTPError::Kind::httpError && http->statusCode() == 404;
  return {notFound ? Outcome::Status::notFound : Outcome::Status::failed, PriceFailureTexts::describe(error, serviceName),
          0, PriceFailureTexts::isRefusal(error)};
}

CatalogSyncService::PriceSyncOutcome notSaved(const QString& storeError) {
  // Used when the prices were fetched but the store refused them, so the user is told about the
  // saving and not about the service.
  return {CatalogSyncService::PriceSyncOutcome::Status::failed,
          localizedFormat(QStringLiteral("priceSync.notSaved %@"), {storeError}), 0};
}

}  // namespace

CatalogSyncService::PriceSyncOutcome CatalogSyncService::syncPrices(const QString& setNumber,
                                                                    const ObjectID& catalogSetID,
                                                                    const QString& providerID) {
  PricingProviderRegistry::ProviderPtr provider;
  if (providerID.isEmpty()) {
    provider = registry().activeProvider(false);
  } else {
    for (const auto& candidate : registry().providers()) {
      // An ID that matches no provider leaves the pointer null and ends in noProvider; there is no
      // fallback to the active one.
      if (candidate->info().id == providerID) provider = candidate;
    }
  }
  if (!provider) {
    qCCritical(AppLogger::sync(), "No pricing provider with valid credentials configured");
    return {PriceSyncOutcome::Status::noProvider, {}, 0};
  }
  try {
    QList<PriceResult> results;
    // BrickLink is asked for a single combination, sold prices in the condition that fits the
    // user's copy, while other providers choose for themselves what fetchPrices returns.
    if (const auto brickLink = std::dynamic_pointer_cast<BrickLinkAdapter>(provider)) {
      results = brickLink->fetchPriceGuide(setNumber, {pricingCondition(catalogSetID)}, {PricingGuideType::sold});
    } else {
      results = provider->fetchPrices(setNumber);
    }
    // persistPriceResults reports its errors as text instead of throwing, which keeps a store
    // failure apart from the fetch errors handled in the catch below.
    if (const std::optional<QString> failure = persistPriceResults(results, provider->info().id, catalogSetID))
      return notSaved(*failure);
    qCInfo(AppLogger::sync(), "Synced %ld price guides for %s via %s", long(results.size()),
           utf8(setNumber).constData(), utf8(provider->info().id).constData());
    // An empty answer from the service also counts as stored, with a count of 0.
    return {PriceSyncOutcome::Status::stored, {}, results.size()};
  } catch (const std::exception& error) {
    qCCritical(AppLogger::sync(), "Failed to sync prices for %s: %s", utf8(setNumber).constData(), error.what());
    return failedPriceSync(error, provider->info().displayName);
  }
}

CatalogSyncService::PriceSyncOutcome CatalogSyncService::syncBrickLinkPriceGuide(const QString& setNumber,
                                                                                 const ObjectID& catalogSetID,
                                                                                 PricingCondition condition,
                                                                                 PricingGuideType guideType) {
  const auto brickLink = registry().brickLinkAdapter();
  if (!brickLink) {
    qCCritical(AppLogger::sync(), "BrickLink adapter unavailable");
    return {PriceSyncOutcome::Status::noProvider, {}, 0};
  }
  // Held in locals because both the success message and the one in the catch block need the texts.
  const QByteArray conditionText = utf8(rawValue(condition));
  const QByteArray guideText = utf8(rawValue(guideType));
  try {
    const QList<PriceResult> results = brickLink->fetchPriceGuide(setNumber, {condition}, {guideType});
    if (const std::optional<QString> failure = persistPriceResults(results, brickLink->info().id, catalogSetID))
      return notSaved(*failure);
    qCInfo(AppLogger::sync(), "Synced BrickLink %s/%s for %s", conditionText.constData(), guideText.constData(),
           utf8(setNumber).constData());
    return {PriceSyncOutcome::Status::stored, {}, results.size()};
  } catch (const std::exception& error) {
    qCCritical(AppLogger::sync(), "Failed to sync BrickLink %s/%s for %s: %s", conditionText.constData(),
               guideText.constData(), utf8(setNumber).constData(), error.what());
    return failedPriceSync(error, brickLink->info().displayName);
  }
}

// Decides which BrickLink price suits the user's copy. Suppose the earliest copy is in the trash,
// the next is built and a third is unopened: the trashed one is passed over, the built one gives
// used, and the third is not looked at. A missing set, or one with no copy outside the trash,
// gives new.
PricingCondition CatalogSyncService::pricingCondition(const ObjectID& catalogSetID) {
  const std::shared_ptr<ManagedObjectContext> context = store_.newBackgroundContext();
  const auto set = objectAs<CatalogSet>(*context, catalogSetID);
  if (!set) return PricingCondition::new_;
  QList<std::shared_ptr<BrickSet>> copies = set->brickSets();
  // The copies are an unordered set; the earliest added decides, so the answer is stable.
  std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
    // A copy without a date counts as the earliest; copies with equal dates keep the order they
    // were read in.
    return a->dateAdded().value_or(distantPast()) < b->dateAdded().value_or(distantPast());
  });
  for (const auto& copy : copies) {
    if (!copy->isTrashed())
      return isUsedBuiltStatus(copy->builtStatus()) ? PricingCondition::used : PricingCondition::new_;
  }
  return PricingCondition::new_;
}

std::optional<QString> CatalogSyncService::persistPriceResults(const QList<PriceResult>& results,
                                                               const QString& providerID,
                                                               const ObjectID& catalogSetID) {
  // Replacing guides is a read, a delete and an insert. Without a lock per set, two loads could
  // both read the old guides and each add its own, leaving duplicates. Loads for different sets do
  // not wait for each other.
  const KeyedLock::Guard priceGuard = priceLocks_.lock(catalogSetID.uriText());
  try {
    const std::shared_ptr<ManagedObjectContext> context = store_.newBackgroundContext();
    const auto set = objectAs<CatalogSet>(*context, catalogSetID);
    if (!set) return QStringLiteral("The set is no longer in the collection store.");

    // Holds the kinds this load brings, so that only those are replaced. A load with only used
    // sold prices leaves the same provider's guides for new sets in place.
    QSet<QString> replaced;
    for (const PriceResult& result : results)
      replaced.insert(guideKey(rawValue(result.condition), rawValue(result.guideType)));
    for (const auto& guide : set->cachedPriceGuides()) {
      const auto provider = guide->providerName();
      const auto condition = guide->conditionType();
      const auto guideType = guide->guideType();
      const bool sameKind =
          provider == providerID && condition && guideType && replaced.contains(guideKey(*condition, *guideType));
      // Guides of other providers are kept. A guide with no provider name can never match a later
      // load, so it is removed on any load, even one that brought no results.
      if (!provider || sameKind) context->deleteObject(guide.get());
    }

    for (const PriceResult& result : results) {
      auto guide = context->insert<CachedPriceGuide>();
      // The next load finds this row by comparing the stored name with the provider's ID, so the
      // results must carry that ID as their providerName for old guides to be replaced.
      guide->setProviderName(result.providerName);
      guide->setConditionType(rawValue(result.condition));
      guide->setGuideType(rawValue(result.guideType));
      guide->setAvgPrice(result.avgPrice);
      guide->setQtyAvgPrice(result.qtyAvgPrice);
      guide->setMinPrice(result.minPrice);
      guide->setMaxPrice(result.maxPrice);
      // A quantity the service did not give is stored as 0, so the row does not tell unknown from
      // none.
      guide->setQuantitySold(clamped<qint32>(result.quantitySold.value_or(0)));
      guide->setTotalQuantity(clamped<qint32>(result.totalQuantity.value_or(0)));
      guide->setCurrency(result.currency);
      guide->setLastFetchDate(result.fetchDate);
      guide->setForecastsJSON(CachedPriceGuideJSON::encodeForecasts(result.forecasts));
      guide->setGrowthRatesJSON(CachedPriceGuideJSON::encodeGrowthRates(result.growthRates));
      guide->setPriceDetailJSON(
          CachedPriceGuideJSON::encodePriceDetails(result.priceDetail.value_or(QList<PriceSale>())));
      guide->setCatalogSet(set.get());

      // The retail price is filled once and then left alone. Price and currency are taken together
      // from the first result that has both, since an amount without its currency could not be
      // read correctly.
      if (!set->retailPrice() && result.retailPrice && result.retailPriceCurrency) {
        set->setRetailPrice(result.retailPrice);
        set->setRetailPriceCurrency(result.retailPriceCurrency);
      }
      // Text that does not parse leaves the date empty, so a later result can still supply it.
      if (!set->dateLastAvailable() && result.retiredDate)
        set->setDateLastAvailable(parseRetiredDate(*result.retiredDate));
    }
    // The deletions and the new guides go to the store in this one save, after all results have
    // been converted.
    context->save();
    return std::nullopt;
  } catch (const std::exception& error) {
    qCCritical(AppLogger::sync(), "Failed to persist price results: %s", error.what());
    return QString::fromUtf8(error.what());
  }
}

// ---- Stale prices -------------------------------------------------------------------------

QList<CatalogSyncService::StaleEntry> CatalogSyncService::staleEntries() {
  QList<StaleEntry> entries;
  // Taken once, so that all guides are measured against the same moment however long the loop
  // runs.
  const QDateTime moment = now();
  try {
    const std::shared_ptr<ManagedObjectContext> context = store_.newBackgroundContext();
    // Only sets with at least one copy are considered; a catalog set nobody holds costs no price
    // calls.
    const auto sets = context->fetch<CatalogSet>(
        FetchRequest(CatalogSet::entityName(), Predicate::fromFormat(QStringLiteral("brickSets.@count > 0"))));
    for (const auto& set : sets) {
      const auto number = set->setNumber();
      if (!number) continue;
      const auto guides = set->cachedPriceGuides();
      // A set without guides is due at once and, having no oldest date, gets distantPast below,
      // which puts it at the front.
      bool stale = guides.isEmpty();
      std::optional<QDateTime> oldest;
      for (const auto& guide : guides) {
        const auto fetched = guide->lastFetchDate();
        if (!fetched) {
          // A guide without a date makes the set due but does not set its place in the queue; that
          // comes from the dated guides, if there are any.
          stale = true;
          continue;
        }
        // The limit is in seconds and the age in milliseconds. A guide exactly at the limit is
        // still fresh: with a limit of 3600 seconds, 3,600,000 ms passes and 3,600,001 ms is
        // stale.
        if (fetched->msecsTo(moment) > kStalenessSeconds * 1000) stale = true;
        if (!oldest || *fetched < *oldest) oldest = fetched;
      }
      if (stale) entries.append({set->objectID(), *number, oldest.value_or(distantPast())});
    }
  } catch (const ObjectStoreError& error) {
    qCCritical(AppLogger::sync(), "Failed to read the sets whose prices are due: %s", error.what());
    return {};
  }
  // A number the catalog lacks is no set a price service can be asked about as if it were known
  // (an import keeps such numbers as written).
  if (const std::shared_ptr<RebrickableCatalog> known = catalog()) {
    QStringList numbers;
    for (const StaleEntry& entry : std::as_const(entries)) numbers.append(entry.setNumber);
    QSet<QString> held;
    for (const auto& row : known->setsByNumbers(numbers)) held.insert(row.setNum);
    // The comparison is exact, so an entry stays only if its number is written just as the catalog
    // writes it.
    entries.removeIf([&](const StaleEntry& entry) { return !held.contains(entry.setNumber); });
  }
  // Oldest first, so that when the calls run out the most outdated prices have had their turn.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const StaleEntry& a, const StaleEntry& b) { return a.oldestFetch < b.oldestFetch; });
  return entries;
}

void CatalogSyncService::refreshStalePrices() {
  bool idle = false;
  // The exchange tests and sets the flag in one step, so of two simultaneous calls just one goes
  // on. The guard that clears the flag is created after this check; otherwise a turned-away call
  // would release the flag of the run in progress.
  if (!refreshing_.compare_exchange_strong(idle, true)) {
    qCInfo(AppLogger::sync(), "Skipping refreshStalePrices: another run is already in progress");
    return;
  }
  const auto done = qScopeGuard([this] { refreshing_ = false; });
  {
    const std::lock_guard lock(skipLock_);
    // Cleared before the stale sets are read, so an earlier run's note disappears even when this
    // run finds nothing to do. The lock is needed because refreshSkipNote can read the note from
    // another thread.
    skipped_.reset();
  }

  const QList<StaleEntry> entries = staleEntries();
  if (entries.isEmpty()) return;
  const auto provider = registry().activeProvider(true);
  if (!provider) {
    qCCritical(AppLogger::sync(), "No pricing provider with valid credentials configured");
    return;
  }

  if (provider->info().capabilities.contains(PricingCapability::bulkLookup())) {
    QStringList numbers;
    QHash<QString, ObjectID> ids;
    for (const StaleEntry& entry : entries) {
      numbers.append(entry.setNumber);
      // If two entries share a number the first one keeps it, which is the one with the older
      // fetch because the list is sorted.
      if (!ids.contains(entry.setNumber)) ids.insert(entry.setNumber, entry.objectID);
    }
    QList<PriceResult> results;
    try {
      results = provider->fetchPricesBatch(numbers);
    } catch (const std::exception& error) {
      qCCritical(AppLogger::sync(), "Bulk price refresh failed: %s", error.what());
      // A failure with calls left is only logged. With the budget gone, all the entries are noted
      // as skipped, since a bulk request has no partial progress to subtract.
      if (!provider->budget().hasBudget()) skipForToday(*provider, false, entries);
      return;
    }
    QHash<QString, QList<PriceResult>> bySet;
    // Results are grouped so that each set is persisted in one call. Persisting them singly would
    // let a second result of the same kind delete the first.
    for (const PriceResult& result : results) bySet[result.setNumber].append(result);
    for (auto group = bySet.begin(); group != bySet.end(); ++group) {
      // Results for numbers that were not asked for are ignored. A failed save is logged inside
      // persistPriceResults and does not stop the remaining sets.
      if (ids.contains(group.key())) persistPriceResults(group.value(), provider->info().id, ids.value(group.key()));
    }
    return;
  }
  refreshOneByOne(entries, *provider);
}

// BrickLink's refresh stops short of the day's limit, leaving the last calls for loads the user asks
// for; any service's stops once its calls are used up, since every further set would fail alike.
void CatalogSyncService::refreshOneByOne(const QList<StaleEntry>& entries, const PricingProvider& provider) {
  const bool capped = provider.info().id == QStringLiteral("bricklink");
  DailyCallBudget& budget = provider.budget();
  long refreshed = 0;
  for (qsizetype at = 0; at < entries.size(); ++at) {
    const StaleEntry& entry = entries[at];
    if (capped) {
      const qint64 usedToday = budget.usedToday();
      // Asks whether the next call would pass the cap: with a cap of 100, 99 used calls allow one
      // more and 100 stop the run.
      if (usedToday + 1 > kBrickLinkSoftCap) {
        qCInfo(
            AppLogger::sync(),
            "Stopping automated price refresh: BrickLink soft cap reached (%ld/%ld). Refreshed %ld of %ld stale sets.",
            long(usedToday), long(kBrickLinkSoftCap), refreshed, long(entries.size()));
        // The list from this index on includes the current entry, which has not been tried.
        // Stopping at index 3 of 10 notes 7 sets.
        return skipForToday(provider, true, entries.mid(at));
      }
    }
    // The order matters: the budget is checked before a call is spent, and again only if the load
    // failed. A failure with calls left moves on to the next set, while one that finds the budget
    // empty stops here and counts its own set among the skipped.
    if (!budget.hasBudget() || (syncPrices(entry.setNumber, entry.objectID).failed() && !budget.hasBudget())) {
      qCInfo(AppLogger::sync(),
             "Stopping automated price refresh: today's %s calls are used up. Refreshed %ld of %ld stale sets.",
             utf8(provider.info().displayName).constData(), refreshed, long(entries.size()));
      return skipForToday(provider, false, entries.mid(at));
    }
    ++refreshed;
  }
}

void CatalogSyncService::skipForToday(const PricingProvider& provider, bool softCap, const QList<StaleEntry>& entries) {
  // The note is built before the lock is taken, so readers wait only for the move. The day comes
  // from the provider's budget and later decides when the note expires.
  RefreshSkip skip{provider.info().displayName, provider.budget().snapshot().day, softCap, {}};
  for (const StaleEntry& entry : entries) skip.setNumbers.insert(entry.setNumber);
  const std::lock_guard lock(skipLock_);
  skipped_ = std::move(skip);
}

std::optional<QString> CatalogSyncService::refreshSkipNote(const QString& setNumber) const {
  const std::lock_guard lock(skipLock_);
  // The note holds only for the day it was made: once dayString(now()) differs, it is no longer
  // shown, even if no new refresh has cleared it.
  if (!skipped_ || !skipped_->setNumbers.contains(setNumber) || skipped_->day != DailyCallBudget::dayString(now()))
    return std::nullopt;
  // The text depends on why the run stopped: at the soft cap some calls were left for the user,
  // otherwise the daily limit was reached.
  return localizedFormat(skipped_->softCap ? QStringLiteral("priceSync.refreshLeftCalls %@")
                                           : QStringLiteral("priceFailure.dailyLimit %@"),
                         {skipped_->serviceName});
}

}  // namespace pellworth
