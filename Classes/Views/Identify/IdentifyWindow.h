#pragma once

#include "ViewModels/Shell/CatalogLoad.h"
#include "Views/Identify/IdentifyView.h"

#include <QWidget>

namespace pellworth {

class IdentifySetViewModel;

// The root of an identify-a-set window: it owns a fresh model for the window's life (nothing of
// it outlives the window) and shows the form over it.
class IdentifyWindow : public QWidget {
  Q_OBJECT

 public:
  explicit IdentifyWindow(CatalogSource catalog = sharedCatalogSource(), IdentifyView::Services services = {},
                          QWidget* parent = nullptr);

  IdentifySetViewModel* viewModel() const { return viewModel_; }
  IdentifyView* view() const { return view_; }

 private:
  IdentifySetViewModel* viewModel_;
  IdentifyView* view_;
};

}  // namespace pellworth
