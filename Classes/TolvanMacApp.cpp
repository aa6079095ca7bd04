/*
 * Wires the shared services, menu commands, sheets and windows into one running application and
 * takes them down again in order. The constructor connects the parts; start() then opens the
 * stored windows through openMainWindow(), and a window's first show leads to the launch checks
 * and background tasks. Commands raise flags, a raised flag opens a sheet, and closing the sheet
 * lowers the flag. Whichever way quitting starts, it passes through beginQuitting(), which cancels
 * waits; shutDown() then closes the windows, drains the worker pools and releases the services.
 * mainWindows_ and lastActive_ are guarded pointers, since windows delete themselves on close.
 */
#include "TolvanMacApp.h"

#include "AppBundle.h"
#include "AppLogger.h"
#include "Concurrency/BackgroundWork.h"
#include "Concurrency/MainThreadFutures.h"
#include "Concurrency/ServiceThreads.h"
#include "Diagnostics/CrashReporter.h"
#include "HttpTransport.h"
#include "Images/ImageCacheService.h"
#include "KeyGuard.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "Model/PersistenceController.h"
#include "Services/AppUpdateService.h"
#include "Services/CSVExportImportService.h"
#include "Services/CatalogDatabaseService.h"
#include "Services/CatalogSyncService.h"
#include "Services/CredentialStore.h"
#include "Services/KeychainService.h"
#include "Services/MinifigSync.h"
#include "Services/NetworkMonitor.h"
#include "Services/PriceRefreshScheduler.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SingleInstance.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/CheckForUpdatesViewModel.h"
#include "ViewModels/Shell/CommandRouter.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/CollectionFiles/CollectionFileCommands.h"
#include "Views/Identify/IdentifyPieceWindow.h"
#include "Views/Identify/IdentifyWindow.h"
#include "Views/Parts/PartsChecklistWindow.h"
#include "Views/Parts/PartsPlaces.h"
#include "Views/PriceGuide/ListingsWindow.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Settings/GeneralSettingsTab.h"
#include "Views/Settings/SettingsViews.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/CommandBinding.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/IdleWarmUp.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/SceneWindows.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/TolvanIconView.h"
#include "Views/Shell/WebPages.h"
#include "Views/Shell/WindowManager.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QThreadPool>
#include <QUrl>

#include <utility>

