#pragma once

#include "ViewModels/Shell/CatalogLoad.h"

#include <QWidget>

namespace pellworth {

class IdentifyPieceViewModel;

// The root of an identify-a-piece window: it owns a fresh model for the window's life and
// shows the piece form over it.
class IdentifyPieceWindow : public QWidget {
  Q_OBJECT

 public:
  explicit IdentifyPieceWindow(CatalogSource catalog = sharedCatalogSource(), QWidget* parent = nullptr);

  IdentifyPieceViewModel* viewModel() const { return viewModel_; }
  QWidget* form() const { return form_; }

 private:
  IdentifyPieceViewModel* viewModel_;
  QWidget* form_;
};

}  // namespace pellworth
