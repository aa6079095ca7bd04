/*
 * Maps the sidebar selection to what the content and detail columns show. The functions keep no
 * state: the same selection and flags give the same place. contentPlaceFor looks at the item's
 * kind, and for smart collections also at the domain id; detailPlaceFor adds which detail
 * selections exist; detailPlaceholderFor supplies the keys and icon for an empty detail column.
 */
#include "ViewModels/Shell/ColumnRouting.h"

#include "AppSymbol.h"

namespace pellworth {

namespace {

using Kind = SidebarItem::Kind;

// Any other id, "myCollection", "allSets" and unknown ones included, ends in the smart set list.
ContentPlace smartCollectionPlace(const QString& domainID) {
  if (domainID == QLatin1String("myMinifigures")) return ContentPlace::smartMinifigCollection;
  if (domainID == QLatin1String("myParts")) return ContentPlace::smartPartsSetList;
  if (domainID == QLatin1String("allMinifigures")) return ContentPlace::smartMinifigCatalog;
  if (domainID == QLatin1String("allParts")) return ContentPlace::smartPartsCatalog;
  return ContentPlace::smartSetList;
}

}  // namespace

ContentPlace contentPlaceFor(const std::optional<SidebarItem>& selection,
                             const std::optional<QString>& smartCollectionDomainID) {
  if (!selection) return ContentPlace::setList;
  switch (selection->kind()) {
    case Kind::inventory: return ContentPlace::inventoryFilters;
    case Kind::trash: return ContentPlace::trashList;
    case Kind::favorites: return ContentPlace::favoritesSetList;
    case Kind::wishlist: return ContentPlace::wishlist;
    case Kind::catalogAllThemes: return ContentPlace::themeBrowser;
    case Kind::catalogParts:
    case Kind::catalogPartCategory: return ContentPlace::partsCatalog;
    case Kind::catalogMinifigs:
    case Kind::catalogMinifigTheme: return ContentPlace::minifigCatalog;
    case Kind::allMinifigs:
    case Kind::externalMinifigs:
    case Kind::minifigFavorites:
    case Kind::minifigWishlist: return ContentPlace::minifigCollection;
    case Kind::smartCollection:
      return smartCollectionPlace(smartCollectionDomainID.value_or(QStringLiteral("myCollection")));
    // Kinds not named above share the plain set list, so a newly added kind lands here without any
    // error until it gets its own case.
    default: return ContentPlace::setList;
  }
}

DetailPlace detailPlaceFor(const std::optional<SidebarItem>& selection, const DetailSelections& selections) {
  // The spreadsheet fills the detail column whatever is selected.
  if (selection && selection->is(Kind::inventory)) return DetailPlace::inventorySpreadsheet;
  // In the trash the catalog selections are not looked at: with only catalogSet true the answer is
  // still trashPlaceholder.
  if (selection && selection->is(Kind::trash))
    return selections.brickSet || selections.trashedMinifig ? DetailPlace::trashDetail : DetailPlace::trashPlaceholder;
  // The order decides when several flags are true. An owned copy and a catalog set may be selected
  // together, and then the copy is shown.
  if (selections.brickSet) return DetailPlace::ownedCopy;
  if (selections.catalogSet) return DetailPlace::catalogSet;
  if (selections.catalogPart) return DetailPlace::catalogPart;
  if (selections.minifig) return DetailPlace::minifig;
  return DetailPlace::placeholder;
}

DetailPlaceholder detailPlaceholderFor(const std::optional<SidebarItem>& selection) {
  // No selection is treated as all sets and so gets the general texts of the default case.
  switch (selection ? selection->kind() : Kind::allSets) {
    case Kind::trash:
      return {QStringLiteral("trash.placeholder.title"), QStringLiteral("trash"),
              QStringLiteral("trash.placeholder.description")};
    case Kind::catalogParts:
    case Kind::catalogPartCategory:
      return {QStringLiteral("partsBrowser.placeholder.title"), iconName(SectionIcon::parts),
              QStringLiteral("partsBrowser.placeholder.description")};
    case Kind::catalogAllThemes:
      return {QStringLiteral("detail.placeholder.selectTheme"), QStringLiteral("folder"),
              QStringLiteral("detail.placeholder.selectThemeDescription")};
    case Kind::allMinifigs:
    case Kind::externalMinifigs:
    case Kind::minifigFavorites:
    case Kind::minifigWishlist:
    case Kind::catalogMinifigs:
    case Kind::catalogMinifigTheme:
      return {QStringLiteral("minifig.placeholder.title"), iconName(SectionIcon::minifigures),
              QStringLiteral("minifig.placeholder.description")};
    default:
      return {QStringLiteral("detail.placeholder.title"), iconName(SectionIcon::collectionSets),
              QStringLiteral("detail.placeholder.description")};
  }
}

}  // namespace pellworth
