/*
 * Maps a place in the window's columns to a newly made inventory, trash or wishlist widget. Both
 * functions take the model from the window and check for a view context before they build
 * anything, so a null result covers a missing store as well as a place not handled here.
 */
#include "Views/Inventory/InventoryPlaces.h"

#include "UserDefaults.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Inventory/InventoryFilterView.h"
#include "Views/Inventory/InventorySpreadsheetView.h"
#include "Views/Inventory/TrashDetailView.h"
#include "Views/Inventory/TrashListView.h"
#include "Views/Inventory/WishlistListView.h"
#include "Views/Shell/ContentView.h"

namespace pellworth {

QWidget* makeInventoryPlace(ContentPlace place, ContentView& window) {
  ContentViewModel& model = *window.model();
  if (!model.viewContext()) return nullptr;
  switch (place) {
    // No parent is passed to the new widget, so the caller has to take it over.
    case ContentPlace::inventoryFilters: return new InventoryFilterView(*model.defaults());
    case ContentPlace::trashList: return new TrashListView(model);
    case ContentPlace::wishlist: return new WishlistListView(model);
    default: return nullptr;
  }
}

QWidget* makeInventoryDetailPage(DetailPlace place, ContentView& window) {
  ContentViewModel& model = *window.model();
  ManagedObjectContext* context = model.viewContext();
  if (!context) return nullptr;
  switch (place) {
    case DetailPlace::inventorySpreadsheet: return new InventorySpreadsheetView(*context, *model.defaults());
    case DetailPlace::trashDetail: {
      // A trashed minifigure wins over a selected set: with both chosen, the page shows the
      // minifigure. With neither, there is no page.
      const std::optional<ObjectID> shown =
          model.selectedTrashedMinifig() ? model.selectedTrashedMinifig() : model.selectedBrickSet();
      return shown ? new TrashDetailView(*context, *shown) : nullptr;
    }
    default: return nullptr;
  }
}

}  // namespace pellworth
