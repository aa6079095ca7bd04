/*
 * Reads the minifigure copies of one sidebar place into plain rows and folds them into one entry
 * per figure. The place becomes a fetch request once, in the constructor; from then on the store's
 * change signal leads to refetch(), which reads on a worker and lands rows, failure and loaded
 * flag together before changed() goes out. Search text and grid choice never reach the store: they
 * emit changed(), and groupedItems() filters and folds the held rows anew at each call. The fold
 * depends on the request's newest-first order, so the sort and the grouping must be changed
 * together.
 */
#include "ViewModels/Minifigs/MinifigCollectionListViewModel.h"
#include "AppLogger.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "SearchTokenizer.h"
#include "Services/Rebrickable/SmartCollectionFetchPredicate.h"
#include "SmartCollections/FilterCondition.h"
#include "ViewModels/Shell/ChangeTracking.h"
#include "ViewModels/Shell/ShellStore.h"

#include <QHash>

namespace pellworth {
namespace {

using Kind = SidebarItem::Kind;

Predicate format(const char* text, const QVariantList& arguments = {}) {
  return Predicate::fromFormat(QString::fromLatin1(text), arguments);
}

// The common base to which the loose and favourite places add their own conditions. The wishlist
// cannot start from it, since the first condition would exclude every wish-listed record.
QList<Predicate> ownedCopies() { return {format("isWishlisted == NO"), format("isTrashed == NO")}; }

// Looks at the entity name inside the ids and loads no object, so a deleted copy is recognised
// like an inserted or updated one.
bool touchesCopies(const ObjectChanges& changes) {
  for (const QList<ObjectID>* ids : {&changes.inserted, &changes.updated, &changes.deleted}) {
    for (const ObjectID& id : *ids)
      if (id.entityName() == MinifigCollectionItem::entityName()) return true;
  }
  return false;
}

}  // namespace

MinifigCollectionListViewModel::MinifigCollectionListViewModel(const SidebarItem& item, ManagedObjectContext& context,
                                                               CatalogSource catalog, QObject* parent)
    : QObject(parent),
      item_(item),
      context_(context),
      catalog_(std::move(catalog)),
      request_(fetchRequest(item, context)) {
  // Every rule of these places reads the copies' own fields, so only a change of a copy can change
  // the list: saves of sets, prices or anything else leave it as it is.
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, [this](const ObjectChanges& changes) {
    if (touchesCopies(changes)) refetch();
  });
  // The first read is started here but lands later, so a new list has no rows and hasLoaded() is
  // false until then.
  refetch();
}

FetchRequest MinifigCollectionListViewModel::fetchRequest(const SidebarItem& item, ManagedObjectContext& context) {
  QList<Predicate> predicates;
  switch (item.kind()) {
    case Kind::externalMinifigs:
      predicates = ownedCopies();
      predicates.append(format("sourceBrickSet == nil"));
      // A copy without a source type counts as loose as long as it links no set; one marked "set"
      // stays out even when its link is nil.
      predicates.append(format("sourceType == %@ OR sourceType == nil", {QStringLiteral("external")}));
      break;
    case Kind::minifigFavorites:
      predicates = ownedCopies();
      predicates.append(format("isFavorite == YES"));
      break;
    case Kind::minifigWishlist: predicates.append(format("isWishlisted == YES")); break;
    case Kind::smartCollection: {
      ObjectPtr record;
      try {
        record = ShellStore::smartCollection(context, item.smartCollectionID());
      } catch (const ObjectStoreError& error) {
        // The failure goes no further: record stays null, and the place falls back to the owned
        // copies just as for a collection that is gone.
        qCWarning(AppLogger::persistence()) << "[Minifigs] smart collection lookup failed:" << error.what();
      }
      if (record) {
        // Unreadable stored rules match nothing rather than every copy.
        const std::optional<QList<FilterCondition>> rules =
            FilterCondition::decodeStoredList(ShellStore::text(*record, QStringLiteral("conditionsJSON")));
        // The owned-copy conditions are not added here, so the collection's own predicate alone
        // decides which copies match.
        predicates.append(
            rules ? smartCollectionFetchPredicate(ShellStore::text(*record, QStringLiteral("domain")), *rules)
                  : Predicate::falsePredicate());
      } else {
        predicates = ownedCopies();
      }
      break;
    }
    default: predicates = ownedCopies(); break;
  }
  // The conditions are joined with AND. The false asks for descending dates, which puts the newest
  // copy first.
  return FetchRequest(MinifigCollectionItem::entityName(), Predicate::andPredicate(predicates),
                      {{QStringLiteral("dateAdded"), false}});
}

