#pragma once

#include "ObjectStore/ObjectID.h"
#include "ViewModels/Shell/ColumnRouting.h"

class QWidget;

namespace pellworth {

class ContentView;
class ManagedObjectContext;
class WindowManager;

// The set pages of the detail column for the shell: a catalog set's page and an owned copy's
// page; null for any other place.
QWidget* makeSetDetailPage(DetailPlace place, ContentView& window);

namespace SetDetailWindows {
inline const QString kGroup = QStringLiteral("set-detail");
// An owned copy's page in a window of its own, one per copy (keyed by its object URL); none when
// the id names no owned copy.
QWidget* open(const ObjectID& brickSet, WindowManager& windows, ManagedObjectContext* viewContext);
QWidget* open(const ObjectID& brickSet);
}  // namespace SetDetailWindows

}  // namespace pellworth
