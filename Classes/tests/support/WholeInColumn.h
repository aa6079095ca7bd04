#pragma once

#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

namespace pellworth::test {

// What stands cut in the scroll areas shown inside `page`: a sideways scroll bar, a shown text
// or button outside the viewport or given less width than it needs (a wrapping label less height
// than its lines need). A strip made to scroll sideways (a row of cards, which never scrolls up and
// down) is left out with what it holds. `areas` gets how many scroll areas were looked at.
inline QStringList cutInItsWidth(QWidget& page, int* areas = nullptr) {
  QList<QScrollArea*> shown = page.findChildren<QScrollArea*>();
  if (auto* self = qobject_cast<QScrollArea*>(&page)) shown.prepend(self);
  const auto sideways = [](const QScrollArea* area) {
    return area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
  };
  const auto inStrip = [&](const QWidget* widget, const QScrollArea* area) {
    for (const QWidget* up = widget->parentWidget(); up != nullptr && up != area; up = up->parentWidget()) {
      if (const auto* inner = qobject_cast<const QScrollArea*>(up); inner && sideways(inner)) return true;
    }
    return false;
  };
  QStringList cut;
  int checked = 0;
  for (QScrollArea* area : shown) {
    if (!area->isVisible() || area->widget() == nullptr || sideways(area)) continue;
    ++checked;
    if (area->horizontalScrollBar()->isVisible())
      cut.append(QStringLiteral("a sideways scroll in ") + QLatin1String(area->metaObject()->className()));
    for (QWidget* widget : area->widget()->findChildren<QWidget*>()) {
      if (!widget->isVisible()) continue;
      const auto* label = qobject_cast<QLabel*>(widget);
      const auto* button = qobject_cast<QPushButton*>(widget);
      if ((label == nullptr && button == nullptr) || inStrip(widget, area)) continue;
      const QString what = label ? label->text() : button->text();
      const QRect place(widget->mapTo(area->viewport(), QPoint()), widget->size());
      if (place.left() < 0 || place.right() > area->viewport()->width() - 1)
        cut.append(QStringLiteral("outside the viewport: ") + what);
      if (label && label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                     : widget->width() < widget->minimumSizeHint().width())
        cut.append(QStringLiteral("narrower than it needs: ") + what);
    }
  }
  if (areas) *areas = checked;
  return cut;
}

// Every scroll area shown inside `page` holds its content within its width (cutInItsWidth finds
// nothing), once the page has settled: a narrow detail column must never cut a name or hide a
// button past a sideways scroll. Content is made and laid out over a few turns, more on a slow
// machine; what is still cut after the time bound is reported. Gives how many scroll areas were
// looked at.
inline int expectWholeInItsWidth(QWidget& page) {
  (void)waitFor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return cutInItsWidth(page).isEmpty();
  });
  int areas = 0;
  for (const QString& cut : cutInItsWidth(page, &areas)) ADD_FAILURE() << cut.toStdString();
  return areas;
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
