#pragma once

#include "ScreenshotTour.h"

namespace pellworth::tour {

enum class ListForm { list, grid };

// The main window on a sidebar place, its sets shown as a table or as cards.
std::function<QWidget*(ScreenshotTour&)> place(const SidebarItem& item, ListForm form = ListForm::list);

// The tour's stops, in order.
QList<TourStep> tourSteps();

}  // namespace pellworth::tour
