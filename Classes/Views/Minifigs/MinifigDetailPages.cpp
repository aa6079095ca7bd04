/*
 * Makes the detail page for the figure selected in a window, taking context and catalog from the
 * window's view model, and gives null when no figure is selected.
 */
#include "Views/Minifigs/MinifigDetailPages.h"

#include "UserDefaults.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Minifigs/MinifigDetailView.h"
#include "Views/Shell/ContentView.h"

namespace pellworth {

QWidget* makeMinifigDetailPage(DetailPlace place, ContentView& window) {
  ContentViewModel* model = window.model();
  if (place != DetailPlace::minifig || !model->selectedMinifig()) return nullptr;
  return new MinifigDetailView(*model->selectedMinifig(), {model->viewContext(), model->catalogSource(), {}, nullptr},
                               UserDefaults::standard());
}

}  // namespace pellworth
