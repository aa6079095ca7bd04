#include "Services/MinifigSync.h"

#include "AppLogger.h"
#include "CatalogError.h"
#include "CollectionEnums.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ContextCancellation.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "UserDefaults.h"

#include <algorithm>
#include <mutex>

namespace pellworth {

namespace {

const QString kSet = rawValue(MinifigSourceType::set);
const QString kExternal = rawValue(MinifigSourceType::external);

QDateTime currentTime(const std::function<QDateTime()>& now) { return now ? now() : QDateTime::currentDateTimeUtc(); }

// The catalog's figures of each set, read once. A collection of many sets takes seconds of
// reads, so each heeds the environment's cancellation when one is given.
class InventoryMinifigs {
 public:
  explicit InventoryMinifigs(const RebrickableCatalog& catalog, const MinifigSyncEnvironment* environment = nullptr)
      : catalog_(catalog), environment_(environment) {}
  const QList<RebrickableCatalog::InventoryMinifigResult>& operator()(const QString& setNumber) {
    auto found = inventories_.find(setNumber);
    if (found == inventories_.end()) {
      if (environment_) environment_->reach(ImportStage::figureCounts);
      found = inventories_.insert(setNumber, catalog_.inventoryMinifigs(setNumber));
    }
    return *found;
  }

 private:
  const RebrickableCatalog& catalog_;
  const MinifigSyncEnvironment* environment_;
  QHash<QString, QList<RebrickableCatalog::InventoryMinifigResult>> inventories_;
};

// An untrashed copy of a set, as plain values: a whole collection of copies as objects would cost
// more than the sync itself.
struct CopyOfSet {
  ObjectID id;
  QString setNumber;
};

// Throws ObjectStoreError when the copies or their sets cannot be read.
QList<CopyOfSet> untrashedCopiesOfSets(ManagedObjectContext& context) {
  QHash<qint64, QString> setNumbers;
  context.fetchValues(FetchRequest(CatalogSet::entityName()), {QStringLiteral("setNumber")},
                      [&](const ObjectID& id, const QVariantList& values) {
                        if (values[0].isValid()) setNumbers.insert(id.primaryKey(), values[0].toString());
                      });
  QList<CopyOfSet> copies;
  context.fetchValues(
      FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("isTrashed == NO"))),
      {QStringLiteral("catalogSet")}, [&](const ObjectID& id, const QVariantList& values) {
        if (!values[0].isValid()) return;
        const auto number = setNumbers.constFind(values[0].value<ObjectID>().primaryKey());
        if (number != setNumbers.constEnd()) copies.append({id, *number});
      });
  return copies;
}

ExpectedMinifigCounts expectedMinifigCounts(const QList<CopyOfSet>& copies, InventoryMinifigs& inventory) {
  ExpectedMinifigCounts counts;
  for (const auto& copy : copies)
    for (const auto& line : inventory(copy.setNumber)) counts[line.figNum] += std::max(line.quantity, 1);
  return counts;
}

int countFigures(ManagedObjectContext& context, const QString& format, const QVariantList& arguments) {
  return context.count(FetchRequest(MinifigCollectionItem::entityName(), Predicate::fromFormat(format, arguments)));
}

QList<std::shared_ptr<MinifigCollectionItem>> figuresOf(const BrickSet& copy, ManagedObjectContext& context) {
  return context.fetch<MinifigCollectionItem>(
      FetchRequest(MinifigCollectionItem::entityName(),
                   Predicate::fromFormat(QStringLiteral("sourceBrickSet == %@"), {QVariant(copy.objectID())})));
}

// A figure line of a copy's set whose records fall short: records `from` to `to` are missing.
struct MissingFigures {
  QString figNum;
  int from = 0;
  int to = 0;
};

