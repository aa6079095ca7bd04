// The screenshot tour: starts the application on a throwaway profile, walks it through its
// windows and places and saves a picture of each (see TourSteps.cpp). Never uses the network.
//
//   pellworth_screenshot_tour <output-folder> [--dark] [--scale <factor>] [--frames]
//
// With --scale the windows are drawn at that scale factor (QT_SCALE_FACTOR), the main window as
// large as the screen, and only the stops that show how the windows fit the screen are visited.
// With --frames only the main window as it opens and the secondary windows that open as large as
// the screen allows are visited (for a small screen under a window manager).

#include "AppSupportDirectory.h"
#include "Model/AppSettingsKeys.h"
#include "Model/PersistenceController.h"
#include "ScreenshotTour.h"
#include "TolvanMacApp.h"
#include "TourAppearance.h"
#include "TourProfile.h"
#include "TourSteps.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const pellworth::tour::TemporaryProfile profile;
  if (!profile.isValid()) {
    std::fputs("No temporary folder for the tour's profile\n", stderr);
    return EXIT_FAILURE;
  }
  // The scale factor is read when the application object is made.
  for (int arg = 1; arg + 1 < argc; ++arg) {
    if (std::strcmp(argv[arg], "--scale") == 0) qputenv("QT_SCALE_FACTOR", argv[arg + 1]);
  }
  QApplication app(argc, argv);
  pellworth::TolvanMacApp::describeApplication(QStringLiteral(PELLWORTH_VERSION));

  QCommandLineParser options;
  options.addPositionalArgument(QStringLiteral("output-folder"), QStringLiteral("Where the pictures go."));
  const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use a dark palette."));
  options.addOption(dark);
  const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Draw at this scale factor."),
                                 QStringLiteral("factor"));
  options.addOption(scale);
  const QCommandLineOption frames(QStringLiteral("frames"),
                                  QStringLiteral("Only the windows that open as large as the screen allows."));
  options.addOption(frames);
  options.addHelpOption();
  options.process(app);
  if (options.positionalArguments().size() != 1) options.showHelp(EXIT_FAILURE);
  const QString output = QDir(options.positionalArguments().first()).absolutePath();
  pellworth::tour::applyAppearance(options.isSet(dark));

  const QString folder = pellworth::AppSupportDirectory::url();
  pellworth::UserDefaults::setStandardFilePath(folder + QStringLiteral("/UserDefaults.json"));
  pellworth::UserDefaults& defaults = pellworth::UserDefaults::standard();
  pellworth::TolvanMacApp::registerDefaults(defaults, QLocale(QLocale::English, QLocale::UnitedStates));
  defaults.set(pellworth::AppSettingsKeys::kHasSeenOnboarding, true);
  pellworth::tour::closeTheNetwork(defaults);
  pellworth::PersistenceController::shared();

  pellworth::tour::TourCatalogService catalogService(folder);
  pellworth::TolvanMacApp::Services services = pellworth::TolvanMacApp::standardServices();
  services.catalogService = &catalogService;
  // No keyring and no price service: the tour's profile has no credentials.
  services.launchHooks.reloadCredentials = {};
  services.launchHooks.runPriceRefresh = [](std::function<void()> done) { done(); };
  pellworth::TolvanMacApp::installStandardViews();
  pellworth::TolvanMacApp application(services);
  application.start();

  pellworth::tour::ScreenshotTour tour(application, catalogService, output,
                                       options.isSet(dark) ? QStringLiteral("dark") : QStringLiteral("light"));
  const bool complete =
      tour.run(options.isSet(frames)  ? pellworth::tour::framesTourSteps()
               : options.isSet(scale) ? pellworth::tour::scaledTourSteps(QStringLiteral("scale") + options.value(scale))
                                      : pellworth::tour::tourSteps());
  for (QWidget* window : QApplication::topLevelWidgets()) window->close();
  return complete ? EXIT_SUCCESS : EXIT_FAILURE;
}
