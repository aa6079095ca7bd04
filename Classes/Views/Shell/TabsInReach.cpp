#include "Views/Shell/TabsInReach.h"

#include <QTabWidget>

namespace pellworth {

void keepTabsInReach(QTabWidget& tabs) {
  tabs.setUsesScrollButtons(false);
  tabs.setElideMode(Qt::ElideRight);
  for (int index = 0; index < tabs.count(); ++index) {
    if (tabs.tabToolTip(index).isEmpty()) tabs.setTabToolTip(index, tabs.tabText(index));
  }
}

}  // namespace pellworth
