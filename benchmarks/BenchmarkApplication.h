#pragma once

#include "HttpTransport.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/AppUpdateService.h"
#include "Services/CatalogDatabaseService.h"
#include "Services/MinifigSync.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "TolvanMacApp.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/CommandRouter.h"
#include "Views/CollectionFiles/CollectionFileCommands.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/WindowManager.h"

#include <QDateTime>
#include <QDir>

#include <memory>

namespace pellworth::benchmark {

// The services main() gives the application, over a temporary profile, a store and a catalog, for
// benchmarks that open the real main window: the onboarding seen, the daily catalog check done.
struct BenchmarkApplication {
  BenchmarkApplication(const QString& profile, ManagedObjectContext& viewContext,
                       std::shared_ptr<RebrickableCatalog> catalog)
      : defaults(QDir(profile).filePath(QStringLiteral("UserDefaults.json"))),
        catalogService(profile),
        updates(defaults, HttpTransport::shared(), QStringLiteral("1.0")) {
    defaults.set(QStringLiteral("hasSeenOnboarding"), true);
    defaults.set(QStringLiteral("catalog.lastUpdateCheck"), QDateTime::currentDateTimeUtc());
    services.defaults = &defaults;
    services.catalogService = &catalogService;
    services.updateService = &updates;
    services.router = &router;
    services.windows = &windows;
    services.viewContext = &viewContext;
    services.catalog = [catalog = std::move(catalog)] { return catalog; };
  }

  // The main windows' collection file export and import, over `store` (which outlives them).
  void installCollectionFileCommands(PersistenceController& store) {
    UserDefaults* settings = &defaults;
    pellworth::installCollectionFileCommands(ShellViews::shared(),
                                             {[&store] { return store.newBackgroundContext(); },
                                              [catalog = services.catalog(), settings] {
                                                return MinifigSyncEnvironment{catalog, settings, {}};
                                              }});
  }

  UserDefaults defaults;
  CatalogDatabaseService catalogService;
  AppUpdateService updates;
  CommandRouter router;
  WindowManager windows;
  TolvanMacApp::Services services;
};

}  // namespace pellworth::benchmark
