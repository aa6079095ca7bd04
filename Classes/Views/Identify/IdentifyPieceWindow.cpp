#include "Views/Identify/IdentifyPieceWindow.h"

#include "Localization.h"
#include "ViewModels/Identify/IdentifyPieceViewModel.h"
#include "Views/Shell/ShellViews.h"

#include <QVBoxLayout>

namespace pellworth {

IdentifyPieceWindow::IdentifyPieceWindow(CatalogSource catalog, QWidget* parent) : QWidget(parent) {
  setObjectName(WindowGroup::identifyPiece);
  viewModel_ = new IdentifyPieceViewModel(std::move(catalog), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The piece form comes with its own change; until then the window says it is not there yet.
  form_ = placeholderWindow(localized(QStringLiteral("menu.tools.identifyPiece")));
  layout->addWidget(form_);
}

}  // namespace pellworth
