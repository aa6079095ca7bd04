#pragma once

#include "ViewModels/Shell/SidebarItem.h"

#include <QString>

#include <optional>

namespace pellworth {

// The places of the content column. Each is one list instance that keeps its own state while the
// selection moves between items reaching the same place.
enum class ContentPlace {
  inventoryFilters,
  trashList,
  favoritesSetList,
  wishlist,
  themeBrowser,
  partsCatalog,
  minifigCatalog,
  minifigCollection,
  setList,  // the collection, the catalog sets, a theme, the fixed filters, and no selection
  smartMinifigCollection,
  smartPartsSetList,
  smartMinifigCatalog,
  smartPartsCatalog,
  smartSetList,
};

// Routes the sidebar selection; a smart collection by its recorded domain id ("myCollection"
// when none was recorded).
ContentPlace contentPlaceFor(const std::optional<SidebarItem>& selection,
                             const std::optional<QString>& smartCollectionDomainID);

// The detail column's choices, first match wins.
enum class DetailPlace {
  inventorySpreadsheet,
  trashDetail,
  trashPlaceholder,
  ownedCopy,
  catalogSet,
  catalogPart,
  minifig,
  placeholder,
};

struct DetailSelections {
  bool brickSet = false;
  bool catalogSet = false;
  bool catalogPart = false;
  bool minifig = false;
  bool trashedMinifig = false;
};

DetailPlace detailPlaceFor(const std::optional<SidebarItem>& selection, const DetailSelections& selections);

// The placeholder shown when nothing is selected: its title and description keys and icon name.
struct DetailPlaceholder {
  QString titleKey;
  QString iconName;
  QString descriptionKey;
  bool operator==(const DetailPlaceholder&) const = default;
};
DetailPlaceholder detailPlaceholderFor(const std::optional<SidebarItem>& selection);

}  // namespace pellworth