// The lines whose records the copy lacks, given how many records of a figure the copy has and
// how many owned records of it the collection holds.
template <typename OfCopy, typename Owned>
QList<MissingFigures> missingFigures(const QList<RebrickableCatalog::InventoryMinifigResult>& lines,
                                     const ExpectedMinifigCounts& expected, OfCopy ofCopy, Owned owned) {
  QList<MissingFigures> missing;
  for (const auto& line : lines) {
    const int perCopy = std::max(line.quantity, 1);
    const int ofThisCopy = ofCopy(line.figNum);
    if (ofThisCopy >= perCopy) continue;
    if (owned(line.figNum) >= expected.value(line.figNum, perCopy)) continue;
    missing.append({line.figNum, ofThisCopy, perCopy});
  }
  return missing;
}

void makeFigures(BrickSet& copy, const QString& setNumber, const QList<MissingFigures>& missing,
                 ManagedObjectContext& context, const MinifigSyncEnvironment& environment) {
  for (const MissingFigures& line : missing) {
    const auto figure = environment.catalog->minifig(line.figNum);
    for (int n = line.from; n < line.to; ++n) {
      auto item = context.insert<MinifigCollectionItem>();
      item->setFigNum(line.figNum);
      item->setName(figure ? std::optional(figure->name) : std::nullopt);
      item->setNumParts(figure ? figure->numParts : 0);
      item->setImgURL(figure ? figure->imgURL : std::nullopt);
      item->setDateAdded(currentTime(environment.now));
      item->setQuantity(1);
      item->setSourceSetNumber(setNumber);
      item->setSourceType(kSet);
      item->setSourceBrickSet(&copy);
    }
  }
}

// The counts the per-copy sync asks the store for, read in one pass and kept up to date as
// records are made, so syncing many copies costs no query per figure and copy.
class FigureCounts {
 public:
  // Throws ObjectStoreError when the records cannot be read.
  explicit FigureCounts(ManagedObjectContext& context) {
    context.fetchValues(FetchRequest(MinifigCollectionItem::entityName()),
                        {QStringLiteral("figNum"), QStringLiteral("sourceBrickSet"), QStringLiteral("isWishlisted"),
                         QStringLiteral("isTrashed")},
                        [&](const ObjectID&, const QVariantList& values) {
                          if (!values[0].isValid()) return;
                          const QString figNum = values[0].toString();
                          if (values[1].isValid()) ++ofCopy_[{figNum, values[1].value<ObjectID>().primaryKey()}];
                          if (!values[2].toBool() && !values[3].toBool()) ++owned_[figNum];
                        });
  }
  int ofCopy(const QString& figNum, qint64 copyKey) const { return ofCopy_.value({figNum, copyKey}); }
  int owned(const QString& figNum) const { return owned_.value(figNum); }
  // Records made for a copy the sync visits once: owned and untrashed.
  void add(const QList<MissingFigures>& made) {
    for (const auto& line : made) owned_[line.figNum] += line.to - line.from;
  }

 private:
  QHash<QPair<QString, qint64>, int> ofCopy_;
  QHash<QString, int> owned_;
};

// The figures of many copies, stored as rows in batches: no object of them is ever made, and
// inside a transaction other contexts hear of them once, at its commit. The catalog is asked for
// each figure once.
class FigureRows {
 public:
  FigureRows(ManagedObjectContext& context, const MinifigSyncEnvironment& environment)
      : context_(context), environment_(environment) {}