namespace pellworth {

void TolvanMacApp::installStandardViews() {
  // Both arguments are functions rather than values, so building this list neither opens a
  // background context nor makes a sync environment.
  installCollectionFileCommands(ShellViews::shared(),
                                {[] { return PersistenceController::shared().newBackgroundContext(); },
                                 [] { return MinifigSyncEnvironment::standard(); }});
  installSettingsViews(ShellViews::shared());
}

void TolvanMacApp::describeApplication(const QString& version) {
  // Qt puts the application name into the app data paths of QStandardPaths, so a path asked for
  // before this call would differ from one asked for after it.
  QApplication::setApplicationName(QStringLiteral("Pellworth"));
  QApplication::setOrganizationDomain(QStringLiteral("tolvan.app"));
  QApplication::setApplicationVersion(version);
  QGuiApplication::setDesktopFileName(AppBundle::identifier());
  QApplication::setWindowIcon(applicationIcon());
}

const QStringList& TolvanMacApp::supportedCurrencyCodes() { return GeneralSettingsTab::currencies(); }

void TolvanMacApp::registerDefaults(UserDefaults& defaults, const QLocale& locale) {
  // A missing marker counts as false, so a fresh store goes on to the lines below and a store with
  // the marker set is left untouched.
  if (defaults.get<bool>(AppSettingsKeys::kHasRegisteredDefaults).value_or(false)) return;
  QString currency = locale.currencySymbol(QLocale::CurrencyIsoCode);
  // The locale gives an ISO code: "EUR" is kept if the offered list has it, while a code outside
  // the list becomes "USD". The stored value is therefore one the settings can show, or the
  // fallback.
  if (!supportedCurrencyCodes().contains(currency, Qt::CaseSensitive)) currency = QStringLiteral("USD");
  defaults.set(AppSettingsKeys::kPreferredCurrency, currency);
  defaults.set(AppSettingsKeys::kHasRegisteredDefaults, true);
}

void TolvanMacApp::startCrashReporting(const QString& folder, UserDefaults& defaults) {
  // The closure borrows `folder` and `defaults` by reference, so it may run only while this call
  // lasts.
  CrashReporter::start([&](CrashReporterOptions& options) {
    options.reportsFolder = folder;
    options.endpoint = defaults.get<QString>(AppSettingsKeys::kCrashReportingEndpoint).value_or(QString());
    // Reads the version that describeApplication() sets, so that call has to come first or reports
    // carry no proper release.
    options.release = QCoreApplication::applicationVersion();
    options.crashHandler = true;
    options.appHangTracking = true;
    // A main thread stuck for two seconds counts as a hang.
    options.appHangTimeoutMs = 2000;
    options.watchdogTerminationTracking = true;
    options.automaticPerformanceTracing = true;
    // Keeps about one trace in five.
    options.tracesSampleRate = 0.2;
  });
}

namespace {
const QUrl kHelpPage(QStringLiteral("https://tolvan.app/help/"));

// A value no identify window has had, so every open makes a new window.
QString nextIdentifyWindowValue() {
  // One counter serves both kinds of identify window: a set window opened first gets "1" and a
  // piece window after it gets "2". It is a plain int, so call this on the main thread.
  static int opened = 0;
  return QString::number(++opened);
}

// Opens the window of `group` (one per value), or its placeholder while no view is registered.
void openSecondaryWindow(WindowManager& windows, const QString& group, const QString& value, const QString& titleKey,
                         const std::function<QWidget*()>& factory) {
  windows.openWindow(group, value, [&]() -> QWidget* {
    QWidget* window = factory ? factory() : placeholderWindow(localized(titleKey));
    // A view that named itself keeps its own title. A factory that returned null is passed on as
    // null, without a placeholder in its stead.
    if (window && window->windowTitle().isEmpty()) window->setWindowTitle(localized(titleKey));
    return window;
  });
}

// Tells the user what an update check found. The download address comes from the feed, so only a
// web address is handed to the browser.
void showUpdateCheckResult(QWidget* parent, const UpdateCheckResult& result, const QString& current) {
  using Outcome = UpdateCheckResult::Outcome;
  if (result.outcome == Outcome::failed) {
    showInformation(parent, localized(QStringLiteral("update.failed.title")), result.errorText);
    return;
  }
  // An outcome other than these two that comes without an update record is also told as up to
  // date. That is what allows the lines below to dereference result.update.
  if (result.outcome == Outcome::upToDate || !result.update) {
    showInformation(parent, localized(QStringLiteral("update.upToDate.title")),
                    localizedFormat(QStringLiteral("update.upToDate.message %@"), {current}));
    return;
  }
  const QString title = localized(QStringLiteral("update.available.title"));
  // The placeholders are filled in order, the offered version first and the running one second.
  const QString message =
      localizedFormat(QStringLiteral("update.available.message %@ %@"), {result.update->displayVersion, current});
  const QUrl download = result.update->downloadURL;
  // QUrl stores the scheme in lower case, so "HTTPS" in the feed matches too. With another scheme,
  // or none, the user still learns of the new version but gets no download button.
  if (download.scheme() != QLatin1String("https") && download.scheme() != QLatin1String("http")) {
    showInformation(parent, title, message);
    return;
  }
  // The address is copied into the closure because `result` is borrowed from the signal and may be
  // gone by the time the user answers.
  showConfirmation(parent, title, message, localized(QStringLiteral("update.available.download")), false,
                   [parent, download] { WebPages::open(parent, download); });
}
}  // namespace

// The pointers are borrowed from shared instances. TolvanMacApp does not delete them; those that
// must end before the process does are released by releaseServices.
TolvanMacApp::Services TolvanMacApp::standardServices() {
  Services services;
  services.defaults = &UserDefaults::standard();
  services.catalogService = &CatalogDatabaseService::shared();
  services.updateService = &AppUpdateService::shared();
  services.router = &CommandRouter::shared();
  services.windows = &WindowManager::shared();
  services.viewContext = &PersistenceController::shared().viewContext();
  services.catalog = sharedCatalogSource();
  NetworkMonitor::shared();  // monitors from before the first window on
  services.launchHooks.reloadCredentials = [] { CredentialStore::shared().reload(); };
  services.launchHooks.runPriceRefresh = [](std::function<void()> done) {
    // Whatever became of the run, the start task goes on.
    continueWhileAlive(PriceRefreshScheduler::shared().runIfDue(), qApp, done, done);
  };
  services.launchHooks.syncCollectionMinifigs = [] {
    // Quitting leaves the figures to the next start, as it does an import's.
    MinifigSyncEnvironment environment = MinifigSyncEnvironment::standard();
    // The figures sync shares the imports' cancellation, so the one cancelImports() call in
    // beginQuitting() stops both.
    environment.cancellation = CSVExportImportService::importCancellation();
    syncCollectionMinifigsInOwnContext(PersistenceController::shared(), environment);
  };
  services.workerPools = [] {
    QList<QThreadPool*> pools = sharedPools();
    // Asks for the image cache only if something has already made it; creating it at quit just to
    // wait for its empty pools would be wasted work.
    if (ImageCacheService* images = ImageCacheService::sharedIfMade()) pools.append(images->pools());
    return pools;
  };
  services.releaseServices = [] {
    CatalogSyncService::releaseShared();
    ImageCacheService::releaseShared();
    RebrickableCatalog::resetShared();
    PersistenceController::releaseShared();
  };
  return services;
}

// The constructor dereferences defaults, windows, catalogService, updateService and router, so
// these must be set. The workerPools and releaseServices hooks may stay empty, as shutDown() tests
// them. scenes_ writes through the same defaults that the windows' storage uses.
TolvanMacApp::TolvanMacApp(Services services, QObject* parent)
    : QObject(parent), services_(services), scenes_(AppSettingsKeys::kOpenMainWindows, *services.defaults) {
  WindowManager& windows = *services_.windows;
  windows.setDefaultSize(WindowGroup::kIdentifySet, {720, 760});
  windows.setDefaultSize(WindowGroup::kIdentifyPiece, {720, 820});
  windows.setDefaultSize(WindowGroup::kPartsChecklist, {900, 700});
  // Here and below, a hook is filled only while it is empty, so a view registered before
  // construction stays in place.
  if (!ShellViews::shared().partsChecklistWindow) {
    ShellViews::shared().partsChecklistWindow = [](const ObjectID& copy) {
      return makePartsChecklistWindow(copy, PersistenceController::shared().viewContext());
    };
  }
  if (!ShellViews::shared().smartCollectionEditor) {
    ShellViews::shared().smartCollectionEditor = [](QWidget* parent, const std::optional<ObjectID>& collection) {
      return static_cast<QDialog*>(SmartCollectionEditorView::make(parent, collection));
    };
  }
  windows.setDefaultSize(WindowGroup::kListings, {700, 500});
  if (!ShellViews::shared().listingsWindow) {
    ShellViews::shared().listingsWindow = [](const QVariantMap& value) -> QWidget* {
      const std::optional<ListingsWindowHandle> handle = ListingsWindowHandle::fromVariantMap(value);
      // A value that does not decode to a handle gives no window rather than a listings window
      // without a subject.
      if (!handle) return nullptr;
      return new ListingsWindow(*handle, &PersistenceController::shared().viewContext());
    };
  }
  windows.setDefaultSize(WindowGroup::kPartContainers, {600, 700});
  if (!ShellViews::shared().partContainersWindow) ShellViews::shared().partContainersWindow = makePartContainersWindow;

  // Made before commands_, which takes it as an argument. The objects given `this` as parent are
  // deleted by QObject's destructor, which runs after the members are destroyed, so launchChecks_
  // goes before the flags_ it was built on.
  updates_ = new CheckForUpdatesViewModel(services_.updateService->updaterController(), this);
  new KeyGuard(this);
  commands_ = new AppCommands(*services_.router, updates_, this);
  flags_ = new AppFlags(this);
  launchChecks_ = std::make_unique<LaunchChecks>(*flags_, *services_.catalogService, *services_.defaults,
                                                 services_.catalog, services_.launchHooks);
  connectCommands();
  connectSheets();
  SoftwareUpdater* updater = services_.updateService->updaterController();
  // The parent is looked up when the result arrives, not when the check starts, so the message
  // appears over the window in use by then. It is null when no main window is open.
  connect(updater, &SoftwareUpdater::updateCheckFinished, this, [this, updater](const UpdateCheckResult& result) {
    showUpdateCheckResult(frontmostMainWindow(), result, updater->currentVersion());
  });
  followActiveWindow(*services_.router);
  // Installed on the application object, the filter sees events of all widgets, which
  // eventFilter() needs to notice windows and dialogs it did not create.
  qApp->installEventFilter(this);
  // Covers an event loop that ends without quit(), such as one stopped by the session. After
  // quit() it is a second call, which beginQuitting() ignores.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &TolvanMacApp::beginQuitting);
}

void TolvanMacApp::acceptHandOvers(SingleInstance& instance) {
  connect(&instance, &SingleInstance::activationRequested, this, [this] {
    MainWindow* window = frontmostMainWindow();
    if (window == nullptr) window = openMainWindow();
    WindowManager::raise(window);
  });
  connect(this, &TolvanMacApp::quittingStarted, &instance, &SingleInstance::stopListening);
}

void TolvanMacApp::quit() {
  beginQuitting();
  // A sheet refuses to close while its work runs (a credential sheet waiting for the keyring);
  // that work's wait has just been cut short, and quitting does not wait for it. Done with a
  // rejection, it never stores what it holds.
  QList<QPointer<QDialog>> dialogs;
  // The dialogs are gathered before any is closed, because finishing one can delete it or others.
  // The guarded pointers turn null for those, and the second loop skips them.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialogs.append(dialog);
  }
  for (const auto& dialog : dialogs) {
    if (dialog) dialog->done(QDialog::Rejected);
  }
  QCoreApplication::quit();
}

