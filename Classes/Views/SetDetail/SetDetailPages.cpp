/*
 * Turns what the shell has selected, or an object id, into a set page. Pages for the detail column
 * read the selection from the window's model and report back to it through signals, while a
 * separate window needs just the id and a store context. Both routes to an owned copy look it up
 * in the store first, so a stale id yields null instead of a page.
 */
#include "Views/SetDetail/SetDetailPages.h"

#include "Model/BrickSet.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/SetDetail/CatalogSetDetailView.h"
#include "Views/SetDetail/SetDetailView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/WindowManager.h"

namespace pellworth {

namespace {

// Null comes back for a missing context, an unknown id and an object of another type alike, so one
// check covers all three.
std::shared_ptr<BrickSet> ownedCopy(ManagedObjectContext* context, const ObjectID& id) {
  return context ? std::dynamic_pointer_cast<BrickSet>(context->objectIfExists(id)) : nullptr;
}

QWidget* makeCatalogSetPage(ContentView& window) {
  ContentViewModel* model = window.model();
  // Must come before the selection is dereferenced below.
  if (!model->selectedCatalogSet() || !model->viewContext()) return nullptr;
  auto* page = new CatalogSetDetailView(*model->selectedCatalogSet(),
                                        {model->viewContext(), model->catalogSource(), {}, {}, {}});
  CatalogSetDetailViewModel* pageModel = page->model();
  QObject::connect(pageModel, &CatalogSetDetailViewModel::showOwnedCopyRequested, model,
                   &ContentViewModel::showOwnedCopy);
  QObject::connect(pageModel, &CatalogSetDetailViewModel::dismissRequested, model,
                   &ContentViewModel::dismissCatalogSet);
  // Following a related set changes the shell's selection instead of the page itself. The model is
  // the connection's context object, so the connection ends with it.
  QObject::connect(pageModel, &CatalogSetDetailViewModel::navigateRequested, model,
                   [model](const RebrickableCatalog::CatalogSetResult& set) { model->setSelectedCatalogSet(set); });
  return page;
}

QWidget* makeOwnedCopyPage(ContentView& window) {
  ContentViewModel* model = window.model();
  if (!model->selectedBrickSet()) return nullptr;
  const std::shared_ptr<BrickSet> copy = ownedCopy(model->viewContext(), *model->selectedBrickSet());
  if (!copy) return nullptr;
  const auto& item = model->sidebarVM()->selectedItem();
  const bool inProgress = item && item->kind() == SidebarItem::Kind::partsInProgress;
  // When the sidebar stands on parts in progress, the page opens on the inventory tab and is told
  // to open the checklist; from elsewhere it gets no initial tab.
  return new SetDetailView(copy, inProgress ? std::optional(SetDetailViewModel::DetailTab::inventory) : std::nullopt,
                           inProgress, model->viewContext(), {model->catalogSource(), {}});
}

}  // namespace

QWidget* makeSetDetailPage(DetailPlace place, ContentView& window) {
  switch (place) {
    case DetailPlace::catalogSet: return makeCatalogSetPage(window);
    case DetailPlace::ownedCopy: return makeOwnedCopyPage(window);
    default: return nullptr;
  }
}

namespace SetDetailWindows {

QWidget* open(const ObjectID& brickSet, WindowManager& windows, ManagedObjectContext* viewContext) {
  const std::shared_ptr<BrickSet> copy = ownedCopy(viewContext, brickSet);
  if (!copy) return nullptr;
  // A default size already registered for the group is kept; 760 by 900 applies just when there is
  // none.
  if (!windows.defaultSize(kGroup).isValid()) windows.setDefaultSize(kGroup, QSize(760, 900));
  // The object's URI is the window's key, so different copies get different windows.
  return windows.openWindow(kGroup, brickSet.uriText(),
                            [&]() -> QWidget* { return new SetDetailView(copy, std::nullopt, false, viewContext); });
}

QWidget* open(const ObjectID& brickSet) {
  return open(brickSet, WindowManager::shared(), &PersistenceController::shared().viewContext());
}

}  // namespace SetDetailWindows
}  // namespace pellworth
