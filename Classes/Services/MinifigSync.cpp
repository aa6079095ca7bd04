#include "Services/MinifigSync.h"

#include "AppLogger.h"
#include "CollectionEnums.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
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

// The catalog's figures of each set, read once.
class InventoryMinifigs {
 public:
  explicit InventoryMinifigs(const RebrickableCatalog& catalog) : catalog_(catalog) {}
  const QList<RebrickableCatalog::InventoryMinifigResult>& operator()(const QString& setNumber) {
    auto found = inventories_.find(setNumber);
    if (found == inventories_.end()) found = inventories_.insert(setNumber, catalog_.inventoryMinifigs(setNumber));
    return *found;
  }

 private:
  const RebrickableCatalog& catalog_;
  QHash<QString, QList<RebrickableCatalog::InventoryMinifigResult>> inventories_;
};

ExpectedMinifigCounts expectedMinifigCounts(const QList<std::shared_ptr<BrickSet>>& copies,
                                            InventoryMinifigs& inventory) {
  ExpectedMinifigCounts counts;
  for (const auto& copy : copies) {
    const auto setNumber = copy->setNumber();
    if (!setNumber) continue;
    for (const auto& line : inventory(*setNumber)) counts[line.figNum] += std::max(line.quantity, 1);
  }
  return counts;
}

QList<std::shared_ptr<BrickSet>> fetchUntrashedCopies(ManagedObjectContext& context) {
  return context.fetch<BrickSet>(
      FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("isTrashed == NO"))));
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

// The counts the per-copy sync asks the store for, read in one fetch and kept up to date as
// records are made, so syncing many copies costs no query per figure and copy.
class FigureCounts {
 public:
  // Throws ObjectStoreError when the records cannot be read.
  explicit FigureCounts(ManagedObjectContext& context) {
    const auto records = context.fetchValues(FetchRequest(MinifigCollectionItem::entityName()),
                                             {QStringLiteral("figNum"), QStringLiteral("sourceBrickSet"),
                                              QStringLiteral("isWishlisted"), QStringLiteral("isTrashed")});
    for (const auto& record : records) {
      if (!record.values[0].isValid()) continue;
      const QString figNum = record.values[0].toString();
      if (record.values[1].isValid()) ++ofCopy_[{figNum, record.values[1].value<ObjectID>().primaryKey()}];
      if (!record.values[2].toBool() && !record.values[3].toBool()) ++owned_[figNum];
    }
  }
  int ofCopy(const QString& figNum, const BrickSet& copy) const {
    return ofCopy_.value({figNum, copy.objectID().primaryKey()});
  }
  int owned(const QString& figNum) const { return owned_.value(figNum); }
  // Records made for the copy: owned, untrashed and sourced from it.
  void add(const QList<MissingFigures>& made, const BrickSet& copy) {
    for (const auto& line : made) {
      ofCopy_[{line.figNum, copy.objectID().primaryKey()}] += line.to - line.from;
      owned_[line.figNum] += line.to - line.from;
    }
  }

 private:
  QHash<QPair<QString, qint64>, int> ofCopy_;
  QHash<QString, int> owned_;
};

bool saved(ManagedObjectContext& context) {
  try {
    context.save();
    return true;
  } catch (const ObjectStoreError& error) {
    qCCritical(AppLogger::sync(), "Failed to save the collection's minifigures: %s", error.what());
    return false;
  }
}

}  // namespace

MinifigSyncEnvironment MinifigSyncEnvironment::standard() {
  return {RebrickableCatalog::shared(), &UserDefaults::standard(), {}};
}

void syncCollectionMinifigs(ManagedObjectContext& context) {
  syncCollectionMinifigs(context, MinifigSyncEnvironment::standard());
}

void syncCollectionMinifigs(ManagedObjectContext& context, const MinifigSyncEnvironment& environment) {
  UserDefaults& defaults = environment.defaults ? *environment.defaults : UserDefaults::standard();
  const bool migrating = !defaults.get<bool>(AppSettingsKeys::kMinifigMigrationDone).value_or(false);
  // Every read below throws before the flag is set: a repair made from reads that failed would
  // leave figures unlinked for good. An interrupted run repeats the (idempotent) repair.
  if (migrating) migrateLegacyMinifigs(context);
  if (environment.catalog) {
    const auto copies = fetchUntrashedCopies(context);
    // Each set's figures are read from the catalog once, for the expected counts and the copies.
    InventoryMinifigs inventory(*environment.catalog);
    const ExpectedMinifigCounts expected = expectedMinifigCounts(copies, inventory);
    // Every count is read before the first record is made (as for one copy).
    FigureCounts counts(context);
    for (const auto& copy : copies) {
      const auto setNumber = copy->setNumber();
      if (!setNumber) continue;
      const auto missing = missingFigures(
          inventory(*setNumber), expected, [&](const QString& figNum) { return counts.ofCopy(figNum, *copy); },
          [&](const QString& figNum) { return counts.owned(figNum); });
      makeFigures(*copy, *setNumber, missing, context, environment);
      counts.add(missing, *copy);
    }
  }
  // The flag follows a successful save.
  if (saved(context) && migrating) defaults.set(AppSettingsKeys::kMinifigMigrationDone, true);
}

void syncCollectionMinifigsInOwnContext(PersistenceController& store) {
  syncCollectionMinifigsInOwnContext(store, MinifigSyncEnvironment::standard());
}

void syncCollectionMinifigsInOwnContext(PersistenceController& store, const MinifigSyncEnvironment& environment) {
  // Each run counts what the store holds; a run beside another would not see the rows the other
  // has not saved yet and would create them a second time.
  static std::mutex oneRunAtATime;
  const std::lock_guard lock(oneRunAtATime);
  try {
    const std::shared_ptr<ManagedObjectContext> context = store.newBackgroundContext();
    syncCollectionMinifigs(*context, environment);
  } catch (const std::exception& error) {
    qCCritical(AppLogger::sync(), "Failed to sync the collection's minifigures: %s", error.what());
  }
}

ExpectedMinifigCounts expectedMinifigCounts(ManagedObjectContext& context, const RebrickableCatalog& catalog) {
  InventoryMinifigs inventories(catalog);
  return expectedMinifigCounts(fetchUntrashedCopies(context), inventories);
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