void TolvanMacApp::beginQuitting() {
  // The flag is raised before the signal goes out, so a slot that leads back here returns at once.
  if (std::exchange(quittingStarted_, true)) return;
  // Must be set before any window closes: mainWindowClosed() reads it and then keeps the scenes,
  // so the next start can reopen all of them. It is separate from quittingStarted_ because the
  // destructor sets it without starting the cancellations.
  quitting_ = true;
  emit quittingStarted();
  storeAllWindows();
  // A download that hangs would otherwise hold the process after its windows are gone.
  if (const auto build = services_.catalogService->currentTask()) build->cancel();
  HttpTransport::cancelAll();
  KeychainService::setQuitting(true);       // a keyring that does not answer must not hold the exit
  CSVExportImportService::cancelImports();  // an import and the figures sync end at their next step
}

void TolvanMacApp::shutDown() {
  // Stands apart from the guard in beginQuitting(), which has normally been passed by the time
  // this runs; sharing one flag would skip the whole shutdown.
  if (std::exchange(shutDown_, true)) return;
  beginQuitting();
  // A closed window drops its requests (those made to delete on close are deleted while the pools
  // drain); their work still runs and is waited for below.
  QList<QPointer<QWidget>> windows;
  // close() can delete windows or change the list of top-level widgets, so the loop below works on
  // a guarded copy.
  for (QWidget* window : QApplication::topLevelWidgets()) windows.append(window);
  for (const auto& window : windows) {
    if (window) window->close();
  }
  // Windows that reported their closing have left this list through mainWindowClosed(). What
  // remains is deleted outright, so no view outlives the services; deleting a null entry does
  // nothing.
  for (const auto& window : mainWindows_) delete window.data();
  const QList<QThreadPool*> pools = services_.workerPools ? services_.workerPools() : QList<QThreadPool*>();
  // The wait is bounded at 10000 ms, ten seconds. With no workerPools hook the list is empty and
  // there is no pool to wait for.
  if (!drainPools(pools, kShutdownDrainMs)) {
    qCCritical(AppLogger::general(), "Background work still runs after %d ms; the services stay until the process ends",
               kShutdownDrainMs);
    return;
  }
  if (services_.releaseServices) services_.releaseServices();
}

