/*
 * Describes the stored model to the object store: fourteen entities with their attributes,
 * indexes, relationships and delete rules. One function per entity builds its description on top
 * of entity(), which supplies the store name and the factory; collectionModel() gathers the
 * results and validates them. Attribute names and types have to match the accessors of the
 * classes. Each relationship is declared on both sides, each naming the other as its inverse, so a
 * renamed relationship has to change in both functions and in the class that reads it.
 */
#include "Model/CollectionModel.h"

#include "Model/APIAuditRecord.h"
#include "Model/APICredentialRecord.h"
#include "Model/APICredentialTokenRecord.h"
#include "Model/BrickSet.h"
#include "Model/CachedInstructionURL.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"
#include "Model/SmartCollection.h"
#include "Model/WishlistItem.h"

namespace pellworth {

namespace {

using T = AttributeType;
// Names the third argument of attribute(), which would otherwise read as a bare true.
constexpr bool kIndexed = true;

// Takes the store name and the factory from the same class, so that an entity cannot be paired
// with the objects of another.
template <class Class>
EntityDescription entity() {
  // The move takes the value out of the temporary before that ends with the statement.
  return std::move(EntityDescription(Class::entityName()).setFactory([] { return std::make_shared<Class>(); }));
}

// The acquisition and disposal fields that owned copies and minifigures share.
EntityDescription& ownedItemAttributes(EntityDescription& e) {
  return e.attribute("acquisitionType", T::String)
      .attribute("acquisitionDate", T::Date)
      .attribute("acquisitionSource", T::String)
      .attribute("pricePaid", T::Decimal)
      .attribute("priceCurrency", T::String)
      .attribute("overallCondition", T::String)
      .attribute("isDisposed", T::Boolean)
      .attribute("disposalType", T::String)
      .attribute("disposalDate", T::Date)
      .attribute("disposalPrice", T::Decimal)
      .attribute("disposalCurrency", T::String)
      .attribute("disposalNotes", T::String)
      .attribute("referenceID", T::String)
      .attribute("notes", T::String)
      .attribute("isFavorite", T::Boolean)
      .attribute("isTrashed", T::Boolean)
      .attribute("trashedDate", T::Date)
      .attribute("dateAdded", T::Date);
}

// Uses a named variable, since ownedItemAttributes() takes a non-const reference that a temporary
// cannot bind to. The calls change e itself, so the results of the chains can be dropped.
EntityDescription brickSet() {
  auto e = entity<BrickSet>();
  e.attribute("id", T::UUID, kIndexed)
      .attribute("boxCondition", T::String)
      .attribute("instructionsCondition", T::String)
      .attribute("builtStatus", T::String)
      .attribute("stickerStatus", T::String)
      .attribute("completeness", T::String);
  // The checklist entries belong to this one copy and are deleted with it.
  ownedItemAttributes(e)
      .toOne("catalogSet", "CatalogSet", "brickSets")
      .toMany("partInventoryEntries", "PartInventoryEntry", "brickSet", DeleteRule::Cascade)
      // A copy's figures go to the trash with it, and leave the store with it: linked to nothing,
      // no window would show, restore or delete them.
      .toMany("minifigCollectionItems", "MinifigCollectionItem", "sourceBrickSet", DeleteRule::Cascade);
  return e;
}

// The other side of the copy's cascade: a figure with a sourceBrickSet is deleted together with
// that copy. The sourceSetNumber is a plain text beside the link, not a relationship.
EntityDescription minifigCollectionItem() {
  auto e = entity<MinifigCollectionItem>();
  e.attribute("figNum", T::String, kIndexed)
      .attribute("name", T::String)
      .attribute("numParts", T::Int32)
      .attribute("imgURL", T::String)
      .attribute("quantity", T::Int32)
      .attribute("sourceType", T::String)
      .attribute("sourceSetNumber", T::String)
      .attribute("isWishlisted", T::Boolean);
  ownedItemAttributes(e).toOne("sourceBrickSet", "BrickSet", "minifigCollectionItems");
  return e;
}

// Deletion splits the linked rows: inventory lines, price guides and booklets go with the set,
// while owned copies stay and lose their link. BrickSet::displayName() and setNumber() are then
// absent for such a copy.
EntityDescription catalogSet() {
  return entity<CatalogSet>()
      .attribute("setNumber", T::String, kIndexed)
      .attribute("name", T::String)
      .attribute("year", T::Int16)
      .attribute("themeName", T::String)
      .attribute("themeGroup", T::String)
      .attribute("pieceCount", T::Int32)
      .attribute("imageURL", T::String)
      .attribute("retailPrice", T::Decimal)
      .attribute("retailPriceCurrency", T::String)
      .attribute("dateFirstAvailable", T::Date)
      .attribute("dateLastAvailable", T::Date)
      .attribute("lastSyncDate", T::Date)
      .toMany("brickSets", "BrickSet", "catalogSet", DeleteRule::Nullify)
      .toMany("catalogSetParts", "CatalogSetPart", "catalogSet", DeleteRule::Cascade)
      .toMany("cachedPriceGuides", "CachedPriceGuide", "catalogSet", DeleteRule::Cascade)
      .toMany("cachedInstructions", "CachedInstructionURL", "catalogSet", DeleteRule::Cascade);
}

// Joins sets, parts and colours. When a set with 300 lines is deleted, the cascade removes those
// 300 lines, and a checklist entry that pointed to one of them stays with an empty catalogSetPart.
EntityDescription catalogSetPart() {
  return entity<CatalogSetPart>()
      .attribute("quantity", T::Int32)
      .attribute("isSpare", T::Boolean)
      .toOne("catalogSet", "CatalogSet", "catalogSetParts")
      .toOne("catalogPart", "CatalogPart", "catalogSetParts")
      .toOne("catalogColor", "CatalogColor", "catalogSetParts")
      .toMany("partInventoryEntries", "PartInventoryEntry", "catalogSetPart", DeleteRule::Nullify);
}

// Parts are shared between sets, so deleting one clears the link on its lines instead of taking
// lines out of inventories.
EntityDescription catalogPart() {
  return entity<CatalogPart>()
      .attribute("partNumber", T::String, kIndexed)
      .attribute("name", T::String)
      .attribute("categoryName", T::String)
      .attribute("imageURL", T::String)
      .toMany("catalogSetParts", "CatalogSetPart", "catalogPart", DeleteRule::Nullify);
}

// Same rule as for parts: the lines stay, without their colour. The index is on the numeric
// colorID, not on the name.
EntityDescription catalogColor() {
  return entity<CatalogColor>()
      .attribute("colorID", T::Int32, kIndexed)
      .attribute("name", T::String)
      .attribute("hexCode", T::String)
      .attribute("isTransparent", T::Boolean)
      .toMany("catalogSetParts", "CatalogSetPart", "catalogColor", DeleteRule::Nullify);
}

// An entry hangs on two rows with different rules: it goes with its brickSet but outlives its
// catalogSetPart. Quantity, condition, notes and lineKey are its own attributes and so remain when
// the catalog line is gone.
EntityDescription partInventoryEntry() {
  return entity<PartInventoryEntry>()
      .attribute("quantityOwned", T::Int32)
      .attribute("partCondition", T::String)
      .attribute("notes", T::String)
      .attribute("lineKey", T::String)
      .toOne("brickSet", "BrickSet", "partInventoryEntries")
      .toOne("catalogSetPart", "CatalogSetPart", "partInventoryEntries");
}

// Linked to nothing: the item carries its own set name, year, theme and piece count, so deleting a
// CatalogSet does not touch it.
EntityDescription wishlistItem() {
  return entity<WishlistItem>()
      .attribute("setNumber", T::String, kIndexed)
      .attribute("setName", T::String)
      .attribute("year", T::Int16)
      .attribute("themeName", T::String)
      .attribute("pieceCount", T::Int32)
      .attribute("imageURL", T::String)
      .attribute("dateAdded", T::Date)
      .attribute("notes", T::String);
}

// Free of relationships too, with its conditions kept as one text. The sortOrder is Int16 here but
// Int32 for credential tokens.
EntityDescription smartCollection() {
  return entity<SmartCollection>()
      .attribute("id", T::UUID, kIndexed)
      .attribute("name", T::String)
      .attribute("icon", T::String)
      .attribute("domain", T::String)
      .attribute("conditionsJSON", T::String)
      .attribute("matchAll", T::Boolean)
      .attribute("displayMode", T::String)
      .attribute("sortColumn", T::String)
      .attribute("sortAscending", T::Boolean)
      .attribute("sortOrder", T::Int16)
      .attribute("dateCreated", T::Date)
      .attribute("dateModified", T::Date);
}

// CachedPriceGuide::marketPriceCondition() spells out avgPrice, quantitySold and totalQuantity in
// its predicate text, so renaming one of them has to reach that string too.
EntityDescription cachedPriceGuide() {
  return entity<CachedPriceGuide>()
      .attribute("providerName", T::String)
      .attribute("conditionType", T::String)
      .attribute("guideType", T::String)
      .attribute("minPrice", T::Decimal)
      .attribute("avgPrice", T::Decimal)
      .attribute("qtyAvgPrice", T::Decimal)
      .attribute("maxPrice", T::Decimal)
      .attribute("currency", T::String)
      .attribute("quantitySold", T::Int32)
      .attribute("totalQuantity", T::Int32)
      .attribute("lastFetchDate", T::Date)
      .attribute("priceDetailJSON", T::String)
      .attribute("forecastsJSON", T::String)
      .attribute("growthRatesJSON", T::String)
      .toOne("catalogSet", "CatalogSet", "cachedPriceGuides");
}

// Booklets and "none" mark rows share this entity, and both go when their set is deleted.
EntityDescription cachedInstructionURL() {
  return entity<CachedInstructionURL>()
      .attribute("pdfURL", T::String)
      .attribute("coverImageURL", T::String)
      .attribute("descriptionText", T::String)
      .attribute("lastFetchDate", T::Date)
      .toOne("catalogSet", "CatalogSet", "cachedInstructions");
}

// The cascade reaches the token records in the store only; secrets in the keyring have to be
// removed separately.
EntityDescription apiCredentialRecord() {
  return entity<APICredentialRecord>()
      .attribute("id", T::UUID, kIndexed)
      .attribute("name", T::String)
      .attribute("providerID", T::String)
      .attribute("isActive", T::Boolean)
      .attribute("dateCreated", T::Date)
      .attribute("dateLastUsed", T::Date)
      .toMany("tokens", "APICredentialToken", "credential", DeleteRule::Cascade);
}

// The destination is the entity name APICredential, not the class name APICredentialRecord.
EntityDescription apiCredentialTokenRecord() {
  return entity<APICredentialTokenRecord>()
      .attribute("id", T::UUID, kIndexed)
      .attribute("name", T::String)
      .attribute("ipPattern", T::String)
      .attribute("sortOrder", T::Int32)
      .attribute("dateCreated", T::Date)
      .toOne("credential", "APICredential", "tokens");
}

// Bodies are Binary, since an exchange need not carry text. No relationship leads here, so no
// cascade removes these records.
EntityDescription apiAuditRecord() {
  return entity<APIAuditRecord>()
      .attribute("providerID", T::String)
      .attribute("method", T::String)
      .attribute("url", T::String)
      .attribute("requestHeadersJSON", T::String)
      .attribute("requestBody", T::Binary)
      .attribute("responseStatus", T::Int32)
      .attribute("responseHeadersJSON", T::String)
      .attribute("responseBody", T::Binary)
      .attribute("durationMS", T::Int32)
      .attribute("outcome", T::String)
      .attribute("timestamp", T::Date);
}

}  // namespace

// Builds a new model on each call. An entity missing from the list below is missing from the model
// even if its function exists.
ObjectModel collectionModel() {
  ObjectModel model;
  for (auto&& e : {apiAuditRecord(), apiCredentialRecord(), apiCredentialTokenRecord(), brickSet(),
                   cachedInstructionURL(), cachedPriceGuide(), catalogColor(), catalogPart(), catalogSet(),
                   catalogSetPart(), minifigCollectionItem(), partInventoryEntry(), smartCollection(), wishlistItem()})
    model.add(e);
  // Has to follow the last add: entities name others that are added later, as BrickSet names
  // CatalogSet, so an earlier check would see destinations that are not there yet.
  model.validate();
  return model;
}

}  // namespace pellworth
