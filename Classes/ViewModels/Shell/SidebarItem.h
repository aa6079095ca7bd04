#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class ManagedObjectContext;
class RebrickableCatalog;

// Looks up the names the payload items carry when they are rebuilt from a stored id: a part
// category or theme of the catalog, a smart collection of the store. Each answers none when the
// thing cannot be found (or nothing can be asked).
struct SidebarItemLookup {
  std::function<std::optional<QString>(int id)> partCategoryName;
  std::function<std::optional<QString>(int id)> themeName;
  std::function<std::optional<QString>(const QUuid& id)> smartCollectionName;

  // Names from `catalog` (asked on each lookup) and from the store's main context, when open.
  static SidebarItemLookup make(std::function<std::shared_ptr<RebrickableCatalog>()> catalog,
                                ManagedObjectContext* viewContext);
};

// A navigation target of the main window: what the sidebar selects, the content column routes and
// the main window stores between launches as its persisted id.
class SidebarItem {
 public:
  enum class Kind {
    allSets,
    favorites,
    wishlist,
    recentlyAdded,
    unknownAcquisition,
    unknownCondition,
    retired,
    noPricing,
    outdatedPricing,
    partsInProgress,
    trash,
    inventory,
    allMinifigs,
    externalMinifigs,
    minifigFavorites,
    minifigWishlist,
    catalogAll,
    catalogRecentlyAdded,
    catalogMinifigs,
    catalogParts,
    catalogPartCategory,
    catalogMinifigTheme,
    catalogAllThemes,
    catalogTheme,
    smartCollection
  };

  // A case without payload (a payload kind gets id 0 and the empty name).
  SidebarItem(Kind kind = Kind::allSets) : kind_(kind) {}  // NOLINT: items read best as plain kinds
  static SidebarItem catalogPartCategory(qint64 id, QString name) {
    return {Kind::catalogPartCategory, id, {}, std::move(name)};
  }
  static SidebarItem catalogMinifigTheme(qint64 id, QString name) {
    return {Kind::catalogMinifigTheme, id, {}, std::move(name)};
  }
  static SidebarItem catalogTheme(qint64 id, QString name) { return {Kind::catalogTheme, id, {}, std::move(name)}; }
  static SidebarItem smartCollection(const QUuid& id, QString name) {
    return {Kind::smartCollection, 0, id, std::move(name)};
  }

  Kind kind() const { return kind_; }
  bool is(Kind kind) const { return kind_ == kind; }
  // The catalog id of the three catalog payload kinds.
  qint64 catalogID() const { return catalogID_; }
  // The collection's UUID of a smart-collection item.
  const QUuid& smartCollectionID() const { return smartCollectionID_; }
  // The payload's name (empty for the kinds without payload).
  const QString& name() const { return name_; }
  bool hasPayload() const;

  // The persisted id ("all_sets", "catalog_theme_158", "smart_<UUID in upper case>").
  QString id() const;
  // The localised title, or the payload's name unchanged.
  QString title() const;
  // The catalog items: catalogAll, catalogRecentlyAdded, catalogMinifigs, catalogParts,
  // catalogAllThemes, catalogPartCategory, catalogMinifigTheme and catalogTheme.
  bool isCatalogItem() const;

  // Rebuilds an item from its persisted id; none for an unknown or malformed id. Catalog ids
  // outside the 32-bit range the catalog holds are rejected rather than read as another id.
  static std::optional<SidebarItem> fromID(const QString& text, const SidebarItemLookup& lookup);

  friend bool operator==(const SidebarItem& a, const SidebarItem& b) {
    return a.kind_ == b.kind_ && a.catalogID_ == b.catalogID_ && a.smartCollectionID_ == b.smartCollectionID_ &&
           a.name_ == b.name_;
  }
  friend bool operator!=(const SidebarItem& a, const SidebarItem& b) { return !(a == b); }

 private:
  SidebarItem(Kind kind, qint64 catalogID, const QUuid& smartCollectionID, QString name)
      : kind_(kind), catalogID_(catalogID), smartCollectionID_(smartCollectionID), name_(std::move(name)) {}

  Kind kind_;
  qint64 catalogID_ = 0;
  QUuid smartCollectionID_;
  QString name_;
};

inline size_t qHash(const SidebarItem& item, size_t seed = 0) {
  return qHashMulti(seed, int(item.kind()), item.catalogID(), item.smartCollectionID(), item.name());
}

}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::SidebarItem)
