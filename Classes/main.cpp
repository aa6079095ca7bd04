#include "AppSupportDirectory.h"
#include "Diagnostics/CrashReporter.h"
#include "FormWheelGuard.h"
#include "Localization.h"
#include "Model/PersistenceController.h"
#include "Model/PreferredCurrency.h"
#include "ObjectStore/ObjectStoreError.h"
#include "PlatformStyle.h"
#include "Services/CatalogDatabaseService.h"
#include "SingleInstance.h"
#include "TolvanMacApp.h"
#include "UserDefaults.h"
#include "Views/Shell/WindowCloseRequests.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  pellworth::installPlatformStyle();
  const pellworth::FormWheelGuard formWheel;
  pellworth::TolvanMacApp::describeApplication(QStringLiteral(PELLWORTH_VERSION));
  pellworth::WindowCloseRequests::install();

  const QString folder = pellworth::AppSupportDirectory::url();
  // A second start on the same profile brings the running copy to the front instead of opening the
  // same store and settings again.
  pellworth::SingleInstance instance(folder);
  if (instance.handOver()) return EXIT_SUCCESS;
  // Only the one running copy may clear what a killed build left: another copy's build would be
  // using those files. A start that could not become that copy leaves them to the next build.
  if (instance.listen()) pellworth::CatalogDatabaseService::removeLeftoversOfEarlierBuild(folder);

  pellworth::UserDefaults::setStandardFilePath(folder + QStringLiteral("/UserDefaults.json"));
  pellworth::UserDefaults& defaults = pellworth::UserDefaults::standard();
  pellworth::TolvanMacApp::startCrashReporting(QDir(folder).filePath(QStringLiteral("Reports")), defaults);
  pellworth::TolvanMacApp::registerDefaults(defaults);
  pellworth::followPreferredCurrency(defaults);

  // A collection store that cannot be opened is never replaced: say so and quit, the file kept.
  try {
    pellworth::PersistenceController::shared();
  } catch (const pellworth::ObjectStoreError& error) {
    QMessageBox::critical(
        nullptr, pellworth::localized(QStringLiteral("persistence.loadFailed.title")),
        pellworth::localizedFormat(QStringLiteral("persistence.loadFailed.message %@"), {error.message()}));
    return EXIT_FAILURE;
  }

  pellworth::TolvanMacApp::installStandardViews();
  pellworth::TolvanMacApp application(pellworth::TolvanMacApp::standardServices());
  application.start();
  application.acceptHandOvers(instance);
  pellworth::CrashReporter::markLaunchPhase(QStringLiteral("mainWindowShown"));
  pellworth::CrashReporter::finishLaunchTrace();

  const int status = app.exec();
  application.shutDown();
  defaults.sync();
  pellworth::CrashReporter::markCleanExit();
  return status;
}