// Read on a worker: making the objects of thousands of copies would hold the window for frames.
void MinifigCollectionListViewModel::refetch() {
  struct Outcome {
    QList<MinifigCopyRow> rows;
    std::optional<QString> failure;
  };
  // The worker gets its own copy of the request and no pointer to this object; members are written
  // only in the landing callback below.
  reads_.run(withWorkerContext(context_,
                               [request = request_](ManagedObjectContext& reader) -> Outcome {
                                 try {
                                   return {read(reader, request), std::nullopt};
                                 } catch (const ObjectStoreError& error) {
                                   qCWarning(AppLogger::persistence())
                                       << "[Minifigs] copies could not be read:" << error.message();
                                   return {{}, error.message()};
                                 }
                               }),
             [this](Outcome outcome) {
               // Set after a failed read too: it says that a read has landed, not that it
               // succeeded.
               loaded_ = true;
               // A failed read lists nothing and says why, rather than passing old rows off as current.
               loadFailure_ = std::move(outcome.failure);
               records_ = std::move(outcome.rows);
               emit changed();
             });
}

QList<MinifigCopyRow> MinifigCollectionListViewModel::read(ManagedObjectContext& context, const FetchRequest& request) {
  // The order of the keys is a contract with the indexes below: values[0] is figNum and values[6]
  // is sourceSetNumber. A key put in the middle shifts those after it.
  static const QStringList keys = {QStringLiteral("figNum"),         QStringLiteral("name"),
                                   QStringLiteral("imgURL"),         QStringLiteral("numParts"),
                                   QStringLiteral("isFavorite"),     QStringLiteral("sourceType"),
                                   QStringLiteral("sourceSetNumber")};
  QList<MinifigCopyRow> rows;
  // Keeps a missing value apart from an empty one, because the figure number stands in for a name
  // only when the name is missing.
  const auto text = [](const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
  };
  context.fetchValues(request, keys, [&](const ObjectID& id, const QVariantList& values) {
    // Missing stored values become an empty figure number, 0 parts and not favourite. The source
    // set number is tested for presence and not kept.
    rows.append({id, values[0].toString(), text(values[1]), text(values[2]), values[3].toInt(), values[4].toBool(),
                 cameFromSet(text(values[5]), !values[6].isNull())});
  });
  return rows;
}

void MinifigCollectionListViewModel::setSearchText(const QString& text) {
  if (assignIfChanged(searchText_, text)) emit changed();
}

void MinifigCollectionListViewModel::setGridView(bool grid) {
  if (assignIfChanged(isGridView_, grid)) emit changed();
}

// One pass keeps the order of first appearance, so the first copy met, the newest, represents its
// figure. Rows A, B, A give A with a count of 2, then B with 1.
QList<MinifigCollectionListViewModel::Entry> MinifigCollectionListViewModel::groupedItems() const {
  QList<Entry> entries;
  // Holds positions in entries, not pointers, because appending can move the list's elements.
  QHash<QString, qsizetype> entryOfFigure;
  // Apostrophes typed or left out change nothing; only a name that has one is copied without them.
  const QString plainSearch = SearchTokenizer::withoutApostrophes(searchText_);
  // The text is tried as typed first, then with apostrophes dropped on both sides: "Han's" typed
  // finds a figure named "Hans", and "hans" finds "Han's".
  const auto holds = [&](const QString& text) {
    if (text.contains(searchText_, Qt::CaseInsensitive)) return true;
    const bool marked = text.contains(u'\'') || text.contains(u'\u2019');
    return (marked ? SearchTokenizer::withoutApostrophes(text) : text).contains(plainSearch, Qt::CaseInsensitive);
  };
  for (const MinifigCopyRow& copy : records_) {
    // Compared without case in place: a lower-cased copy of every name costs a frame over thousands.
    if (!searchText_.isEmpty() && !holds(copy.name.value_or(copy.figNum)) &&
        !copy.figNum.contains(searchText_, Qt::CaseInsensitive))
      continue;
    const auto found = entryOfFigure.constFind(copy.figNum);
    // Copies without a figure number share the empty key and so fold into a single entry.
    if (found != entryOfFigure.constEnd()) {
      ++entries[*found].copyCount;
    } else {
      entryOfFigure.insert(copy.figNum, entries.size());
      entries.append({copy, 1});
    }
  }
  return entries;
}

MinifigCollectionListViewModel::CatalogMinifigResult MinifigCollectionListViewModel::catalogMinifig(
    const MinifigCopyRow& copy) const {
  // The source function may be empty or may return no catalog; both cases, like a figure the
  // catalog does not know, end at the row built from the copy.
  if (const auto catalog = catalog_ ? catalog_() : nullptr) {
    if (auto known = catalog->minifig(copy.figNum)) return *known;
  }
  return {copy.figNum, copy.name.value_or(copy.figNum), copy.numParts, copy.imgURL};
}

bool MinifigCollectionListViewModel::cameFromSet(const MinifigCollectionItem& copy) {
  return cameFromSet(copy.sourceType(), copy.sourceSetNumber().has_value());
}

// The marker outranks the set number: "external" gives false even when a source set is named. A
// missing type equals neither literal, so it falls through to namesSourceSet.
bool MinifigCollectionListViewModel::cameFromSet(const std::optional<QString>& sourceType, bool namesSourceSet) {
  if (sourceType == QLatin1String("set")) return true;
  if (sourceType == QLatin1String("external")) return false;
  return namesSourceSet;
}

}  // namespace pellworth
