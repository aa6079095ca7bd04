#pragma once

#include "ObjectStore/ObjectID.h"
#include "Views/Shell/ShellViews.h"

#include <QVariantMap>

#include <optional>

class QWidget;

namespace pellworth {

class ManagedObjectContext;
class WindowManager;

// Opening the value-keyed windows: one window per value, raised when it is open already. Each
// builds its content from its value through the view the owning subsystem registered
// (ShellViews); without one it shows a placeholder.
namespace SceneWindows {

// The parts checklist of an owned copy. A value that names no owned copy (any more) gives a
// window with only its group title.
QWidget* openPartsChecklist(const ObjectID& brickSet, WindowManager& windows, ManagedObjectContext* viewContext);
QWidget* openPartsChecklist(const ObjectID& brickSet);
// The sales and listings of a price guide, keyed by its handle (catalogSetURI, condition,
// guideType, setNumberDisplay).
QWidget* openListings(const QVariantMap& handle, WindowManager& windows);
QWidget* openListings(const QVariantMap& handle);
// The sets or minifigures that hold a part, keyed by its handle.
QWidget* openPartContainers(const QVariantMap& handle, WindowManager& windows);
QWidget* openPartContainers(const QVariantMap& handle);

// The settings window (one for the application), turned to `page` when one is given.
QWidget* openSettings(std::optional<SettingsPage> page, WindowManager& windows);
QWidget* openSettings(std::optional<SettingsPage> page = std::nullopt);

// The text that keys a window of a coded handle: equal handles give equal texts.
QString handleKey(const QVariantMap& handle);

}  // namespace SceneWindows
}  // namespace pellworth
