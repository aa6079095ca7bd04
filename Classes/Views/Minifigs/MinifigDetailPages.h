#pragma once

#include "ViewModels/Shell/ColumnRouting.h"

class QWidget;

namespace pellworth {

class ContentView;

// The minifigure page of the detail column for the shell; null for any other place.
QWidget* makeMinifigDetailPage(DetailPlace place, ContentView& window);

}  // namespace pellworth
