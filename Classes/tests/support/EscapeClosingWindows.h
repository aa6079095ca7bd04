/*
 * Builds windows for tests on top of a temporary folder, a fake catalog service and a catalog
 * source that yields null. The windows work on the fixture's own members, so it has to outlive
 * each window it makes. Every call returns a new window without a parent, which the caller must
 * delete.
 */
#pragma once

#include "Settings/CredentialEditorSupport.h"
#include "UserDefaults.h"
#include "Views/Identify/IdentifyPieceWindow.h"
#include "Views/Identify/IdentifyWindow.h"
#include "Views/Settings/APIKeysSettingsTab.h"
#include "Views/Settings/AboutSettingsTab.h"
#include "Views/Settings/CacheSettingsTab.h"
#include "Views/Settings/GeneralSettingsTab.h"
#include "Views/Settings/SettingsView.h"
#include "support/FakeCatalogDatabaseService.h"

#include <QTemporaryDir>

namespace pellworth::test {

// What the windows that close on Escape need, and each of them made new over it.
struct EscapeClosingWindows {
  EscapeClosingWindows() {
    cache.catalogService = &catalog;
    cache.imageCacheUsage = [] { return qint64(0); };
  }

  QWidget* settings() {
    return new SettingsView(new GeneralSettingsTab(defaults),
                            new APIKeysSettingsTab(credentials.store, *credentials.registry, defaults),
                            new CacheSettingsTab(cache), new AboutSettingsTab(nullptr));
  }
  QWidget* identifySet() { return new IdentifyWindow(noCatalog); }
  QWidget* identifyPiece() { return new IdentifyPieceWindow(noCatalog); }

  // Declared before defaults and catalog because both take its path when constructed; members are
  // destroyed in reverse order, so the folder is removed after them.
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  CredentialEnvironment credentials;
  FakeCatalogDatabaseService catalog{folder.path()};
  SettingsViewModel::Environment cache;
  const CatalogSource noCatalog = [] { return std::shared_ptr<RebrickableCatalog>(); };
};

}  // namespace pellworth::test
