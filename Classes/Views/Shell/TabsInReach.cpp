#include "Views/Shell/TabsInReach.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

namespace pellworth {

namespace {

// Drops the tabs' symbols where the titles with them would not fit whole, and gives them back
// where they would. Acts only when that changes, so that a layout it causes does not act again.
class TabSymbols final : public QObject {
 public:
  explicit TabSymbols(QTabWidget& tabs) : QObject(&tabs), tabs_(tabs) {
    for (int index = 0; index < tabs.count(); ++index) icons_.append(tabs.tabIcon(index));
    tabs.installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
      fit();
    return false;
  }

 private:
  void fit() {
    QTabBar* bar = tabs_.tabBar();
    int withSymbols = bar->sizeHint().width();
    if (!shown_) {
      // QTabBar gives a tab's symbol its width and 4 pixels beside the title.
      for (int index = 0; index < bar->count() && index < icons_.size(); ++index) {
        if (bar->isTabVisible(index) && !icons_[index].isNull()) withSymbols += bar->iconSize().width() + 4;
      }
    }
    const bool show = withSymbols <= tabs_.width();
    if (show == shown_) return;
    shown_ = show;
    for (int index = 0; index < bar->count() && index < icons_.size(); ++index)
      bar->setTabIcon(index, show ? icons_[index] : QIcon());
  }

  QTabWidget& tabs_;
  QList<QIcon> icons_;
  bool shown_ = true;
};

}  // namespace

void keepTabsInReach(QTabWidget& tabs) {
  tabs.setUsesScrollButtons(false);
  tabs.setElideMode(Qt::ElideRight);
  for (int index = 0; index < tabs.count(); ++index) {
    if (tabs.tabToolTip(index).isEmpty()) tabs.setTabToolTip(index, tabs.tabText(index));
  }
  new TabSymbols(tabs);
}

}  // namespace pellworth
