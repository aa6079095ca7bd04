#pragma once

#include "ViewModels/Shell/ColumnRouting.h"

class QWidget;

namespace pellworth {

class ContentView;

// The owned-copy views of the main window's columns: the inventory's status list, the trash and
// the wishlist in the content column; the spreadsheet and a trashed copy's page in the detail
// column. Null for any other place, or without a collection store.
QWidget* makeInventoryPlace(ContentPlace place, ContentView& window);
QWidget* makeInventoryDetailPage(DetailPlace place, ContentView& window);

}  // namespace pellworth