TolvanMacApp::~TolvanMacApp() {
  // Keeps the stored scenes if deleting a window reports it as closed. The main windows have no
  // QObject parent and were built on commands_, so they are deleted here, before the base class
  // deletes commands_.
  quitting_ = true;
  for (const auto& window : mainWindows_) delete window.data();
}

// A dialog blocks the windows behind it, and with them the menu bars whose quit shortcut the key
// would match. A key pressed as the dialog opens is still sent to the window that had the keyboard
// and is dropped there, before any filter sees it, once the shortcut does not match: so every modal
// dialog carries the quit action, whose shortcut then matches through the dialog. A key pressed in
// the dialog itself is taken here too, whichever window is active.
bool TolvanMacApp::eventFilter(QObject* watched, QEvent* event) {
  // Activation and show events are only observed and then passed on; just a quit key pressed under
  // a modal dialog is consumed.
  if (event->type() == QEvent::WindowActivate) {
    // The frontmost main window while a separate window is active.
    if (auto* window = qobject_cast<MainWindow*>(watched)) lastActive_ = window;
    return QObject::eventFilter(watched, event);
  }
  if (event->type() == QEvent::Show) {
    // Modality is read at the moment of showing, so it must be set before that, as QDialog's
    // open() and exec() do. Showing the same dialog again is harmless, since a widget lists an
    // action once.
    if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow() && window->isModal())
      window->addAction(commands_->quit);
    return QObject::eventFilter(watched, event);
  }
  // Without a modal dialog the key takes its normal route to the menu's shortcut; handling it here
  // as well could trigger quit twice.
  if (event->type() != QEvent::KeyPress || QApplication::activeModalWidget() == nullptr)
    return QObject::eventFilter(watched, event);
  // Key and modifiers are compared as one combination, so with Ctrl+Q as the shortcut a plain Q
  // still reaches a text field in the dialog.
  const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
  if (!commands_->quit->shortcuts().contains(pressed)) return QObject::eventFilter(watched, event);
  // The trigger merely posts quit(), so the dialog that is receiving this key is not closed while
  // its event is still being handled.
  commands_->quit->trigger();
  return true;
}

