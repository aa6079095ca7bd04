/*
 * Puts the piece form over a model of its own. The model is created first because the form reads
 * it while being built, and both end up as children of the window, which destroys them with
 * itself.
 */
#include "Views/Identify/IdentifyPieceWindow.h"

#include "ViewModels/Identify/IdentifyPieceViewModel.h"
#include "Views/Identify/IdentifyPieceView.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/WindowCloseRequests.h"

#include <QVBoxLayout>

namespace pellworth {

IdentifyPieceWindow::IdentifyPieceWindow(CatalogSource catalog, QWidget* parent) : QWidget(parent) {
  setObjectName(WindowGroup::kIdentifyPiece);
  viewModel_ = new IdentifyPieceViewModel(std::move(catalog), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  form_ = new IdentifyPieceView(viewModel_);
  layout->addWidget(form_);
  WindowCloseRequests::closeOnEscape(this);
}

}  // namespace pellworth
