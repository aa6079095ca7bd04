#pragma once

#include "ObjectStore/ObjectID.h"
#include "ViewModels/Shell/APIUsageFooterModel.h"
#include "ViewModels/Shell/ColumnRouting.h"

#include <QHash>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace pellworth {

class ContentView;

// Where the views of the feature subsystems plug into the shell. Each subsystem sets its
// factories once at start-up; while one is unset the shell shows a plain placeholder.
struct ShellViews {
  // Secondary windows (each made when its window is opened for a value).
  std::function<QWidget*()> settingsView;
  // The copy's window; none when the id names no owned copy any more.
  std::function<QWidget*(const ObjectID& brickSet)> partsChecklistWindow;
  std::function<QWidget*(const QVariantMap& handle)> listingsWindow;
  std::function<QWidget*(const QVariantMap& handle)> partContainersWindow;

  // Sheets over a main window.
  std::function<QDialog*(QWidget* parent)> onboardingView;
  // The smart-collection editor for a new collection, or for the stored one given.
  std::function<QDialog*(QWidget* parent, const std::optional<ObjectID>& collection)> smartCollectionEditor;
  // Collection CSV export and import of a main window (the file to import, or empty to ask).
  std::function<void(ContentView& window)> exportInventory;
  std::function<void(ContentView& window, const QString& path)> importInventory;

  // The lists of the content column, one per place, made once per window when first shown.
  QHash<ContentPlace, std::function<QWidget*(ContentView& window)>> contentPlaces;
  // The pages of the detail column, made anew whenever the page's object changes.
  QHash<DetailPlace, std::function<QWidget*(ContentView& window)>> detailPages;

  // The BrickLink budget and credentials for the usage footer; none while no such service exists.
  APIUsageFooterModel::ProbeFinder apiUsageProbe;

  static ShellViews& shared();
};

// The window groups of the secondary windows.
namespace WindowGroup {
inline const QString kIdentifySet = QStringLiteral("identify-set-window");
inline const QString kIdentifyPiece = QStringLiteral("identify-piece-window");
inline const QString kPartsChecklist = QStringLiteral("parts-checklist");
inline const QString kListings = QStringLiteral("listings");
inline const QString kPartContainers = QStringLiteral("part-containers");
inline const QString kSettings = QStringLiteral("settings");
}  // namespace WindowGroup

// The pages of the settings window, in the order of its tabs.
enum class SettingsPage { general, apiKeys, cache, about };

// A window that says its view is not part of this version yet.
QWidget* placeholderWindow(const QString& title);

}  // namespace pellworth
