/*
 * Puts together an identify window: the constructor makes the model, lays the form over it without
 * margins and gives the form its two picker factories. The part picker, the minifigure picker and
 * the model all start from the same catalog source.
 */
#include "Views/Identify/IdentifyWindow.h"

#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "Views/Identify/IdentifyMinifigPickerView.h"
#include "Views/Identify/IdentifyPartPickerView.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/WindowCloseRequests.h"

#include <QVBoxLayout>

namespace pellworth {

IdentifyWindow::IdentifyWindow(CatalogSource catalog, IdentifyView::Services services, QWidget* parent)
    : QWidget(parent) {
  setObjectName(WindowGroup::kIdentifySet);
  viewModel_ = new IdentifySetViewModel(catalog, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new IdentifyView(viewModel_, nullptr, services);
  // Each factory captures its own copy of the catalog source, because it runs long after this
  // constructor has returned, when a button opens the sheet.
  view_->setPickers({[catalog](QWidget* parent, IdentifyPickerView::OnPick onPick) -> QDialog* {
                       return new IdentifyPartPickerView(std::move(onPick), catalog, parent);
                     },
                     [catalog](QWidget* parent, IdentifyPickerView::OnPick onPick) -> QDialog* {
                       return new IdentifyMinifigPickerView(std::move(onPick), catalog, parent);
                     }});
  layout->addWidget(view_);
  WindowCloseRequests::closeOnEscape(this);
}

}  // namespace pellworth
