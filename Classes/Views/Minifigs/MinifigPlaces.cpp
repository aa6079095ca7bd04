/*
 * Builds the minifigure list for a content place and ties it to the window's view model in both
 * directions. A pick in the list reaches the model through a callback, and the model's
 * detailSelectionChanged brings the current selection back to the list. Each builder connects
 * first and then runs its follow functions once by hand, because a new view has missed the signals
 * sent before it existed.
 */
#include "Views/Minifigs/MinifigPlaces.h"

#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Minifigs/MinifigCatalogListView.h"
#include "Views/Minifigs/MinifigCollectionListView.h"
#include "Views/Shell/ContentView.h"

namespace pellworth {

namespace {

QWidget* makeCatalogBrowser(ContentViewModel* model) {
  auto* view = new MinifigCatalogListView(model->minifigListVM(), model->viewContext(),
                                          [model](const auto& minifig) { model->setSelectedMinifig(minifig); });
  const auto follow = [model, view] { view->showSelectedMinifig(model->selectedMinifig()); };
  // The view is the receiver of this connection, so Qt drops it when the view is destroyed and the
  // captured pointer is not used after that.
  QObject::connect(model, &ContentViewModel::detailSelectionChanged, view, follow);
  QObject::connect(view, &MinifigCatalogListView::userQueryChanged, model,
                   [model] { model->userQueryChanged(ContentViewModel::ListedKind::minifig); });
  follow();
  return view;
}

// One list serves the places of a kind; it follows the sidebar while its place is shown.
QWidget* makeCollectionList(ContentPlace place, ContentViewModel* model) {
  // The list takes the context by reference, so a null one has to stop here; the caller then gets
  // null, as for a place without a minifigure list.
  if (!model->viewContext()) return nullptr;
  auto* view = new MinifigCollectionListView(*model->viewContext(), model->catalogSource(),
                                             [model](const auto& minifig) { model->setSelectedMinifig(minifig); });
  const auto followSidebar = [model, view, place] {
    const auto& item = model->sidebarVM()->selectedItem();
    // An item that routes to another place is ignored, and the list keeps what it last showed.
    if (item && contentPlaceFor(item, model->currentSmartCollectionDomainID()) == place) view->showSidebarItem(*item);
  };
  const auto followSelection = [model, view] { view->showSelectedMinifig(model->selectedMinifig()); };
  QObject::connect(model, &ContentViewModel::selectionApplied, view, followSidebar);
  QObject::connect(model, &ContentViewModel::detailSelectionChanged, view, followSelection);
  QObject::connect(view, &MinifigCollectionListView::userQueryChanged, model,
                   [model] { model->userQueryChanged(ContentViewModel::ListedKind::minifig); });
  followSidebar();
  followSelection();
  return view;
}

}  // namespace

QWidget* makeMinifigPlace(ContentPlace place, ContentView& window) {
  ContentViewModel* model = window.model();
  switch (place) {
    case ContentPlace::minifigCatalog:
    case ContentPlace::smartMinifigCatalog: return makeCatalogBrowser(model);
    case ContentPlace::minifigCollection:
    case ContentPlace::smartMinifigCollection: return makeCollectionList(place, model);
    default: return nullptr;
  }
}

}  // namespace pellworth
