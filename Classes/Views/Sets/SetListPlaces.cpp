#include "Views/Sets/SetListPlaces.h"

#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Sets/SetListView.h"
#include "Views/Sets/ThemeBrowserView.h"
#include "Views/Shell/ContentView.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pellworth {

namespace {

// The column page of one set-list place. The window's one set list moves into the page being
// shown, so its state (mode, search, selection, scroll) carries over between the places.
class SetListPlaceHost : public QWidget {
 public:
  explicit SetListPlaceHost(SetListView* view) : view_(view) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    adopt();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    adopt();
    QWidget::showEvent(event);
  }

 private:
  void adopt() {
    if (!view_ || view_->parentWidget() == this) return;
    layout()->addWidget(view_);
    view_->show();
  }

  QPointer<SetListView> view_;
};

}  // namespace

QWidget* makeSetListPlace(ContentPlace place, ContentView& window) {
  ContentViewModel& model = *window.model();
  if (SetListView::servesPlace(place)) {
    SetListView* view = window.findChild<SetListView*>();
    return new SetListPlaceHost(view ? view : new SetListView(model));
  }
  if (place == ContentPlace::themeBrowser) {
    return new ThemeBrowserView(model.catalogSource(), model.scene(),
                                [&model](const SidebarItem& item) { model.sidebarVM()->setSelectedItem(item); });
  }
  return nullptr;
}

}  // namespace pellworth