  void add(const ObjectID& copy, const QString& setNumber, const QList<MissingFigures>& missing) {
    for (const MissingFigures& line : missing) {
      const auto& figure = catalogFigure(line.figNum);
      for (int n = line.from; n < line.to; ++n) {
        rows_.append({line.figNum, figure ? QVariant(figure->name) : QVariant(), figure ? figure->numParts : 0,
                      figure && figure->imgURL ? QVariant(*figure->imgURL) : QVariant(),
                      currentTime(environment_.now), 1, setNumber, kSet, QVariant(copy)});
        if (rows_.size() >= kRowsPerBatch) flush();
      }
    }
  }
  void flush() {
    if (rows_.isEmpty()) return;
    environment_.reach(ImportStage::figures);
    static const QStringList keys = {
        QStringLiteral("figNum"),     QStringLiteral("name"),     QStringLiteral("numParts"),
        QStringLiteral("imgURL"),     QStringLiteral("dateAdded"), QStringLiteral("quantity"),
        QStringLiteral("sourceSetNumber"), QStringLiteral("sourceType"), QStringLiteral("sourceBrickSet")};
    context_.insertValues(MinifigCollectionItem::entityName(), keys, rows_);
    rows_.clear();
  }

 private:
  static constexpr qsizetype kRowsPerBatch = 5000;

  const std::optional<RebrickableCatalog::CatalogMinifigResult>& catalogFigure(const QString& figNum) {
    auto found = figures_.find(figNum);
    if (found == figures_.end()) found = figures_.insert(figNum, environment_.catalog->minifig(figNum));
    return *found;
  }

  ManagedObjectContext& context_;
  const MinifigSyncEnvironment& environment_;
  QHash<QString, std::optional<RebrickableCatalog::CatalogMinifigResult>> figures_;
  QList<QVariantList> rows_;
};

bool saved(ManagedObjectContext& context, const CancellationToken& cancellation) {
  try {
    context.save();
    return true;
  } catch (const ObjectStoreError& error) {
    if (cancellation.isCancelled()) throw;  // the cancellation's, no failure
    qCCritical(AppLogger::sync(), "Failed to save the collection's minifigures: %s", error.what());
    return false;
  }
}

void syncAllMinifigs(ManagedObjectContext& context, const MinifigSyncEnvironment& environment) {
  environment.reach(ImportStage::figureCounts);
  UserDefaults& defaults = environment.defaults ? *environment.defaults : UserDefaults::standard();
  // Before the repair, which would link them to another copy of their set. Done once: since then
  // a copy's figures leave the store with it, and any trashed figure left is one the trash lists.
  if (!defaults.get<bool>(AppSettingsKeys::kOrphanedMinifigsRemoved).value_or(false)) {
    removeOrphanedTrashedMinifigs(context);
    defaults.set(AppSettingsKeys::kOrphanedMinifigsRemoved, true);
  }
  const bool migrating = !defaults.get<bool>(AppSettingsKeys::kMinifigMigrationDone).value_or(false);
  // Every read below throws before the flag is set: a repair made from reads that failed would
  // leave figures unlinked for good. An interrupted run repeats the (idempotent) repair.
  if (migrating) migrateLegacyMinifigs(context);
  QList<CopyOfSet> copies;
  std::optional<InventoryMinifigs> inventory;
  ExpectedMinifigCounts expected;
  std::optional<FigureCounts> counts;
  if (environment.catalog) {
    copies = untrashedCopiesOfSets(context);
    // Each set's figures are read from the catalog once, for the expected counts and the copies.
    inventory.emplace(*environment.catalog, &environment);
    expected = expectedMinifigCounts(copies, *inventory);
    // Every count is read before the first record is made (as for one copy).
    counts.emplace(context);
  }
  // The repair and the caller's changes first; on failure they stay pending. The flag follows
  // a successful save.
  if (!saved(context, environment.cancellation)) return;
  if (migrating) defaults.set(AppSettingsKeys::kMinifigMigrationDone, true);
  if (copies.isEmpty()) return;
  try {
    context.performInTransaction([&] {
      FigureRows rows(context, environment);
      for (const auto& copy : std::as_const(copies)) {
        const auto missing = missingFigures(
            (*inventory)(copy.setNumber), expected,
            [&](const QString& figNum) { return counts->ofCopy(figNum, copy.id.primaryKey()); },
            [&](const QString& figNum) { return counts->owned(figNum); });
        rows.add(copy.id, copy.setNumber, missing);
        counts->add(missing);
      }
      rows.flush();
    });
  } catch (const ObjectStoreError& error) {
    if (environment.cancellation.isCancelled()) throw;
    qCCritical(AppLogger::sync(), "Failed to save the collection's minifigures: %s", error.what());
  }
}

}  // namespace

