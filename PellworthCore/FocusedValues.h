#pragma once

#include <QList>
#include <QString>

namespace pellworth {

// The values through which the menu's import and export commands reach the focused main window:
// each names a boolean flag of that window, which the command sets to open its panel or sheet.
// The command is disabled while no main window is focused.
enum class FocusedValueKey { exportInventory, importInventory, importSmartCollection, exportSmartCollection };

struct FocusedValue {
  FocusedValueKey key;
  const char* flag;         // the main window's flag the value binds
  const char* menuCommand;  // the display key of the menu command that sets it
};

inline const QList<FocusedValue>& focusedValues() {
  static const QList<FocusedValue> values{
      {FocusedValueKey::exportInventory, "showingExporter", "menu.exportData"},
      {FocusedValueKey::importInventory, "showingImporter", "menu.importData"},
      {FocusedValueKey::importSmartCollection, "showingSmartCollectionImporter", "menu.importSmartCollections"},
      {FocusedValueKey::exportSmartCollection, "showingSmartCollectionExporter", "menu.exportSmartCollections"},
  };
  return values;
}

}  // namespace pellworth