void TolvanMacApp::connectCommands() {
  WindowManager& windows = *services_.windows;
  // Called without a scene id, so each use stores a new scene rather than reopening an old one.
  connect(commands_->newWindow, &QAction::triggered, this, [this] { openMainWindow(); });
  connect(commands_->closeWindow, &QAction::triggered, this, [] {
    // Acts on whichever window is active, including settings or identify windows, not just main
    // windows.
    if (QWidget* window = QApplication::activeWindow()) window->close();
  });
  // After the menu or shortcut that triggered it has finished with its event.
  connect(commands_->quit, &QAction::triggered, this, [this] { postToMainThread(this, [this] { quit(); }); });
  connect(commands_->preferences, &QAction::triggered, this,
          [&windows] { SceneWindows::openSettings(std::nullopt, windows); });
  // Each identify command opens one more window of its kind, with criteria of its own.
  connect(commands_->identifySet, &QAction::triggered, this, [this, &windows] {
    openSecondaryWindow(windows, WindowGroup::kIdentifySet, nextIdentifyWindowValue(),
                        QStringLiteral("menu.tools.identifySet"),
                        [catalog = services_.catalog] { return new IdentifyWindow(catalog); });
  });
  connect(commands_->identifyPiece, &QAction::triggered, this, [this, &windows] {
    openSecondaryWindow(windows, WindowGroup::kIdentifyPiece, nextIdentifyWindowValue(),
                        QStringLiteral("menu.tools.identifyPiece"),
                        [catalog = services_.catalog] { return new IdentifyPieceWindow(catalog); });
  });
  connect(commands_->helpDocs, &QAction::triggered, this, [this] { WebPages::open(frontmostMainWindow(), kHelpPage); });
  connect(commands_->welcome, &QAction::triggered, this, [this] { flags_->setShowOnboarding(true); });
  connect(commands_->newSmartCollection, &QAction::triggered, this,
          [this] { flags_->setShowNewSmartCollection(true); });
  connect(commands_->about, &QAction::triggered, this, [this] {
    // The box lives on the stack and exec() runs a nested event loop, so this slot returns once
    // the user has closed it.
    QMessageBox box(frontmostMainWindow());
    box.setWindowTitle(localized(QStringLiteral("menu.help.about")));
    box.setIconPixmap(tolvanIconPixmap(96, box.devicePixelRatioF()));
    box.setText(localizedFormat(QStringLiteral("about.version %@"), {QCoreApplication::applicationVersion()}));
    box.exec();
  });
}