MinifigSyncEnvironment MinifigSyncEnvironment::standard() {
  return {RebrickableCatalog::shared(), &UserDefaults::standard(), {}};
}

void MinifigSyncEnvironment::reach(ImportStage stage) const {
  if (stageReached) stageReached(stage);
  if (cancellation.isCancelled()) throw CancelledError();
}

void syncCollectionMinifigs(ManagedObjectContext& context) {
  syncCollectionMinifigs(context, MinifigSyncEnvironment::standard());
}

void syncCollectionMinifigs(ManagedObjectContext& context, const MinifigSyncEnvironment& environment) {
  // The store's statements heed the cancellation too: a long read or batch stops where it stands.
  std::optional<ContextCancellation> heeded;
  if (environment.cancellation.canBeCancelled()) heeded.emplace(context, environment.cancellation);
  try {
    syncAllMinifigs(context, environment);
  } catch (const ObjectStoreError&) {
    if (environment.cancellation.isCancelled()) throw CancelledError();
    throw;
  }
}

void syncCollectionMinifigsInOwnContext(PersistenceController& store) {
  syncCollectionMinifigsInOwnContext(store, MinifigSyncEnvironment::standard());
}

namespace {

void syncInOwnContext(PersistenceController& store, const MinifigSyncEnvironment& environment) {
  try {
    const std::shared_ptr<ManagedObjectContext> context = store.newBackgroundContext();
    syncCollectionMinifigs(*context, environment);
  } catch (const CancelledError&) {
    qCInfo(AppLogger::sync(), "The collection's minifigures are left to the next start");
  } catch (const std::exception& error) {
    qCCritical(AppLogger::sync(), "Failed to sync the collection's minifigures: %s", error.what());
  }
}

}  // namespace

void syncCollectionMinifigsInOwnContext(PersistenceController& store, const MinifigSyncEnvironment& environment) {
  // Each run counts what the store holds; a run beside another would not see the rows the other
  // has not saved yet and would create them a second time. So runs go one after another, yet no
  // worker waits for another's: a run asked for while one is under way is left to that one's
  // thread, which runs it next.
  struct Runs {
    std::mutex mutex;  // over the queue only
    bool running = false;
    QList<std::function<void()>> queued;
  };
  static Runs runs;
  {
    const std::lock_guard lock(runs.mutex);
    runs.queued.append([&store, environment] { syncInOwnContext(store, environment); });
    if (std::exchange(runs.running, true)) return;
  }
  for (;;) {
    std::function<void()> run;
    {
      const std::lock_guard lock(runs.mutex);
      if (runs.queued.isEmpty()) {
        runs.running = false;
        return;
      }
      run = runs.queued.takeFirst();
    }
    run();
  }
}

ExpectedMinifigCounts expectedMinifigCounts(ManagedObjectContext& context, const RebrickableCatalog& catalog) {
  InventoryMinifigs inventories(catalog);
  return expectedMinifigCounts(untrashedCopiesOfSets(context), inventories);
}

void syncMinifigsForBrickSet(BrickSet& copy, ManagedObjectContext& context,
                             const std::optional<ExpectedMinifigCounts>& expectedCounts) {
  syncMinifigsForBrickSet(copy, context, expectedCounts, MinifigSyncEnvironment::standard());
}

