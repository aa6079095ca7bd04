#pragma once

#include "ObjectStore/ManagedObject.h"
#include "ObjectStore/ObjectModel.h"
#include "ObjectStore/PersistentContainer.h"

#include <QDateTime>
#include <QUuid>

#include <memory>

namespace pellworth::test {

// The part of the collection model the shell reads, with the entity and attribute names of the
// collection store, in memory.
inline ObjectModel shellCollectionModel() {
  ObjectModel model;
  model.add(EntityDescription("CatalogSet")
                .attribute("setNumber", AttributeType::String, true)
                .attribute("name", AttributeType::String)
                .toMany("brickSets", "BrickSet", "catalogSet"));
  model.add(EntityDescription("BrickSet")
                .attribute("id", AttributeType::UUID)
                .attribute("dateAdded", AttributeType::Date)
                .attribute("isTrashed", AttributeType::Boolean)
                .attribute("isFavorite", AttributeType::Boolean)
                .attribute("trashedDate", AttributeType::Date)
                .toOne("catalogSet", "CatalogSet", "brickSets")
                .toMany("minifigCollectionItems", "MinifigCollectionItem", "sourceBrickSet"));
  model.add(EntityDescription("WishlistItem")
                .attribute("setNumber", AttributeType::String)
                .attribute("dateAdded", AttributeType::Date));
  model.add(EntityDescription("MinifigCollectionItem")
                .attribute("figNum", AttributeType::String)
                .attribute("isWishlisted", AttributeType::Boolean)
                .attribute("isTrashed", AttributeType::Boolean)
                .attribute("isFavorite", AttributeType::Boolean)
                .attribute("sourceType", AttributeType::String)
                .attribute("dateAdded", AttributeType::Date)
                .toOne("sourceBrickSet", "BrickSet", "minifigCollectionItems"));
  model.add(EntityDescription("SmartCollection")
                .attribute("id", AttributeType::UUID)
                .attribute("name", AttributeType::String)
                .attribute("icon", AttributeType::String)
                .attribute("domain", AttributeType::String)
                .attribute("conditionsJSON", AttributeType::String)
                .attribute("matchAll", AttributeType::Boolean)
                .attribute("displayMode", AttributeType::String)
                .attribute("sortColumn", AttributeType::String)
                .attribute("sortAscending", AttributeType::Boolean)
                .attribute("sortOrder", AttributeType::Int16)
                .attribute("dateCreated", AttributeType::Date)
                .attribute("dateModified", AttributeType::Date));
  model.validate();
  return model;
}

struct CollectionStoreFixture {
  std::unique_ptr<PersistentContainer> container =
      std::make_unique<PersistentContainer>(QStringLiteral("Pellworth"), shellCollectionModel(), PersistentContainer::inMemoryStorePath());
  ManagedObjectContext& view() { return container->viewContext(); }

  ObjectPtr catalogSet(const QString& number) {
    ObjectPtr set = view().insertNewObject(QStringLiteral("CatalogSet"));
    set->setValue(QStringLiteral("setNumber"), number);
    return set;
  }
  ObjectPtr brickSet(const ObjectPtr& catalogSet, bool trashed = false, bool favorite = false) {
    ObjectPtr copy = view().insertNewObject(QStringLiteral("BrickSet"));
    copy->setValue(QStringLiteral("id"), QUuid::createUuid());
    copy->setValue(QStringLiteral("dateAdded"), QDateTime::currentDateTimeUtc());
    copy->setValue(QStringLiteral("isTrashed"), trashed);
    copy->setValue(QStringLiteral("isFavorite"), favorite);
    if (catalogSet) copy->setObject(QStringLiteral("catalogSet"), catalogSet.get());
    return copy;
  }
  ObjectPtr smartCollection(const QString& name, const QString& domain, int sortOrder, const QString& conditionsJSON = {}) {
    ObjectPtr collection = view().insertNewObject(QStringLiteral("SmartCollection"));
    collection->setValue(QStringLiteral("id"), QUuid::createUuid());
    if (!name.isNull()) collection->setValue(QStringLiteral("name"), name);
    if (!domain.isNull()) collection->setValue(QStringLiteral("domain"), domain);
    if (!conditionsJSON.isNull()) collection->setValue(QStringLiteral("conditionsJSON"), conditionsJSON);
    collection->setValue(QStringLiteral("sortOrder"), sortOrder);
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
