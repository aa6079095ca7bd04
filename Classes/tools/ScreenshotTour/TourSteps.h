#pragma once

#include "ScreenshotTour.h"

namespace pellworth::tour {

enum class ListForm { list, grid };

// The main window on a sidebar place, its sets shown as a table or as cards.
std::function<QWidget*(ScreenshotTour&)> place(const SidebarItem& item, ListForm form = ListForm::list);

// The tour's stops, in order: every window and place, and the main window at its default size and
// at 1024 x 700.
QList<TourStep> tourSteps();
// The stops of a run at a large scale: the main window as large as the screen and each secondary
// window, each main-window picture named with `name`.
QList<TourStep> scaledTourSteps(const QString& name);
// The stops of a run on a small screen: the main window where and as large as it opens by itself,
// and the secondary windows that open as large as they can.
QList<TourStep> framesTourSteps();

}  // namespace pellworth::tour