void syncMinifigsForBrickSet(BrickSet& copy, ManagedObjectContext& context,
                             const std::optional<ExpectedMinifigCounts>& expectedCounts,
                             const MinifigSyncEnvironment& environment) {
  const auto setNumber = copy.setNumber();
  if (!setNumber || !environment.catalog) return;
  const RebrickableCatalog& catalog = *environment.catalog;
  const auto lines = catalog.inventoryMinifigs(*setNumber);
  if (lines.isEmpty()) return;
  // Every count is read before the first record is made: a count that cannot be read would
  // otherwise read as none and make records the collection already holds.
  QList<MissingFigures> missing;
  try {
    const ExpectedMinifigCounts expected = expectedCounts ? *expectedCounts : expectedMinifigCounts(context, catalog);
    missing = missingFigures(
        lines, expected,
        [&](const QString& figNum) {
          return countFigures(context, QStringLiteral("figNum == %@ AND sourceBrickSet == %@"),
                              {figNum, QVariant(copy.objectID())});
        },
        [&](const QString& figNum) {
          return countFigures(context, QStringLiteral("figNum == %@ AND isWishlisted == NO AND isTrashed == NO"),
                              {figNum});
        });
  } catch (const ObjectStoreError& error) {
    qCCritical(AppLogger::sync(), "Failed to read the minifigures of %s: %s", qUtf8Printable(*setNumber), error.what());
    throw;  // the caller must not store the copy as if it had no figures
  }
  makeFigures(copy, *setNumber, missing, context, environment);
}

void migrateLegacyMinifigs(ManagedObjectContext& context) {
  const auto items = context.fetch<MinifigCollectionItem>(FetchRequest(MinifigCollectionItem::entityName()));
  for (const auto& item : items) {
    const auto setNumber = item->sourceSetNumber();
    if (!item->sourceType()) item->setSourceType(setNumber ? kSet : kExternal);
    if (!setNumber || item->sourceBrickSet()) continue;
    const auto copies = context.fetch<BrickSet>(FetchRequest(
        BrickSet::entityName(),
        Predicate::fromFormat(QStringLiteral("catalogSet.setNumber == %@ AND isTrashed == NO"), {*setNumber}),
        {{QStringLiteral("dateAdded"), true}}, 1));
    if (!copies.isEmpty()) item->setSourceBrickSet(copies.first().get());
  }
}

void removeOrphanedTrashedMinifigs(ManagedObjectContext& context) {
  const FetchRequest orphans(
      MinifigCollectionItem::entityName(),
      Predicate::fromFormat(QStringLiteral("isTrashed == YES AND sourceBrickSet == nil AND sourceType == %@"), {kSet}));
  // A store without any is left untouched: every other context would hear of an empty change.
  if (context.count(orphans) > 0) context.executeBatchDelete({orphans});
}

void propagateDisposalToMinifigs(const BrickSet& copy, ManagedObjectContext& context) {
  for (const auto& figure : figuresOf(copy, context)) {
    if (copy.isDisposed()) {
      figure->setIsDisposed(true);
      figure->setDisposalType(copy.disposalType());
      figure->setDisposalDate(copy.disposalDate());
      figure->setDisposalNotes(copy.disposalNotes());
      figure->setDisposalPrice(std::nullopt);
    } else {
      figure->setIsDisposed(false);
      figure->setDisposalType(std::nullopt);
      figure->setDisposalDate(std::nullopt);
      figure->setDisposalPrice(std::nullopt);
      figure->setDisposalCurrency(std::nullopt);
      figure->setDisposalNotes(std::nullopt);
    }
  }
}

void propagateTrashToMinifigs(const BrickSet& copy, ManagedObjectContext& context,
                              const std::function<QDateTime()>& now) {
  const auto figures = figuresOf(copy, context);
  const std::optional<QDateTime> trashedDate =
      copy.isTrashed() ? std::optional(copy.trashedDate().value_or(currentTime(now))) : std::nullopt;
  for (const auto& figure : figures) {
    figure->setIsTrashed(copy.isTrashed());
    figure->setTrashedDate(trashedDate);
  }
}

}  // namespace pellworth
