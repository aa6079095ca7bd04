#include "AppBundle.h"
#include "AppSupportDirectory.h"
#include "Diagnostics/CrashReporter.h"
#include "TolvanMacApp.h"
#include "UserDefaults.h"
#include "Views/Shell/TolvanIconView.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pellworth");
  QApplication::setOrganizationDomain("tolvan.app");
  QApplication::setApplicationVersion(QStringLiteral(PELLWORTH_VERSION));
  QGuiApplication::setDesktopFileName(pellworth::AppBundle::identifier());
  QApplication::setWindowIcon(pellworth::applicationIcon());

  const QString folder = pellworth::AppSupportDirectory::url();
  pellworth::UserDefaults::setStandardFilePath(folder + QStringLiteral("/UserDefaults.json"));
  pellworth::UserDefaults& defaults = pellworth::UserDefaults::standard();
  pellworth::TolvanMacApp::startCrashReporting(QDir(folder).filePath(QStringLiteral("Reports")), defaults);
  pellworth::TolvanMacApp::registerDefaults(defaults);

  pellworth::TolvanMacApp application(pellworth::TolvanMacApp::standardServices());
  application.start();
  pellworth::CrashReporter::markLaunchPhase(QStringLiteral("mainWindowShown"));
  pellworth::CrashReporter::finishLaunchTrace();

  const int status = app.exec();
  defaults.sync();
  pellworth::CrashReporter::markCleanExit();
  return status;
}
