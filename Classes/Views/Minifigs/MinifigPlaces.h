#pragma once

#include "ViewModels/Shell/ColumnRouting.h"

class QWidget;

namespace pellworth {

class ContentView;

// The minifigure lists of the main window's content column: the catalog browser for the catalog
// minifigure places, the collection list for the My Minifigures places. Null for any other place.
QWidget* makeMinifigPlace(ContentPlace place, ContentView& window);

}  // namespace pellworth
