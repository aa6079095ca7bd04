/*
 * Changes the stored smart collections and words the question asked before a delete. The three
 * changes share one path: read the records, alter them in the caller's context, then commit
 * through a helper that rolls the context back when the store refuses. The result is optional
 * text, so an empty result means there is nothing to report, which covers an id that no record
 * has. Sort orders are planned by SmartCollectionOrdering, and existing records are written just
 * where their order differs.
 */
#include "ViewModels/Shell/SmartCollectionActions.h"

#include "Localization.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/CaughtFailure.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "ViewModels/Shell/ColumnRouting.h"
#include "ViewModels/Shell/ShellStore.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "ViewModels/Shell/SmartCollectionOrdering.h"

#include <QDateTime>

namespace pellworth::SmartCollectionActions {

namespace {

const QString kSortOrderKey = QStringLiteral("sortOrder");

// None means saved; otherwise the text is the store's own reason.
std::optional<QString> save(ManagedObjectContext& context) {
  try {
    context.save();
    return std::nullopt;
  } catch (const ObjectStoreError& error) {
    // Nothing of the refused change may ride along with a later, unrelated save.
    context.rollback();
    return QString::fromUtf8(error.what());
  }
}

// The collections in sidebar order, or the failure of the read: an unread list is no empty one.
std::optional<QString> readInOrder(ManagedObjectContext& context, QList<ObjectPtr>& collections) {
  return caughtFailure("[Shell] reading the smart collections",
                       [&] { collections = ShellStore::readSmartCollectionsInOrder(context); });
}

QString tooManyCollections() {
  return localizedFormat(QStringLiteral("smartCollection.codec.tooManyCollections %lld"),
                         {qint64(SmartCollectionOrdering::kMaximumSortOrder)});
}

}  // namespace

// With sort orders 0, 1, 2 and the middle row duplicated, the plan is 0, 1, 3 and the copy gets 2,
// so one existing record is written besides the new one.
std::optional<QString> duplicate(ManagedObjectContext& context, const QUuid& id) {
  QList<ObjectPtr> collections;
  if (auto failure = readInOrder(context, collections)) return failure;
  const auto original = std::find_if(collections.cbegin(), collections.cend(), [&](const ObjectPtr& record) {
    return record->value(QStringLiteral("id")).toUuid() == id;
  });
  if (original == collections.cend()) return std::nullopt;
  QList<int> orders;
  for (const ObjectPtr& record : collections) orders.append(record->value(kSortOrderKey).toInt());
  // The index comes from the iterator found above and is in range, so an absent plan can only mean
  // that the sort orders do not fit.
  const auto plan = SmartCollectionOrdering::planDuplicate(orders, int(original - collections.cbegin()));
  if (!plan) return tooManyCollections();

  try {
    for (int row = 0; row < collections.size(); ++row) {
      if (orders[row] != plan->orders[row]) collections[row]->setValue(kSortOrderKey, plan->orders[row]);
    }
    const ManagedObject& source = **original;
    const ObjectPtr copy = context.insertNewObject(QStringLiteral("SmartCollection"));
    copy->setValue(QStringLiteral("id"), QUuid::createUuid());
    copy->setValue(QStringLiteral("name"),
                   localizedFormat(QStringLiteral("sidebar.smartCollection.copyName %@"),
                                   {ShellStore::text(source, QStringLiteral("name")).value_or(QString())}));
    // Copied as stored, without decoding, so the copy keeps even conditions that cannot be read. A
    // further attribute has to be listed here to be duplicated.
    for (const char* key :
         {"domain", "conditionsJSON", "matchAll", "icon", "displayMode", "sortColumn", "sortAscending"}) {
      copy->setValue(QLatin1String(key), source.value(QLatin1String(key)));
    }
    copy->setValue(kSortOrderKey, plan->copyOrder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    copy->setValue(QStringLiteral("dateCreated"), now);
    copy->setValue(QStringLiteral("dateModified"), now);
  } catch (const ObjectStoreError& error) {
    context.rollback();
    return QString::fromUtf8(error.what());
  }
  return save(context);
}

// The positions refer to the list read here, so the caller's rows must stand in the same order.
// Moving {0} to 3 in A, B, C gives B, C, A, which are then numbered 0, 1, 2.
std::optional<QString> move(ManagedObjectContext& context, const QSet<int>& sources, int destination) {
  QList<ObjectPtr> collections;
  if (auto failure = readInOrder(context, collections)) return failure;
  const QList<ObjectPtr> reordered = SmartCollectionOrdering::move(collections, sources, destination);
  if (!SmartCollectionOrdering::fitsPositions(reordered.size())) return tooManyCollections();
  for (int position = 0; position < reordered.size(); ++position) {
    if (reordered[position]->value(kSortOrderKey).toInt() != position)
      reordered[position]->setValue(kSortOrderKey, position);
  }
  return save(context);
}

std::optional<QString> remove(ManagedObjectContext& context, const QUuid& id, SidebarViewModel* sidebar) {
  ObjectPtr record;
  if (auto failure = caughtFailure("[Shell] reading the smart collection", [&] {
        const QList<ObjectPtr> found = context.fetch(FetchRequest(
            QStringLiteral("SmartCollection"), Predicate::fromFormat(QStringLiteral("id == %@"), {id}), {}, 1));
        if (!found.isEmpty()) record = found.first();
      }))
    return failure;
  if (!record) return std::nullopt;
  // Without a sidebar the conditional gives an empty optional. Its result is a copy kept alive by
  // the reference, so changing the selection below does not alter it.
  const auto& selected = sidebar ? sidebar->selectedItem() : std::nullopt;
  if (selected && selected->is(SidebarItem::Kind::smartCollection) && selected->smartCollectionID() == id) {
    sidebar->setSelectedItem(SidebarItem(SidebarItem::Kind::allSets));
  }
  context.deleteObject(record.get());
  return save(context);
}

// Picks one of three texts: the general one, unless the domain places the collection among
// minifigures or parts. A record without a domain counts as myCollection, and a domain the
// registry does not know is passed on as none.
QString deleteConfirmationMessage(const ManagedObject& record) {
  const QString name = ShellStore::text(record, QStringLiteral("name")).value_or(QString());
  const FilterDomain* domain = FilterDomainRegistry::domain(
      ShellStore::text(record, QStringLiteral("domain")).value_or(QStringLiteral("myCollection")));
  QString key = QStringLiteral("sidebar.smartCollection.deleteConfirm.message %@");
  // Listed where the sidebar shows the collection: a place of minifigures or of parts.
  switch (contentPlaceFor(SidebarItem::smartCollection(QUuid(), name),
                          domain ? std::optional(domain->id()) : std::nullopt)) {
    case ContentPlace::smartMinifigCollection:
    case ContentPlace::smartMinifigCatalog:
      key = QStringLiteral("sidebar.smartCollection.deleteConfirm.minifigsMessage %@");
      break;
    case ContentPlace::smartPartsCatalog:
      key = QStringLiteral("sidebar.smartCollection.deleteConfirm.partsMessage %@");
      break;
    default: break;
  }
  return localizedFormat(key, {name});
}

}  // namespace pellworth::SmartCollectionActions
