#pragma once

#include "CatalogFixture.h"
#include "HttpTransport.h"
#include "Services/AppUpdateService.h"
#include "Services/CSVExportImportService.h"
#include "Services/KeychainService.h"
#include "TolvanMacApp.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/CommandRouter.h"
#include "Views/Shell/WindowManager.h"
#include "support/FakeCatalogDatabaseService.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace pellworth::test {

// The application's services over a temporary profile, for tests that open real windows.
struct ShellFixture {
  QTemporaryDir folder;
  std::unique_ptr<UserDefaults> defaults =
      std::make_unique<UserDefaults>(folder.filePath(QStringLiteral("UserDefaults.json")));
  std::unique_ptr<FakeCatalogDatabaseService> catalogService =
      std::make_unique<FakeCatalogDatabaseService>(folder.path());
  std::unique_ptr<AppUpdateService> updateService =
      std::make_unique<AppUpdateService>(*defaults, HttpTransport::shared(), QStringLiteral("1.0"));
  std::unique_ptr<CommandRouter> router = std::make_unique<CommandRouter>();
  std::unique_ptr<WindowManager> windows = std::make_unique<WindowManager>();

  ManagedObjectContext* viewContext = nullptr;
  // A returning user with a catalog, unless a test says otherwise.
  CatalogFixture catalogFile;
  std::shared_ptr<RebrickableCatalog> openCatalog = catalogFile.open();
  CatalogSource catalog = [this] { return openCatalog; };

  ShellFixture() { defaults->set(QStringLiteral("hasSeenOnboarding"), true); }

  TolvanMacApp::Services services() {
    TolvanMacApp::Services services;
    services.defaults = defaults.get();
    services.catalogService = catalogService.get();
    services.updateService = updateService.get();
    services.router = router.get();
    services.windows = windows.get();
    services.viewContext = viewContext;
    services.catalog = catalog;
    return services;
  }
  ~ShellFixture() {
    // An application of these services that quit let go of every wait of the process; the next
    // test starts with them whole.
    KeychainService::setQuitting(false);
    HttpTransport::resumeAll();
    CSVExportImportService::resumeImports();
    // Deleting a window deletes the windows it owns: hold them weakly.
    QList<QPointer<QWidget>> open;
    for (QWidget* window : QApplication::topLevelWidgets()) open.append(window);
    for (const auto& window : open) delete window.data();
  }
};

}  // namespace pellworth::test
