/*
 * Answers the shell's questions about the collection store with counts, fetches and small typed
 * reads on a context the caller passes in. Reads whose failure may be papered over go through a
 * guard that logs the store error and gives a fallback or nothing; the others let the error reach
 * the caller. Nothing is kept between calls, so a caller that wants to survive a failed count
 * hands in its last known numbers. Nothing here writes to the store.
 */
#include "ViewModels/Shell/ShellStore.h"

#include "AppLogger.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/SmartCollection.h"
#include "ObjectStore/ObjectStoreError.h"

namespace pellworth::ShellStore {

namespace {

const QString kUntrashed = QStringLiteral("isTrashed == NO");

// What `read` gives, or nothing when the store fails it (said in the log). The empty answer is made
// where it is returned: a disengaged optional passed in and copied out read to the optimiser as a
// list it might copy uninitialised.
template <typename Result, typename Read>
std::optional<Result> guarded(const char* what, Read read) {
  // Only ObjectStoreError becomes an empty answer; an exception of another type passes through to
  // the caller.
  try {
    return read();
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[Shell]" << what << "failed:" << error.what();
    return std::nullopt;
  }
}

// The same with `fallback` when the store fails it.
template <typename Result, typename Read>
Result guarded(const char* what, Result fallback, Read read) {
  // The call with two arguments picks the overload above, which catches and logs. The fallback is
  // used only when that gives nothing: an empty list that was read successfully is returned as the
  // result.
  std::optional<Result> result = guarded<Result>(what, std::move(read));
  return result ? std::move(*result) : std::move(fallback);
}

std::optional<int> count(ManagedObjectContext& context, const QString& entity,
                         const Predicate& predicate = Predicate::truePredicate()) {
  return guarded<int>("count", [&] { return context.count(FetchRequest(entity, predicate)); });
}

// Distinct set numbers of the copies the predicate selects: one catalog set record per number, so
// a count of catalog sets with such a copy.
std::optional<int> distinctSets(ManagedObjectContext& context, const QString& copyCondition) {
  // The condition is pasted into the format as predicate text, not bound as a value, so it must be
  // a valid expression that names the copy $b. A set with three untrashed copies, one of them a
  // favorite, adds one to the set count and one to the favorites, since sets are counted and not
  // copies.
  return count(context, QStringLiteral("CatalogSet"),
               Predicate::fromFormat(
                   QStringLiteral("setNumber != nil AND SUBQUERY(brickSets, $b, %1).@count > 0").arg(copyCondition)));
}

}  // namespace

std::optional<QString> text(const ManagedObject& object, const QString& key) {
  // An invalid variant means there is no value and gives none, while a stored empty string comes
  // back as an engaged, empty string. Callers rely on this to skip records without a set number.
  const QVariant value = object.value(key);
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

std::optional<int> brickSetCount(ManagedObjectContext& context) {
  return guarded<int>("copy count", [&] { return context.count(FetchRequest(QStringLiteral("BrickSet"))); });
}

SidebarCounts sidebarCounts(ManagedObjectContext& context, const SidebarCounts& last) {
  SidebarCounts counts;
  // Each count falls back by itself, so one failed read keeps its old number while the others are
  // still brought up to date.
  counts.allSets = distinctSets(context, QStringLiteral("$b.isTrashed == NO")).value_or(last.allSets);
  counts.favorites =
      distinctSets(context, QStringLiteral("$b.isTrashed == NO AND $b.isFavorite == YES")).value_or(last.favorites);
  counts.wishlist = count(context, QStringLiteral("WishlistItem")).value_or(last.wishlist);
  // As many as the trash lists: the copies of sets and the minifigures trashed by themselves.
  const std::optional<int> trashedSets =
      count(context, QStringLiteral("BrickSet"), Predicate::fromFormat(QStringLiteral("isTrashed == YES")));
  const std::optional<int> trashedFigures =
      count(context, MinifigCollectionItem::entityName(),
            Predicate::fromFormat(MinifigCollectionItem::trashedOnItsOwnFormat()));
  // The sum is used only when both parts were read. With 3 trashed sets, a failed figure count and
  // a last total of 5, the result stays 5 instead of dropping to 3.
  counts.trash = trashedSets && trashedFigures ? *trashedSets + *trashedFigures : last.trash;
  const QString owned = QStringLiteral("isWishlisted == NO AND isTrashed == NO");
  // Figures, not kinds: three of one figure are three minifigures, as the wishlist counts them.
  const auto figures = [&](const QString& format, const QVariantList& arguments = {}) {
    return count(context, MinifigCollectionItem::entityName(), Predicate::fromFormat(format, arguments));
  };
  counts.allMinifigs = figures(owned).value_or(last.allMinifigs);
  // Loose means owned, without a source set, and with a source type that is either "external" or
  // not set; leaving out the nil test would drop the figures that have no source type.
  counts.looseMinifigs =
      figures(owned + QStringLiteral(" AND sourceBrickSet == nil AND (sourceType == %@ OR sourceType == nil)"),
              {QStringLiteral("external")})
          .value_or(last.looseMinifigs);
  counts.minifigFavorites = figures(owned + QStringLiteral(" AND isFavorite == YES")).value_or(last.minifigFavorites);
  counts.minifigWishlist = count(context, QStringLiteral("MinifigCollectionItem"),
                                 Predicate::fromFormat(QStringLiteral("isWishlisted == YES")))
                               .value_or(last.minifigWishlist);
  return counts;
}

QList<ObjectPtr> readSmartCollectionsInOrder(ManagedObjectContext& context) {
  return context.fetch(FetchRequest(QStringLiteral("SmartCollection"), Predicate::truePredicate(),
                                    {{QStringLiteral("sortOrder"), true}, {QStringLiteral("name"), true}}));
}

QList<ObjectPtr> smartCollectionsInOrder(ManagedObjectContext& context) {
  // Result is deduced from the empty list given as fallback, so a failed fetch and a store without
  // smart collections look alike here. Use the throwing read where that difference matters.
  return guarded("smart collections", QList<ObjectPtr>{}, [&] { return readSmartCollectionsInOrder(context); });
}

// The cast is unchecked, so the object must really be a SmartCollection.
QString iconName(const ManagedObject& collection) { return static_cast<const SmartCollection&>(collection).iconName(); }

std::optional<QList<SidebarSmartCollection>> smartCollectionRows(ManagedObjectContext& context) {
  const std::optional<QList<ObjectPtr>> collections =
      guarded<QList<ObjectPtr>>("smart collections", [&] { return readSmartCollectionsInOrder(context); });
  // Nothing, as opposed to an empty list, tells the caller that the fetch failed and that it may
  // keep the rows it already has.
  if (!collections) return std::nullopt;
  QList<SidebarSmartCollection> rows;
  for (const ObjectPtr& collection : *collections) {
    // A record without a name gets an empty one and a record without an id a null UUID; both are
    // dealt with when the sidebar rows are built.
    rows.append({collection->value(QStringLiteral("id")).toUuid(),
                 text(*collection, QStringLiteral("name")).value_or(QString()), iconName(*collection)});
  }
  return rows;
}

ObjectPtr smartCollection(ManagedObjectContext& context, const QUuid& id) {
  return guarded("smart collection", ObjectPtr{}, [&] {
    const QList<ObjectPtr> found = context.fetch(FetchRequest(
        QStringLiteral("SmartCollection"), Predicate::fromFormat(QStringLiteral("id == %@"), {id}), {}, 1));
    return found.isEmpty() ? ObjectPtr{} : found.first();
  });
}

QSet<QString> ownedSetNumbers(ManagedObjectContext& context) {
  QSet<QString> numbers;
  // The fetch is deliberately outside the guard, so a store error leaves this function. Copies
  // without a catalog set or set number are passed over, and two copies of one set give a single
  // entry.
  for (const ObjectPtr& copy :
       context.fetch(FetchRequest(QStringLiteral("BrickSet"), Predicate::fromFormat(kUntrashed)))) {
    if (const ObjectPtr set = copy->object(QStringLiteral("catalogSet"))) {
      if (const auto number = text(*set, QStringLiteral("setNumber"))) numbers.insert(*number);
    }
  }
  return numbers;
}

QSet<QString> wishlistedSetNumbers(ManagedObjectContext& context) {
  QSet<QString> numbers;
  for (const ObjectPtr& item : context.fetch(FetchRequest(QStringLiteral("WishlistItem")))) {
    if (const auto number = text(*item, QStringLiteral("setNumber"))) numbers.insert(*number);
  }
  return numbers;
}

ObjectPtr untrashedCopy(ManagedObjectContext& context, const QString& setNumber) {
  return guarded("copy of a set", ObjectPtr{}, [&] {
    const QList<ObjectPtr> found = context.fetch(FetchRequest(
        QStringLiteral("BrickSet"),
        Predicate::fromFormat(QStringLiteral("isTrashed == NO AND catalogSet.setNumber == %@"), {setNumber}), {}, 1));
    return found.isEmpty() ? ObjectPtr{} : found.first();
  });
}

}  // namespace pellworth::ShellStore
