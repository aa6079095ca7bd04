#pragma once

#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/LaunchChecks.h"
#include "ViewModels/Shell/StoredState.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace pellworth {

class AppCommands;
class AppUpdateService;
class CatalogDatabaseService;
class CheckForUpdatesViewModel;
class CommandRouter;
class MainWindow;
class ManagedObjectContext;
class SingleInstance;
class UserDefaults;
class WindowManager;

// The application: the shared services, the first-launch defaults, the crash and hang reporter,
// the windows and the flags that the menu commands raise and the main window turns into sheets.
class TolvanMacApp : public QObject {
  Q_OBJECT

 public:
  struct Services {
    UserDefaults* defaults = nullptr;
    CatalogDatabaseService* catalogService = nullptr;
    AppUpdateService* updateService = nullptr;
    CommandRouter* router = nullptr;
    WindowManager* windows = nullptr;
    // The collection store's view context; none while no store is open.
    ManagedObjectContext* viewContext = nullptr;
    CatalogSource catalog;
    LaunchChecks::Hooks launchHooks;
    // Quitting: the pools whose work ends before `releaseServices` runs, and the release of the
    // services that work may use, in their order (the collection store last).
    std::function<QList<QThreadPool*>()> workerPools;
    std::function<void()> releaseServices;
  };

  // How long quitting waits for the pools; work still running then keeps the services alive
  // until the process ends rather than meet them destroyed.
  static constexpr int kShutdownDrainMs = 10000;

  // The application's shared services (the crash reporter and the defaults are set up by start).
  static Services standardServices();
  // Fills the shell's hooks of the views that work on the shared collection store (the
  // collection CSV export and import of every main window), the settings window and the
  // onboarding sheet.
  static void installStandardViews();

  explicit TolvanMacApp(Services services, QObject* parent = nullptr);
  ~TolvanMacApp() override;

  // Names the application (name, organisation, version, desktop file, icon) as its windows and
  // folders show it; call right after making the application object.
  static void describeApplication(const QString& version);

  // The currencies the application offers, in this order.
  static const QStringList& supportedCurrencyCodes();

  // Writes "preferredCurrency" (the locale's currency when supported, else "USD") and
  // "hasRegisteredDefaults" once; later launches leave the user's choice alone.
  static void registerDefaults(UserDefaults& defaults, const QLocale& locale = QLocale::system());

  // Starts the crash and hang reporter with its reports in `folder`; its endpoint is the
  // user-defaults text "crashReporting.endpoint" (empty: nothing leaves the machine).
  static void startCrashReporting(const QString& folder, UserDefaults& defaults);

  // Opens the main windows that were open at the last quit (one new window when none was).
  void start();
  // A later start's hand-over brings the frontmost main window up (a new one when none is
  // open); once quitting starts, `instance` stops taking hand-overs.
  void acceptHandOvers(SingleInstance& instance);
  // What the quit command does: quitting starts (below), every dialog is closed, those that
  // refuse while their work runs too, and the event loop ends.
  void quit();
  // Quits in order, once the event loop has ended: the windows are stored and closed, network
  // requests and the catalog build are cancelled, the worker pools drain while the main thread's
  // events still run, and only then are the services released. Runs once.
  void shutDown();
  // A main window for a stored scene, or for a new one.
  MainWindow* openMainWindow(const std::optional<QString>& sceneID = std::nullopt);
  QList<MainWindow*> mainWindows() const;
  // The main window the user works in: the active one, else the most recently active or opened.
  MainWindow* frontmostMainWindow() const;

  AppCommands* commands() const { return commands_; }
  AppFlags* flags() const { return flags_; }
  LaunchChecks& launchChecks() { return *launchChecks_; }
  const Services& services() const { return services_; }

 signals:
  // Quitting has started: from now on the process is leaving (no later start may hand over to
  // it). Emitted once.
  void quittingStarted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Lets go of every wait: the catalog build, the network's requests, the keyring's calls and
  // the collection import are cancelled. Runs once, whichever way quitting starts.
  void beginQuitting();
  void connectCommands();
  void connectSheets();
  void mainWindowShown(MainWindow* window);
  void mainWindowClosed(MainWindow* window);
  void storeAllWindows();

  Services services_;
  SceneRegistry scenes_;
  CheckForUpdatesViewModel* updates_ = nullptr;
  AppCommands* commands_ = nullptr;
  AppFlags* flags_ = nullptr;
  std::unique_ptr<LaunchChecks> launchChecks_;
  QList<QPointer<MainWindow>> mainWindows_;
  QPointer<MainWindow> lastActive_;
  bool quitting_ = false;
  bool quittingStarted_ = false;
  bool warmedUp_ = false;  // the first openings' fonts, styles and symbols, once per process
  bool shutDown_ = false;
};

}  // namespace pellworth
