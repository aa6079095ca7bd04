/*
 * Keeps the state of one figure's page from three sources: a live list of owned copies, a count of
 * wishlist records, and catalog facts loaded once in the background. The first wishlist count is
 * made directly in the constructor, and later ones run on a worker after store changes; both end
 * in applyWishlistCount(), which decides which signals are due. Actions change objects in the view
 * context, save, and then update the page's own state without waiting for the background read.
 * Without a view context there is no owned list, the counts stay 0 and the actions do nothing.
 */
#include "ViewModels/Minifigs/MinifigDetailViewModel.h"

#include "AppLogger.h"
#include "Concurrency/BackgroundWork.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "Services/CaughtFailure.h"
#include "Services/OwnedCopyOperations.h"
#include "ViewModels/Shell/NavigationRequests.h"

#include <QSet>

namespace pellworth {

namespace {

// Ascending dates put the oldest copy in row 0, which is the row selectFirstCopy() takes.
FetchRequest ownedCopies(const QString& figNum) {
  return FetchRequest(
      MinifigCollectionItem::entityName(),
      Predicate::fromFormat(QStringLiteral("figNum == %@ AND isWishlisted == NO AND isTrashed == NO"), {figNum}),
      {SortDescriptor(QStringLiteral("dateAdded"), true)});
}

// Counting uses the default limit, while the toggle passes 1 because it deletes a single record.
// No sort is given, so this request does not fix which record comes first.
FetchRequest wishlistRecords(const QString& figNum, int limit = 0) {
  return FetchRequest(MinifigCollectionItem::entityName(),
                      Predicate::fromFormat(QStringLiteral("figNum == %@ AND isWishlisted == YES"), {figNum}), {},
                      limit);
}

}  // namespace

OwnedMinifigListModel::OwnedMinifigListModel(ManagedObjectContext& context, const QString& figNum, QObject* parent)
    : StoreListModel(context, ownedCopies(figNum), parent) {}

// The cast gives null for an object of another class, so callers have to check the result.
std::shared_ptr<MinifigCollectionItem> OwnedMinifigListModel::item(int row) const {
  return std::dynamic_pointer_cast<MinifigCollectionItem>(object(row));
}

MinifigDetailViewModel::MinifigDetailViewModel(CatalogMinifigResult minifig, Environment environment, QObject* parent)
    : QObject(parent), minifig_(std::move(minifig)), environment_(std::move(environment)) {
  if (ManagedObjectContext* context = environment_.viewContext) {
    owned_ = new OwnedMinifigListModel(*context, minifig_.figNum, this);
    // Taken before the signals are connected, so the rows already there are not announced as a
    // change.
    lastOwnedCount_ = ownedCount();
    // Three model signals lead here and a reset may leave the number as it was; comparing with the
    // last count keeps ownedCountChanged() for real changes.
    const auto recount = [this] {
      if (ownedCount() == lastOwnedCount_) return;
      lastOwnedCount_ = ownedCount();
      emit ownedCountChanged();
    };
    connect(owned_, &QAbstractItemModel::rowsInserted, this, recount);
    connect(owned_, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(owned_, &QAbstractItemModel::modelReset, this, recount);
    connect(owned_, &StoreListModel::readFailureChanged, this, &MinifigDetailViewModel::readFailureChanged);
    // Not filtered by entity: any change the context reports starts a new count.
    connect(context, &ManagedObjectContext::objectsDidChange, this,
            &MinifigDetailViewModel::recountWishlistInBackground);
    // Counted on this thread so that isWishlisted() already has its answer, or readFailure() its
    // reason, when the constructor returns.
    recountWishlist();
  }
  // The worker's lambda holds this shared pointer, so the catalog outlives the read even if its
  // source lets go of it. With no catalog the worker still answers, with empty facts.
  const std::shared_ptr<RebrickableCatalog> catalog =
      environment_.catalog ? environment_.catalog() : RebrickableCatalog::shared();
  runInBackground(
      this, [catalog, figNum = minifig_.figNum] { return loadFacts(catalog.get(), figNum); },
      [this](CatalogFacts facts) {
        facts_ = std::move(facts);
        emit factsChanged();
      });
}

QDateTime MinifigDetailViewModel::now() const {
  return environment_.now ? environment_.now() : QDateTime::currentDateTimeUtc();
}

int MinifigDetailViewModel::ownedCount() const { return owned_ ? owned_->rowCount() : 0; }

// One reason is given at a time, and a wishlist failure hides one of the copies' list.
std::optional<QString> MinifigDetailViewModel::readFailure() const {
  if (wishlistReadFailure_) return wishlistReadFailure_;
  return owned_ ? owned_->readFailure() : std::nullopt;
}

namespace {

// Takes all it needs as arguments and touches no page state, because it runs both on the page's
// thread and on a worker.
std::variant<int, QString> countWishlist(ManagedObjectContext& context, const QString& figNum) {
  try {
    return context.count(wishlistRecords(figNum));
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[MinifigPage] wishlist count failed:" << error.message();
    return error.message();
  }
}

}  // namespace

// Needs a view context, which it dereferences unchecked; the constructor and toggleWishlist() test
// for one before they call it.
void MinifigDetailViewModel::recountWishlist() {
  wishlistCounts_.supersede();  // an older count must not land over this one
  applyWishlistCount(countWishlist(*environment_.viewContext, minifig_.figNum));
}

void MinifigDetailViewModel::recountWishlistInBackground() {
  wishlistCounts_.run(withWorkerContext(*environment_.viewContext,
                                        [figNum = minifig_.figNum](ManagedObjectContext& reader) {
                                          return countWishlist(reader, figNum);
                                        }),
                      [this](std::variant<int, QString> counted) { applyWishlistCount(counted); });
}

void MinifigDetailViewModel::applyWishlistCount(const std::variant<int, QString>& counted) {
  if (const QString* failure = std::get_if<QString>(&counted)) {
    // The last known state stays, marked unknown: read as 0, the toggle would add a second record.
    if (wishlistReadFailure_ == *failure) return;
    wishlistReadFailure_ = *failure;
    emit readFailureChanged();
    return;
  }
  // A successful count clears an earlier failure, and the exchange tells whether there was one to
  // announce.
  if (std::exchange(wishlistReadFailure_, std::nullopt)) emit readFailureChanged();
  const int count = std::get<int>(counted);
  if (count == wishlistCount_) return;
  // Listeners hear of the yes-or-no state, not the number: going from 1 record to 2 is stored
  // silently, going from 1 to 0 emits.
  const bool was = isWishlisted();
  wishlistCount_ = count;
  if (was != isWishlisted()) emit wishlistChanged();
}

void MinifigDetailViewModel::setSelectedTab(MinifigTab tab) {
  if (selectedTab_ == tab) return;
  selectedTab_ = tab;
  emit selectedTabChanged();
}

QList<MinifigDetailViewModel::MinifigTab> MinifigDetailViewModel::tabs() const {
  if (ownedCount() > 0) return {MinifigTab::overview, MinifigTab::parts, MinifigTab::inventory};
  return {MinifigTab::overview, MinifigTab::parts};
}

void MinifigDetailViewModel::setSelectedInstanceID(const std::optional<ObjectID>& id) {
  if (selectedInstanceID_ == id) return;
  selectedInstanceID_ = id;
  emit selectedInstanceIDChanged();
}

// Searches the owned list, not the store, so the id of a wish-listed or trashed record gives null
// once the list has dropped it.
std::shared_ptr<MinifigCollectionItem> MinifigDetailViewModel::ownedItem(const ObjectID& id) const {
  if (!owned_) return nullptr;
  const int row = owned_->row(id);
  return row < 0 ? nullptr : owned_->item(row);
}

std::shared_ptr<MinifigCollectionItem> MinifigDetailViewModel::selectedInstance() const {
  return selectedInstanceID_ ? ownedItem(*selectedInstanceID_) : nullptr;
}

void MinifigDetailViewModel::selectFirstCopy() {
  if (!selectedInstanceID_ && ownedCount() > 0) setSelectedInstanceID(owned_->objectID(0));
}

// Inserts into the context without saving, so the caller must save. Needs a view context. The
// wishlist flag is left to the caller: addCopy() keeps the new object's default and
// toggleWishlist() sets it.
std::shared_ptr<MinifigCollectionItem> MinifigDetailViewModel::newItem() const {
  auto item = environment_.viewContext->insert<MinifigCollectionItem>();
  item->setFigNum(minifig_.figNum);
  item->setName(minifig_.name);
  item->setNumParts(qint32(minifig_.numParts));
  item->setImgURL(minifig_.imgURL);
  item->setDateAdded(now());
  item->setQuantity(1);
  item->setSourceType(rawValue(MinifigSourceType::external));
  return item;
}

std::optional<QString> MinifigDetailViewModel::addCopy() {
  if (!environment_.viewContext) return std::nullopt;
  const std::shared_ptr<MinifigCollectionItem> item = newItem();
  const ObjectID id = item->objectID();
  if (auto error = OwnedCopyOperations::save(*environment_.viewContext, "a new minifigure copy")) return error;
  // The list is handed the copy before the selection changes, because selectedInstance() looks the
  // selected id up in that list.
  owned_->takeSaved(item);
  setSelectedInstanceID(id);
  return std::nullopt;
}

std::optional<QString> MinifigDetailViewModel::toggleWishlist() {
  ManagedObjectContext* context = environment_.viewContext;
  if (!context) return std::nullopt;
  // An earlier failure is given one fresh count here. If that fails too, the toggle refuses, since
  // it could not tell adding from deleting.
  if (wishlistReadFailure_) recountWishlist();
  if (wishlistReadFailure_) return wishlistReadFailure_;
  int change = 0;
  const std::optional<QString> failure =
      caughtFailure("[MinifigPage] changing the wishlist", [&]() -> std::optional<QString> {
        if (!isWishlisted()) {
          newItem()->setIsWishlisted(true);
        } else {
          const QList<ObjectPtr> first = context->fetch(wishlistRecords(minifig_.figNum, 1));
          // The record is already gone, so there is nothing to save and change stays 0.
          if (first.isEmpty()) return std::nullopt;
          context->deleteObject(first.first().get());
        }
        auto saveFailure = OwnedCopyOperations::save(*context, "a minifigure wishlist change");
        // The count has not been adjusted yet, so isWishlisted() still tells the state before the
        // toggle. From 0 records the change is +1. From 2 it is -1, which leaves 1, and the figure
        // stays wish-listed.
        if (!saveFailure) change = isWishlisted() ? -1 : 1;
        return saveFailure;
      });
  // The page's own change shows at once; the count the save started confirms it.
  if (change != 0) applyWishlistCount(std::max(0, wishlistCount_ + change));
  return failure;
}

std::optional<QString> MinifigDetailViewModel::toggleFavorite(const ObjectID& copy) {
  const std::shared_ptr<MinifigCollectionItem> item = ownedItem(copy);
  // A copy that is not in the list is no error in itself; the caller gets the list's read failure
  // if there is one, else none.
  if (!item) return owned_ ? owned_->readFailure() : std::nullopt;
  item->setIsFavorite(!item->isFavorite());
  return OwnedCopyOperations::save(*environment_.viewContext, "a minifigure favourite");
}

std::optional<QString> MinifigDetailViewModel::moveToTrash(const ObjectID& copy) {
  const std::shared_ptr<MinifigCollectionItem> item = ownedItem(copy);
  if (!item) return owned_ ? owned_->readFailure() : std::nullopt;
  item->setIsTrashed(true);
  item->setTrashedDate(now());
  if (auto error = OwnedCopyOperations::save(*environment_.viewContext, "a trashed minifigure")) return error;
  // Reached only after a successful save. When the save fails, neither the list nor the selection
  // is touched here.
  owned_->takeSaved(item);
  if (selectedInstanceID_ == copy) setSelectedInstanceID(std::nullopt);
  return std::nullopt;
}

void MinifigDetailViewModel::openSet(const CatalogSetResult& set, const QString& scene) const {
  postNavigateToSet(set.setNum, scene, environment_.center);
}

// A range of 1999 to 2004 gives "1999–2004", and one that starts and ends in 2011 gives "2011".
std::optional<QString> MinifigDetailViewModel::yearRangeText(
    const std::optional<RebrickableCatalog::YearRange>& range) {
  if (!range) return std::nullopt;
  if (range->first == range->last) return QString::number(range->first);
  return QString::number(range->first) + QChar(0x2013) + QString::number(range->last);
}

QList<MinifigDetailViewModel::CatalogSetResult> MinifigDetailViewModel::containingSets(
    const RebrickableCatalog& catalog, const QString& figNum) {
  // One row per set number and quantity over all inventory versions: a set listed with two
  // quantities comes twice.
  QStringList numbers;
  QSet<QString> seen;
  for (const RebrickableCatalog::SubSetResult& row : catalog.setsContainingMinifig(figNum)) {
    if (!seen.contains(row.setNum)) {
      seen.insert(row.setNum);
      numbers.append(row.setNum);
    }
  }
  // The looked-up sets are keyed by number and then picked in the order of numbers, so the result
  // does not depend on the order in which the catalog returns them. Containment rows A, B, A give
  // A, B.
  QHash<QString, CatalogSetResult> found;
  for (CatalogSetResult& set : catalog.setsByNumbers(numbers)) found.insert(set.setNum, std::move(set));
  QList<CatalogSetResult> sets;
  for (const QString& number : numbers) {
    if (const auto set = found.constFind(number); set != found.cend()) sets.append(*set);
  }
  return sets;
}

// Runs on a worker and keeps nothing of the raw pointer; the caller's shared pointer must hold the
// catalog until this returns.
MinifigDetailViewModel::CatalogFacts MinifigDetailViewModel::loadFacts(const RebrickableCatalog* catalog,
                                                                       const QString& figNum) {
  if (!catalog) return {};
  return {yearRangeText(catalog->minifigYearRange(figNum)), containingSets(*catalog, figNum)};
}

}  // namespace pellworth
