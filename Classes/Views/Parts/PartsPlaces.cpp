/*
 * Builds the catalog parts browser, the selected part's page and the content of a part-containers
 * window, or gives null where the request does not fit. The window's view model holds the
 * selection that links them: a pick in the browser is written there, and the model's signal brings
 * the selection back to the browser.
 */
#include "Views/Parts/PartsPlaces.h"

#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Parts/CatalogPartDetailView.h"
#include "Views/Parts/PartContainersListView.h"
#include "Views/Parts/PartsCatalogListView.h"
#include "Views/Shell/ContentView.h"

#include <QVariantMap>

namespace pellworth {

QWidget* makePartsPlace(ContentPlace place, ContentView& window) {
  if (place != ContentPlace::partsCatalog && place != ContentPlace::smartPartsCatalog) return nullptr;
  ContentViewModel* model = window.model();
  auto* view = new PartsCatalogListView(model->partsBrowserVM(),
                                        [model](const auto& part) { model->setSelectedCatalogPart(part); });
  const auto follow = [model, view] { view->showSelectedPart(model->selectedCatalogPart()); };
  QObject::connect(model, &ContentViewModel::detailSelectionChanged, view, follow);
  QObject::connect(view, &PartsCatalogListView::userQueryChanged, model,
                   [model] { model->userQueryChanged(ContentViewModel::ListedKind::catalogPart); });
  // The signal tells of later changes, so this call shows the selection the model already holds.
  follow();
  return view;
}

QWidget* makePartsDetailPage(DetailPlace place, ContentView& window) {
  ContentViewModel* model = window.model();
  // The selection is optional and must be tested before the dereference below.
  if (place != DetailPlace::catalogPart || !model->selectedCatalogPart()) return nullptr;
  return new CatalogPartDetailView(*model->selectedCatalogPart(), model->catalogSource());
}

QWidget* makePartContainersWindow(const QVariantMap& handle) {
  const std::optional<PartContainersWindowHandle> decoded = PartContainersWindowHandle::decoded(handle);
  if (!decoded) return nullptr;
  return new PartContainersListView(*decoded, sharedCatalogSource());
}

}  // namespace pellworth