// Each raised flag becomes a sheet over the frontmost main window; closing the sheet lowers it.
void TolvanMacApp::connectSheets() {
  connect(flags_, &AppFlags::showCatalogSetupChanged, this, [this](bool show) {
    MainWindow* window = frontmostMainWindow();
    // Lowering the flag arrives here too, with `show` false, and must not open a second sheet.
    if (!show || window == nullptr) return;
    auto* sheet = new CatalogSetupView(*services_.catalogService, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] { flags_->setShowCatalogSetup(false); });
    sheet->open();
  });
  connect(flags_, &AppFlags::showOnboardingChanged, this, [this](bool show) {
    if (!show) return;
    const auto& onboarding = ShellViews::shared().onboardingView;
    // Null when no onboarding view is registered, when there is no main window to carry it, or
    // when the view's factory gives none.
    QDialog* sheet = onboarding && frontmostMainWindow() ? onboarding(frontmostMainWindow()) : nullptr;
    if (sheet == nullptr) {
      // With no sheet there will be no finished signal, so the flag is lowered here and the
      // catalog check that normally follows onboarding runs directly.
      flags_->setShowOnboarding(false);
      launchChecks_->presentCatalogSetupIfNeeded();
      return;
    }
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished is emitted for accepting and rejecting alike, so a user who skips onboarding still
    // reaches the catalog check. That check waits until now so the two sheets do not stack.
    connect(sheet, &QDialog::finished, this, [this] {
      flags_->setShowOnboarding(false);
      launchChecks_->presentCatalogSetupIfNeeded();
    });
    sheet->open();
  });
  connect(flags_, &AppFlags::showNewSmartCollectionChanged, this, [this](bool show) {
    if (!show) return;
    const auto& editor = ShellViews::shared().smartCollectionEditor;
    // No collection id is passed, which asks the editor for a new collection instead of an
    // existing one.
    QDialog* sheet = editor && frontmostMainWindow() ? editor(frontmostMainWindow(), std::nullopt) : nullptr;
    if (sheet == nullptr) {
      // Left raised, the flag would claim a sheet that does not exist, with no finished signal to
      // lower it.
      flags_->setShowNewSmartCollection(false);
      return;
    }
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] { flags_->setShowNewSmartCollection(false); });
    sheet->open();
  });
}

void TolvanMacApp::mainWindowShown(MainWindow* window) {
  launchChecks_->handleMainWindowAppear();
  launchChecks_->runLaunchTasks();
  // Stands before the warm-up guard, so it starts for each main window on its first show, not once
  // per process. An empty hook is skipped.
  if (const auto& sync = services_.launchHooks.syncCollectionMinifigs) runInBackground(window, sync, [] {});
  // exchange() returns the old value: false for the first window, which goes on, and true for
  // later ones, which stop here.
  if (std::exchange(warmedUp_, true)) return;
  // Then the open and save panels over the first window, each in a turn of its own.
  warmUpFirstOpenings(this, [first = QPointer<MainWindow>(window)] {
    postToMainThread(first, [first] {
      FilePanels::prepare(first, FilePanels::Kind::save);
      postToMainThread(first, [first] { FilePanels::prepare(first, FilePanels::Kind::open); });
    });
  });
}

