#include "ViewModels/Minifigs/MinifigCollectionListViewModel.h"
#include "AppLogger.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/Rebrickable/SmartCollectionFetchPredicate.h"
#include "SmartCollections/FilterCondition.h"
#include "ViewModels/Shell/ChangeTracking.h"
#include "ViewModels/Shell/ShellStore.h"

#include <QHash>

#include <algorithm>

namespace pellworth {
namespace {

using Kind = SidebarItem::Kind;

Predicate format(const char* text, const QVariantList& arguments = {}) {
  return Predicate::fromFormat(QString::fromLatin1(text), arguments);
}

QList<Predicate> ownedCopies() { return {format("isWishlisted == NO"), format("isTrashed == NO")}; }

bool touchesCopies(const ObjectChanges& changes) {
  for (const QList<ObjectID>* ids : {&changes.inserted, &changes.updated, &changes.deleted}) {
    for (const ObjectID& id : *ids)
      if (id.entityName() == MinifigCollectionItem::entityName()) return true;
  }
  return false;
}

QString displayName(const MinifigCollectionItem& copy) {
  return copy.name().value_or(copy.figNum().value_or(QString()));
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
  refetch();
}

FetchRequest MinifigCollectionListViewModel::fetchRequest(const SidebarItem& item, ManagedObjectContext& context) {
  QList<Predicate> predicates;
  switch (item.kind()) {
    case Kind::externalMinifigs:
      predicates = ownedCopies();
      predicates.append(format("sourceBrickSet == nil"));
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
        qCWarning(AppLogger::persistence()) << "[Minifigs] smart collection lookup failed:" << error.what();
      }
      if (record) {
        // Unreadable stored rules match nothing rather than every copy.
        const std::optional<QList<FilterCondition>> rules =
            FilterCondition::decodeStoredList(ShellStore::text(*record, QStringLiteral("conditionsJSON")));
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
  return FetchRequest(MinifigCollectionItem::entityName(), Predicate::andPredicate(predicates),
                      {{QStringLiteral("dateAdded"), false}});
}

void MinifigCollectionListViewModel::refetch() {
  QList<std::shared_ptr<MinifigCollectionItem>> records;
  try {
    records = records_.isEmpty() ? readAll() : readAgain();
  } catch (const ObjectStoreError& error) {
    // A failed read keeps what is shown rather than emptying the place.
    qCWarning(AppLogger::persistence()) << "[Minifigs] copies could not be read:" << error.what();
    return;
  }
  records_ = std::move(records);
  emit changed();
}

QList<std::shared_ptr<MinifigCollectionItem>> MinifigCollectionListViewModel::readAll() {
  QList<std::shared_ptr<MinifigCollectionItem>> records;
  for (const ObjectPtr& object : context_.fetch(request_))
    records.append(std::static_pointer_cast<MinifigCollectionItem>(object));
  return records;
}

// After a change only the ids are read: the copies already listed are the context's own objects,
// which its merge has brought up to date, so only the few new ones are read whole.
QList<std::shared_ptr<MinifigCollectionItem>> MinifigCollectionListViewModel::readAgain() {
  const QList<ObjectID> ids = context_.fetchObjectIDs(request_);
  QHash<ObjectID, std::shared_ptr<MinifigCollectionItem>> listed;
  listed.reserve(records_.size());
  for (const auto& record : records_) listed.insert(record->objectID(), record);
  const qsizetype unlisted =
      std::count_if(ids.cbegin(), ids.cend(), [&listed](const ObjectID& id) { return !listed.contains(id); });
  if (unlisted > kLargestPartialRead) return readAll();
  QList<std::shared_ptr<MinifigCollectionItem>> records;
  records.reserve(ids.size());
  for (const ObjectID& id : ids) {
    std::shared_ptr<MinifigCollectionItem> record = listed.value(id);
    if (!record) record = std::static_pointer_cast<MinifigCollectionItem>(context_.existingObject(id));
    records.append(std::move(record));
  }
  return records;
}

void MinifigCollectionListViewModel::setSearchText(const QString& text) {
  if (assignIfChanged(searchText_, text)) emit changed();
}

void MinifigCollectionListViewModel::setGridView(bool grid) {
  if (assignIfChanged(isGridView_, grid)) emit changed();
}

QList<MinifigCollectionListViewModel::Entry> MinifigCollectionListViewModel::groupedItems() const {
  QList<Entry> entries;
  QHash<QString, qsizetype> entryOfFigure;
  for (const auto& copy : records_) {
    const QString figNum = copy->figNum().value_or(QString());
    // Compared without case in place: a lower-cased copy of every name costs a frame over thousands.
    if (!searchText_.isEmpty() && !displayName(*copy).contains(searchText_, Qt::CaseInsensitive) &&
        !figNum.contains(searchText_, Qt::CaseInsensitive))
      continue;
    const auto found = entryOfFigure.constFind(figNum);
    if (found != entryOfFigure.constEnd()) {
      ++entries[*found].copyCount;
    } else {
      entryOfFigure.insert(figNum, entries.size());
      entries.append({copy, 1});
    }
  }
  return entries;
}

MinifigCollectionListViewModel::CatalogMinifigResult MinifigCollectionListViewModel::catalogMinifig(
    const MinifigCollectionItem& copy) const {
  const QString figNum = copy.figNum().value_or(QString());
  if (const auto catalog = catalog_ ? catalog_() : nullptr) {
    if (auto known = catalog->minifig(figNum)) return *known;
  }
  return {figNum, displayName(copy), copy.numParts(), copy.imgURL()};
}

bool MinifigCollectionListViewModel::cameFromSet(const MinifigCollectionItem& copy) {
  const std::optional<QString> type = copy.sourceType();
  if (type == QLatin1String("set")) return true;
  if (type == QLatin1String("external")) return false;
  return copy.sourceSetNumber().has_value();
}

}  // namespace pellworth
