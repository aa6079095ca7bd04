#pragma once

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

namespace pellworth::test {

// Every scroll area shown inside `page` holds its content within its width: no sideways scroll
// bar, every shown text and button inside the viewport and given at least the width it needs
// (a wrapping label the height its lines need). A narrow detail column must never cut a name or
// hide a button past a sideways scroll. A strip made to scroll sideways (a row of cards, which
// never scrolls up and down) is left out with what it holds. Gives how many scroll areas were
// looked at.
inline int expectWholeInItsWidth(QWidget& page) {
  QList<QScrollArea*> areas = page.findChildren<QScrollArea*>();
  if (auto* self = qobject_cast<QScrollArea*>(&page)) areas.prepend(self);
  const auto sideways = [](const QScrollArea* area) { return area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff; };
  const auto inStrip = [&](const QWidget* widget, const QScrollArea* area) {
    for (const QWidget* up = widget->parentWidget(); up != nullptr && up != area; up = up->parentWidget()) {
      if (const auto* inner = qobject_cast<const QScrollArea*>(up); inner && sideways(inner)) return true;
    }
    return false;
  };
  int checked = 0;
  for (QScrollArea* area : areas) {
    if (!area->isVisible() || area->widget() == nullptr || sideways(area)) continue;
    ++checked;
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "a sideways scroll in " << area->metaObject()->className();
    for (QWidget* widget : area->widget()->findChildren<QWidget*>()) {
      if (!widget->isVisible()) continue;
      const auto* label = qobject_cast<QLabel*>(widget);
      const auto* button = qobject_cast<QPushButton*>(widget);
      if ((label == nullptr && button == nullptr) || inStrip(widget, area)) continue;
      const std::string what = (label ? label->text() : button->text()).toStdString();
      const QRect place(widget->mapTo(area->viewport(), QPoint()), widget->size());
      EXPECT_GE(place.left(), 0) << what;
      EXPECT_LE(place.right(), area->viewport()->width() - 1) << what;
      if (label && label->wordWrap())
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << what;
      else
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << what;
    }
  }
  return checked;
}

// Every shown tab stands whole on the tab bar as it opens, none behind the bar's scroll arrows and
// none with its title elided.
inline void expectEveryTabInReach(QTabWidget& tabs) {
  tabs.setCurrentIndex(0);
  QTabBar* bar = tabs.tabBar();
  EXPECT_LE(bar->sizeHint().width(), bar->width()) << "tabs elided from " << bar->tabText(0).toStdString();
  for (int tab = 0; tab < bar->count(); ++tab) {
    if (!bar->isTabVisible(tab)) continue;
    const QRect place = bar->tabRect(tab);
    EXPECT_GE(place.left(), 0) << bar->tabText(tab).toStdString();
    EXPECT_LE(place.right(), bar->width() - 1) << bar->tabText(tab).toStdString();
  }
}

}  // namespace pellworth::test
