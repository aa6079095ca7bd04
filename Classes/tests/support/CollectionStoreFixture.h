/*
 * Gives a test its own object store and short builders for the rows it needs. Each builder inserts
 * into the one view context and fills in attributes, so rows built by different calls can be
 * linked to each other. Only savedSmartCollection saves; rows from the other builders stay pending
 * until the test, or a later savedSmartCollection call, saves that context.
 */
#pragma once

#include "Model/CollectionModel.h"
#include "ObjectStore/ManagedObject.h"
#include "ObjectStore/ObjectModel.h"
#include "ObjectStore/PersistentContainer.h"
#include "SmartCollections/FilterCondition.h"

#include <QDateTime>
#include <QUuid>

#include <memory>

namespace pellworth::test {

struct CollectionStoreFixture {
  // In memory, or in a file that a second connection can reach (to make its reads fail).
  explicit CollectionStoreFixture(const QString& storePath = PersistentContainer::inMemoryStorePath())
      : container(std::make_unique<PersistentContainer>(QStringLiteral("Pellworth"), collectionModel(), storePath)) {}

  // Owns the context that view() hands out by reference, so neither that reference nor work on the
  // rows should outlast the fixture.
  std::unique_ptr<PersistentContainer> container;
  ManagedObjectContext& view() { return container->viewContext(); }

  ObjectPtr catalogSet(const QString& number) {
    ObjectPtr set = view().insertNewObject(QStringLiteral("CatalogSet"));
    set->setValue(QStringLiteral("setNumber"), number);
    return set;
  }
  // Each call makes a separate copy with a fresh id, so two calls with the same catalog set give
  // two rows linked to it. With a null catalogSet the link is left unset.
  ObjectPtr brickSet(const ObjectPtr& catalogSet, bool trashed = false, bool favorite = false) {
    ObjectPtr copy = view().insertNewObject(QStringLiteral("BrickSet"));
    copy->setValue(QStringLiteral("id"), QUuid::createUuid());
    copy->setValue(QStringLiteral("dateAdded"), QDateTime::currentDateTimeUtc());
    copy->setValue(QStringLiteral("isTrashed"), trashed);
    copy->setValue(QStringLiteral("isFavorite"), favorite);
    if (catalogSet) copy->setObject(QStringLiteral("catalogSet"), catalogSet.get());
    return copy;
  }
  // A saved smart collection holding `rules`; its id.
  QUuid savedSmartCollection(const QString& name, const QString& domain, const QList<FilterCondition>& rules = {}) {
    ObjectPtr record = smartCollection(name, domain, 0, QString::fromUtf8(FilterCondition::encodeList(rules)));
    // Saves the whole view context, so rows that earlier builders left pending go to the store
    // along with this one.
    view().save();
    return record->value(QStringLiteral("id")).toUuid();
  }
  // A null string leaves its attribute unset, while an empty but non-null one is stored: QString()
  // skips the name, QStringLiteral("") sets it to empty text.
  ObjectPtr smartCollection(const QString& name, const QString& domain, int sortOrder,
                            const QString& conditionsJSON = {}) {
    ObjectPtr collection = view().insertNewObject(QStringLiteral("SmartCollection"));
    collection->setValue(QStringLiteral("id"), QUuid::createUuid());
    if (!name.isNull()) collection->setValue(QStringLiteral("name"), name);
    if (!domain.isNull()) collection->setValue(QStringLiteral("domain"), domain);
    if (!conditionsJSON.isNull()) collection->setValue(QStringLiteral("conditionsJSON"), conditionsJSON);
    // The cast makes the stored variant a 16-bit integer, so sortOrder has to stay within -32768
    // to 32767.
    collection->setValue(QStringLiteral("sortOrder"), qint16(sortOrder));
    collection->setValue(QStringLiteral("matchAll"), true);
    collection->setValue(QStringLiteral("dateCreated"), QDateTime::currentDateTimeUtc());
    collection->setValue(QStringLiteral("dateModified"), QDateTime::currentDateTimeUtc());
    return collection;
  }
  ObjectPtr wishlistItem(const QString& number) {
    ObjectPtr item = view().insertNewObject(QStringLiteral("WishlistItem"));
    item->setValue(QStringLiteral("setNumber"), number);
    item->setValue(QStringLiteral("dateAdded"), QDateTime::currentDateTimeUtc());
    return item;
  }
  // The source type and the source link are set independently: passing `source` alone leaves
  // sourceType unset.
  ObjectPtr minifig(const QString& figNum, bool wishlisted = false, bool trashed = false, bool favorite = false,
                    const QString& sourceType = {}, const ObjectPtr& source = nullptr) {
    ObjectPtr item = view().insertNewObject(QStringLiteral("MinifigCollectionItem"));
    if (!figNum.isNull()) item->setValue(QStringLiteral("figNum"), figNum);
    item->setValue(QStringLiteral("isWishlisted"), wishlisted);
    item->setValue(QStringLiteral("isTrashed"), trashed);
    item->setValue(QStringLiteral("isFavorite"), favorite);
    if (!sourceType.isNull()) item->setValue(QStringLiteral("sourceType"), sourceType);
    if (source) item->setObject(QStringLiteral("sourceBrickSet"), source.get());
    item->setValue(QStringLiteral("dateAdded"), QDateTime::currentDateTimeUtc());
    return item;
  }
};

}  // namespace pellworth::test
