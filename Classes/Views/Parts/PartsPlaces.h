#pragma once

#include "ViewModels/Shell/ColumnRouting.h"

#include <QVariantMap>
class QWidget;

namespace pellworth {

class ContentView;

// The catalog parts views of the main window: the browser in the content column for the catalog
// parts places, the selected part's page in the detail column. Null for any other place.
QWidget* makePartsPlace(ContentPlace place, ContentView& window);
QWidget* makePartsDetailPage(DetailPlace place, ContentView& window);
// The content of a part-containers window for a coded handle; none when the handle is unreadable.
QWidget* makePartContainersWindow(const QVariantMap& handle);

}  // namespace pellworth
