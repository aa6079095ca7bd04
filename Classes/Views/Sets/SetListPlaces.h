#pragma once

#include "ViewModels/Shell/ColumnRouting.h"

class QWidget;

namespace pellworth {

class ContentView;

// The content-column views of the set lists for the shell: the theme browser and the set list of
// every place that lists sets; null for any other place.
QWidget* makeSetListPlace(ContentPlace place, ContentView& window);

}  // namespace pellworth
