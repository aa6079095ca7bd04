#include "Views/Sets/SetListPlaces.h"

#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Sets/ThemeBrowserView.h"
#include "Views/Shell/ContentView.h"

namespace pellworth {

QWidget* makeSetListPlace(ContentPlace place, ContentView& window) {
  ContentViewModel& model = *window.model();
  switch (place) {
    case ContentPlace::themeBrowser:
      return new ThemeBrowserView(sharedCatalogSource(), model.scene(),
                                  [&model](const SidebarItem& item) { model.sidebarVM()->setSelectedItem(item); });
    default:
      return nullptr;
  }
}

}  // namespace pellworth
