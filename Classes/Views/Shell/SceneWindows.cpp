/*
 * Opens secondary windows through a WindowManager, each under a group and a text key, with a
 * callback that builds the content from a view registered in ShellViews. The checklist is keyed by
 * its object's URI text, the handle windows by compact JSON, and the settings window by an empty
 * key. The overloads without a manager pass the shared one.
 */
#include "Views/Shell/SceneWindows.h"

#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/WindowManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTabWidget>

namespace pellworth::SceneWindows {

namespace {

QWidget* titled(QWidget* window, const QString& title) {
  // Fills in a title only where the view set none; a null window passes through.
  if (window && window->windowTitle().isEmpty()) window->setWindowTitle(title);
  return window;
}

QWidget* emptyWindow(const QString& title) {
  auto* window = new QWidget;
  window->setWindowTitle(title);
  return window;
}

QWidget* openHandleWindow(const QString& group, const QVariantMap& handle, WindowManager& windows,
                          const std::function<QWidget*(const QVariantMap&)>& view) {
  // The builder captures by reference, so it may run only before this function returns.
  return windows.openWindow(group, handleKey(handle),
                            [&] { return view ? view(handle) : placeholderWindow(QString()); });
}

}  // namespace

// A handle with b = 1 and a = 2 gives {"a":2,"b":1}, whichever was inserted first.
QString handleKey(const QVariantMap& handle) {
  // QJsonObject keeps its keys sorted, so the text does not depend on insertion order.
  return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(handle)).toJson(QJsonDocument::Compact));
}

QWidget* openPartsChecklist(const ObjectID& brickSet, WindowManager& windows, ManagedObjectContext* viewContext) {
  const QString title = localized(QStringLiteral("menu.partsChecklist"));
  return windows.openWindow(WindowGroup::kPartsChecklist, brickSet.uriText(), [&]() -> QWidget* {
    // No context, no such object and an object of another entity all end in the same empty window.
    const ObjectPtr object = viewContext ? viewContext->objectIfExists(brickSet) : nullptr;
    if (!object || object->entity().name() != BrickSet::entityName()) return emptyWindow(title);
    const auto& view = ShellViews::shared().partsChecklistWindow;
    QWidget* window = view ? view(brickSet) : placeholderWindow(title);
    // A registered view may return null; the empty window then stands in, so this builder always
    // yields a window.
    return titled(window ? window : emptyWindow(title), title);
  });
}

QWidget* openPartsChecklist(const ObjectID& brickSet) {
  return openPartsChecklist(brickSet, WindowManager::shared(), &PersistenceController::shared().viewContext());
}

QWidget* openListings(const QVariantMap& handle, WindowManager& windows) {
  return openHandleWindow(WindowGroup::kListings, handle, windows, ShellViews::shared().listingsWindow);
}

QWidget* openListings(const QVariantMap& handle) { return openListings(handle, WindowManager::shared()); }

QWidget* openPartContainers(const QVariantMap& handle, WindowManager& windows) {
  return openHandleWindow(WindowGroup::kPartContainers, handle, windows, ShellViews::shared().partContainersWindow);
}

QWidget* openPartContainers(const QVariantMap& handle) { return openPartContainers(handle, WindowManager::shared()); }

QWidget* openSettings(std::optional<SettingsPage> page, WindowManager& windows) {
  QWidget* window = windows.openWindow(WindowGroup::kSettings, {}, [] {
    const auto& view = ShellViews::shared().settingsView;
    return titled(view ? view() : placeholderWindow(QString()), localized(QStringLiteral("settings.title")));
  });
  // Done after opening, outside the builder, so a window that was already open turns to the page
  // too. The page's number is used as the tab index, so the tabs must stand in the order of
  // SettingsPage, in a tab widget directly under the window.
  auto* tabs = window && page ? window->findChild<QTabWidget*>({}, Qt::FindDirectChildrenOnly) : nullptr;
  if (tabs) tabs->setCurrentIndex(static_cast<int>(*page));
  return window;
}

QWidget* openSettings(std::optional<SettingsPage> page) { return openSettings(page, WindowManager::shared()); }

}  // namespace pellworth::SceneWindows