void TolvanMacApp::start() {
  QStringList scenes = scenes_.openScenes();
  if (scenes.isEmpty()) {
    openMainWindow();
    return;
  }
  // Each call raises its window, so the last stored scene ends up in front and becomes
  // lastActive_.
  for (const QString& scene : scenes) openMainWindow(scene);
}

MainWindow* TolvanMacApp::openMainWindow(const std::optional<QString>& sceneID) {
  QString scene;
  if (sceneID) {
    scene = *sceneID;
    scenes_.reopenScene(scene);
  } else {
    scene = scenes_.addScene();
  }
  // Model and window are both given this storage, so what they remember is kept under the same
  // scene id.
  SceneStorage storage(scene, *services_.defaults);
  ContentViewModel::Environment environment;
  environment.defaults = services_.defaults;
  environment.viewContext = services_.viewContext;
  environment.catalog = services_.catalog;
  environment.lookup = SidebarItemLookup::make(environment.catalog, environment.viewContext);
  // Compares scene ids because the window does not exist yet when the environment is filled. It
  // asks anew on each call, so the answer follows the user from window to window.
  environment.isFrontmost = [this, scene] {
    const MainWindow* frontmost = frontmostMainWindow();
    return frontmost && frontmost->scene().sceneID() == scene;
  };
  auto* model = new ContentViewModel(storage, environment);
  auto* content = new ContentView(model, *services_.catalogService, *services_.defaults);
  auto* window = new MainWindow(storage, content, *commands_);
  window->setAttribute(Qt::WA_DeleteOnClose);
  content->publishFocusedValues(*services_.router, window);
  connect(window, &MainWindow::closed, this, &TolvanMacApp::mainWindowClosed);
  // Posted rather than called directly, so the show event is finished before the launch checks can
  // open a sheet over the window.
  connect(window, &MainWindow::firstShown, this,
          [this](MainWindow* shown) { postToMainThread(shown, [this, shown] { mainWindowShown(shown); }); });
  // Listed and marked as last active before show(), so a frontmostMainWindow() call made while the
  // window appears already finds it.
  mainWindows_.append(window);
  lastActive_ = window;
  window->show();
  WindowManager::raise(window);
  return window;
}

QList<MainWindow*> TolvanMacApp::mainWindows() const {
  QList<MainWindow*> open;
  for (const auto& window : mainWindows_) {
    // An entry is null once its window was deleted without reporting a close; callers get live
    // windows only, in the order they were opened.
    if (window) open.append(window.data());
  }
  return open;
}

MainWindow* TolvanMacApp::frontmostMainWindow() const {
  const QList<MainWindow*> open = mainWindows();
  for (MainWindow* window : open) {
    if (window->isActiveWindow()) return window;
  }
  // A closed window can still be alive while its deletion is pending, so a non-null pointer is not
  // enough and it must be in the list too. With A and B open and the settings active, A is
  // returned if it was used last; once A has closed, the answer is B.
  if (lastActive_ && open.contains(lastActive_.data())) return lastActive_.data();
  return open.isEmpty() ? nullptr : open.last();
}

void TolvanMacApp::mainWindowClosed(MainWindow* window) {
  // Removed first, so the test below counts the other windows. Closing one of two leaves one, and
  // the scene is discarded; closing the last leaves none, and its scene stays.
  mainWindows_.removeAll(window);
  // Closing one of several windows forgets it; the last one is what the next start reopens.
  if (!quitting_ && !mainWindows().isEmpty()) scenes_.discardScene(window->scene().sceneID());
}

void TolvanMacApp::storeAllWindows() {
  // beginQuitting() calls this while the windows are still open, because a closed window leaves
  // the list and would be missed.
  for (MainWindow* window : mainWindows()) window->storeGeometry();
}

}  // namespace pellworth
