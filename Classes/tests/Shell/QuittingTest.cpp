/*
 * Drives the quit command against a running application and checks that its event loop ends with 0
 * and that no partial work stays behind. The parameterised test builds a QuitScene, lets one Wait
 * from kWaits open a sheet, dialog or alert inside the event loop, polls until that wait has
 * really begun, then types Ctrl+Q into it. Two further tests trigger the quit action directly, one
 * during a file import and one while a second SingleInstance tries to hand over on the same
 * folder. Where time is measured, the clock starts at the quit and is read after shutDown(), so it
 * covers both the loop and the shut-down.
 */
#include "Concurrency/ServiceThreads.h"
#include "EventuallyAssertions.h"
#include "HttpTransport.h"
#include "Model/APICredentialRecord.h"
#include "Model/BrickSet.h"
#include "Model/PersistenceController.h"
#include "ParameterNames.h"
#include "Parts/ChecklistFixture.h"
#include "Settings/CredentialEditorSupport.h"
#include "SilentServer.h"
#include "SingleInstance.h"
#include "TimeBounds.h"
#include "ViewModels/Settings/BrickLinkCredentialEditorViewModel.h"
#include "ViewModels/Settings/CredentialEditorViewModel.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/CollectionFiles/CollectionFileCommands.h"
#include "Views/CollectionFiles/ExportOptionsView.h"
#include "Views/Identify/IdentifyMinifigPickerView.h"
#include "Views/Identify/IdentifyPartPickerView.h"
#include "Views/Identify/IdentifyPieceResultSheet.h"
#include "Views/Identify/IdentifyResultSheet.h"
#include "Views/Parts/MissingPartsPrintJob.h"
#include "Views/Parts/PartsChecklistWindow.h"
#include "Views/Settings/BrickLinkCredentialEditorSheet.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Settings/CredentialEditorSheet.h"
#include "Views/Settings/CredentialInputRow.h"
#include "Views/Settings/OnboardingView.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/ShellViews.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"
#include "support/QuitGestures.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <ostream>

using namespace pellworth;

namespace {

// From the keystroke to the end of the application's shut-down.
constexpr int kQuitBoundMs = 2000;

// A dropped quit shows as the loop still running ten seconds later.
int runLong(const std::function<void()>& gesture) { return test::runAndDo(gesture, 10000); }

// Sends the key where a real keystroke would land: to the focused widget if it is in the same
// window as `widget`, otherwise to `widget` itself. After a sheet's fields were typed into, the
// target can therefore be a line edit or button inside the sheet.
void pressCtrlQ(QWidget* widget) {
  QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == widget->window()
                        ? QApplication::focusWidget()
                        : widget;
  QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
}

// A credential store whose keyring keeps every job and never starts it, over a collection store
// of its own, beside an application with one main window.
struct QuitScene {
  // Members are destroyed from the last to the first, so the order matters: the checklist window
  // and the application go before the servers, the credential store, the keychain and the
  // persistence they were built on.
  PersistenceController persistence{true};
  // Parent of the jobs the keychain wanted to start. It is declared before `keychain`, whose
  // callback uses it, and deletes jobs still held when the scene ends.
  QObject heldJobs;
  // The callback stands where a job would be started. It only takes ownership of the job, so no
  // answer ever arrives and a save stays waiting on it.
  KeychainService keychain{test::uniqueKeyringService(), [this](QKeychain::Job* job) { job->setParent(&heldJobs); },
                           600'000};
  CredentialStore store{persistence, keychain, [] { return test::builtInProviderInfos(); },
                        [] { return std::optional<QString>(QStringLiteral("192.0.2.99")); }};
  test::BrickLinkVerifyServer brickLink;
  std::unique_ptr<PricingProviderRegistry> registry = brickLink.registry();
  test::SilentServer silent;
  test::ChecklistFixture checklist;
  test::ShellFixture shell;
  std::unique_ptr<TolvanMacApp> app;
  std::unique_ptr<PartsChecklistWindow> checklistWindow;
  CSVExportOptions exportOptions;

  // The services are copied from the shell fixture and then adjusted, which has to happen before
  // the application is constructed from them. The worker pools are the shared ones, so work
  // running on them is part of what shutDown() meets; the release hook is left empty.
  QuitScene() {
    shell.viewContext = &persistence.viewContext();
    TolvanMacApp::Services services = shell.services();
    services.workerPools = [] { return sharedPools(); };
    services.releaseServices = [] {};
    app = std::make_unique<TolvanMacApp>(services);
    app->start();
  }
  // Runs before any member is destroyed, so the application is shut down while the stores and
  // servers it works with still exist. The silent server closes only afterwards. The test has
  // normally called shutDown() itself already, so a second call must be harmless.
  ~QuitScene() {
    app->shutDown();
    silent.close();
  }
  MainWindow* window() const { return app->mainWindows().first(); }
  // Counts through a new background context, not the view context the application was given.
  int storedCredentials() {
    return persistence.newBackgroundContext()->count(FetchRequest(APICredentialRecord::entityName()));
  }
  // True once the keychain has handed over a job; a job that is deleted drops out of the children
  // again.
  bool keyringHoldsAJob() const { return !heldJobs.children().isEmpty(); }
};

// Focus is set explicitly because keyClicks sends to the field without moving the focus, and
// pressCtrlQ later looks at the focused widget.
void type(QLineEdit* field, const QString& text) {
  field->setFocus();
  QTest::keyClicks(field, text);
}

// What waits when Ctrl+Q is pressed: `start` begins it; `waiting` gives the widget that has the
// keyboard once the wait is on (polled, since a dialog may run an event loop of its own).
struct Wait {
  const char* name;
  // Called inside the running event loop. It must return for polling to begin, so anything that
  // blocks in a nested loop has to be deferred to a later turn.
  std::function<void(QuitScene&)> start;
  // Returns null for as long as the wait has not begun; the first non-null widget receives Ctrl+Q.
  std::function<QWidget*(QuitScene&)> waiting;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const Wait& wait, std::ostream* out) { *out << wait.name; }

// Opens a sheet the way the cases need it. The modality is set before show() because Qt does not
// apply a change to a window already visible, and the window is activated so that its fields can
// take the keyboard focus. The sheet deletes itself on closing, so the returned pointer is good
// only while it is open.
template <typename Sheet>
Sheet* shown(Sheet* sheet) {
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  sheet->show();
  QApplication::setActiveWindow(sheet);
  return sheet;
}

// Searches the main window's children afresh on every poll instead of keeping a pointer, since a
// sheet made by shown() deletes itself when it closes.
template <typename Sheet>
Sheet* visibleSheet(QuitScene& scene) {
  for (Sheet* sheet : scene.window()->findChildren<Sheet*>())
    if (sheet->isVisible()) return sheet;
  return nullptr;
}

// The BrickLink sheet with every field typed, its Save pressed.
void saveBrickLinkSheet(QuitScene& scene, BrickLinkCredentialEditorViewModel::PublicIPLookup address) {
  auto* sheet = shown(new BrickLinkCredentialEditorSheet(test::providerInfo("bricklink"), nullptr, scene.store,
                                                         *scene.registry, std::move(address), scene.window()));
  // The token rows are looked up by draft id, so a first draft must exist before first() is
  // called. If none appears, the assertion leaves this function only: the save is not pressed, the
  // wait never begins, and the test reports that through its clock.
  ASSERT_TRUE(test::waitFor([&] { return !sheet->model()->draftTokens().isEmpty(); }));
  const QString key = QStringLiteral("0123456789abcdef0123456789ABCDEF");
  const QUuid draft = sheet->model()->draftTokens().first().id;
  using Field = BrickLinkCredentialEditorSheet::TokenField;
  type(sheet->row("consumer_key")->field(), key);
  type(sheet->row("consumer_secret")->field(), key);
  type(sheet->tokenRow(draft, Field::tokenValue)->field(), key);
  type(sheet->tokenRow(draft, Field::tokenSecret)->field(), key);
  // The same address that the scene's own lookups return.
  type(sheet->tokenRow(draft, Field::ip)->field(), QStringLiteral("192.0.2.99"));
  QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
}

// Asks a server that never answers (until quitting cancels the request); no address.
std::optional<QString> askSilently(const QString& url) {
  HttpRequest request;
  request.url = QUrl(url);
  // The reply is dropped: the caller gets no address however the request ends. The call holds up
  // the thread it runs on meanwhile.
  HttpTransport::shared()->send(request);
  return std::nullopt;
}

// An idle sheet over the main window, as the application opens it (window-modal).
Wait idleSheet(const char* name, std::function<QDialog*(QuitScene&)> make) {
  // An idle sheet has no work to wait for, so it counts as waiting as soon as Qt reports it as the
  // active modal widget.
  return {name, [make](QuitScene& scene) { shown(make(scene)); },
          [](QuitScene&) -> QWidget* { return QApplication::activeModalWidget(); }};
}

// A dialog opened from a later turn, as a menu command does; some run an event loop of their own.
Wait openedLater(const char* name, std::function<void(QuitScene&)> run) {
  // The zero timer lets start return first, so that the poll timer is running before a dialog
  // enters its nested loop; that loop then delivers the poll's timeouts. Called directly, a
  // blocking dialog would keep polling from ever starting. The window is the timer's context, so
  // the call is dropped if the window is gone.
  return {name, [run](QuitScene& scene) { QTimer::singleShot(0, scene.window(), [run, &scene] { run(scene); }); },
          [](QuitScene&) -> QWidget* { return QApplication::activeModalWidget(); }};
}

// This table is built before main() and so before the QApplication exists. Entries may therefore
// hold only functions; widgets are created when start runs.
const Wait kWaits[] = {
    {"credentialSheetSavingIntoASilentKeyring",
     [](QuitScene& scene) {
       auto* sheet = shown(new CredentialEditorSheet(test::providerInfo("brickeconomy"), nullptr, scene.store,
                                                     *scene.registry, scene.window()));
       type(sheet->row(QStringLiteral("api_token"))->field(), QStringLiteral("secret-token-value"));
       QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
     },
     [](QuitScene& scene) -> QWidget* {
       auto* sheet = visibleSheet<CredentialEditorSheet>(scene);
       // Both conditions are needed: the model can be working before its job has reached the
       // keyring, and quitting then would test a different moment.
       return sheet && sheet->model()->isWorking() && scene.keyringHoldsAJob() ? sheet : nullptr;
     }},
    {"brickLinkSheetSavingIntoASilentKeyring",
     [](QuitScene& scene) {
       saveBrickLinkSheet(scene, [] { return std::optional<QString>(QStringLiteral("192.0.2.99")); });
     },
     [](QuitScene& scene) -> QWidget* {
       auto* sheet = visibleSheet<BrickLinkCredentialEditorSheet>(scene);
       return sheet && sheet->model()->isWorking() && scene.keyringHoldsAJob() ? sheet : nullptr;
     }},
    {"brickLinkSheetSavingWhileTheAddressServerIsSilent",
     [](QuitScene& scene) { saveBrickLinkSheet(scene, [url = scene.silent.baseUrl()] { return askSilently(url); }); },
     [](QuitScene& scene) -> QWidget* {
       auto* sheet = visibleSheet<BrickLinkCredentialEditorSheet>(scene);
       // The keyring is not asked here, because this save is held up by the address lookup.
       return sheet && sheet->model()->isWorking() ? sheet : nullptr;
     }},
    {"printDialogOverTheChecklist",
     [](QuitScene& scene) {
       auto model = std::make_unique<PartsChecklistViewModel>(
           scene.checklist.copyOf(QStringLiteral("6000-1"), QStringLiteral("Police")), scene.checklist.view(),
           scene.checklist.source());
       scene.checklistWindow = std::make_unique<PartsChecklistWindow>(std::move(model), UserDefaults::standard());
       // The scene's unique_ptr owns this window, so Qt must not delete it on closing as well.
       scene.checklistWindow->setAttribute(Qt::WA_DeleteOnClose, false);
       scene.checklistWindow->show();
       // Printing is requested only after the parts have loaded.
       ASSERT_TRUE(test::waitFor([&] { return !scene.checklistWindow->viewModel().isLoading(); }));
       // The print dialog runs an event loop of its own, from a later turn.
       QTimer::singleShot(0, scene.checklistWindow.get(), [&scene] { scene.checklistWindow->printMissingParts(); });
     },
     [](QuitScene& scene) -> QWidget* {
       // The window can be dereferenced without a check because start creates it before polling
       // begins.
       auto* dialog = scene.checklistWindow->findChild<QPrintDialog*>();
       return dialog && dialog->isVisible() ? dialog : nullptr;
     }},
    {"alertOverTheMainWindow",
     [](QuitScene& scene) {
       // Called directly, not in a later turn, which relies on the alert returning while it is
       // still on screen.
       showInformation(scene.window(), QStringLiteral("Import complete"), QStringLiteral("2 sets added."));
     },
     [](QuitScene& scene) -> QWidget* { return visibleSheet<QMessageBox>(scene); }},
    openedLater("confirmationOverTheMainWindow",
                [](QuitScene& scene) {
                  showConfirmation(scene.window(), QStringLiteral("Delete?"), QStringLiteral("It cannot be undone."),
                                   QStringLiteral("Delete"), true, [] {});
                }),
    openedLater("aboutBox", [](QuitScene& scene) { scene.app->commands()->about->trigger(); }),
    openedLater("savePanel",
                [](QuitScene& scene) {
                  (void)FilePanels::savePanel()(scene.window(), QStringLiteral("a.csv"), QStringLiteral("CSV (*.csv)"));
                }),
    idleSheet("catalogSetupSheet",
              [](QuitScene& scene) { return new CatalogSetupView(*scene.shell.catalogService, scene.window()); }),
    idleSheet("onboardingSheet",
              [](QuitScene& scene) { return new OnboardingView(*scene.shell.defaults, scene.window()); }),
    idleSheet("exportOptionsSheet",
              [](QuitScene& scene) { return new ExportOptionsView(scene.exportOptions, scene.window()); }),
    idleSheet("smartCollectionEditorSheet",
              [](QuitScene& scene) {
                return new SmartCollectionEditorView(new SmartCollectionEditorViewModel([](auto&&...) { return 1; }),
                                                     scene.persistence.viewContext(), scene.shell.openCatalog,
                                                     scene.window());
              }),
    idleSheet("identifyPartPickerSheet",
              [](QuitScene& scene) {
                return new IdentifyPartPickerView([](const auto&) {}, scene.shell.catalog, scene.window());
              }),
    idleSheet("identifyMinifigPickerSheet",
              [](QuitScene& scene) {
                return new IdentifyMinifigPickerView([](const auto&) {}, scene.shell.catalog, scene.window());
              }),
    idleSheet("identifySetResultSheet",
              [](QuitScene& scene) {
                IdentifyResultSheet::CatalogSetResult set;
                set.setNum = QStringLiteral("6000-1");
                set.name = QStringLiteral("Police Station");
                return new IdentifyResultSheet(set, scene.window());
              }),
    idleSheet("identifyPieceResultSheet",
              [](QuitScene& scene) {
                IdentifyPieceResult part;
                part.partNum = QStringLiteral("3001");
                part.name = QStringLiteral("Brick 2 x 4");
                return new IdentifyPieceResultSheet(part, scene.window());
              }),
};

// Carries no state. The scene is built in the test body, so that the test decides when it is
// destroyed.
class QuittingTest : public testing::TestWithParam<Wait> {};

// Ctrl+Q from a sheet whose work waits (a keyring or a server that does not answer), from a
// dialog in an event loop of its own, or from an alert: the application ends within the bound,
// and nothing half-made is stored. (A credential sheet refused to close while its save waited,
// and the quit was dropped.)
TEST_P(QuittingTest, CtrlQEndsTheApplicationAtOnceAndStoresNothingHalfMade) {
  auto scene = std::make_unique<QuitScene>();
  QElapsedTimer clock;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* waiting = GetParam().waiting(*scene)) {
      // Stopped before the key is sent, so that a loop turn during the keystroke cannot send a
      // second Ctrl+Q and restart the clock.
      poll.stop();
      clock.start();
      pressCtrlQ(waiting);
    }
  });
  const int result = runLong([&] {
    GetParam().start(*scene);
    poll.start();
  });
  // A QElapsedTimer is invalid until start() is called, so this tells a wait that never began
  // apart from a quit that was dropped.
  ASSERT_TRUE(clock.isValid()) << "the wait did not begin";
  EXPECT_EQ(result, 0) << "the quit was dropped";
  // Part of the measured time: a loop that ends quickly but leaves a slow shut-down still fails
  // the bound.
  scene->app->shutDown();
  EXPECT_LT(clock.elapsed(), test::timeBound(kQuitBoundMs));
  EXPECT_EQ(scene->storedCredentials(), 0) << "a credential without its secrets";
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
  // Destroys the scene here, after the checks have read it. The poll's callback refers to the
  // scene, but the poll has been stopped by this point.
  scene.reset();
}

INSTANTIATE_TEST_SUITE_P(EverySheetAndWait, QuittingTest, testing::ValuesIn(kWaits), test::NamedCase());

// The rows of a large collection file: each names a copy of the checklist's set.
QByteArray largeCollectionFile(int rows) {
  // For rows = 2 the data lines start with copy-0 and copy-1, both for set 6000-1. The header is
  // not counted in `rows`.
  QByteArray file = "id,set_number,notes,entry_type\n";
  for (int row = 0; row < rows; ++row) file += "copy-" + QByteArray::number(row) + ",6000-1,imported,owned\n";
  return file;
}

// Quitting while a large file is imported: the import is cancelled and rolled back (nothing of
// the file is stored), and the application ends within the bound instead of draining the import.
TEST(Quitting, QuittingDuringAnImportRollsItBackAndEndsAtOnce) {
  // Declared before the persistence controller, so the store inside the folder is closed before
  // the folder is deleted.
  QTemporaryDir folder;
  PersistenceController persistence(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  test::ShellFixture shell;
  shell.viewContext = &persistence.viewContext();
  // The views are shared by the whole process, and the commands installed below capture locals of
  // this test by reference. The guard puts the saved copy back on every exit, a failed assertion
  // included, and runs before those locals are destroyed.
  const ShellViews savedViews = ShellViews::shared();
  const auto restoreViews = qScopeGuard([&] { ShellViews::shared() = savedViews; });
  installCollectionFileCommands(ShellViews::shared(),
                                {[&] { return persistence.newBackgroundContext(); },
                                 [&] {
                                   return MinifigSyncEnvironment{shell.openCatalog, shell.defaults.get(), {}};
                                 }});
  QFile file(folder.filePath(QStringLiteral("large.csv")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // As many data rows as the import service's limit names, to keep the import busy when the quit
  // arrives.
  file.write(largeCollectionFile(CSVExportImportService::kMaxImportRows));
  // Closing flushes the buffered rows to disk before the import reads them.
  file.close();

  TolvanMacApp::Services services = shell.services();
  services.workerPools = [] { return sharedPools(); };
  services.releaseServices = [] {};
  TolvanMacApp app(services);
  app.start();
  MainWindow* window = app.mainWindows().first();
  QApplication::setActiveWindow(window);

  QElapsedTimer clock;
  EXPECT_EQ(runLong([&] {
              window->contentView()->handleDroppedFiles({file.fileName()});
              // Under way: the first reading has started on a worker.
              QTimer::singleShot(300, [&] {
                // The clock starts at the quit, so the 300 ms given to the import do not count
                // against the bound.
                clock.start();
                app.commands()->quit->trigger();
              });
            }),
            0);
  app.shutDown();
  EXPECT_LT(clock.elapsed(), test::timeBound(kQuitBoundMs)) << "the drain waited for the import";
  // Read after shutDown(), through a new context: one stored copy would mean that the import was
  // cut off without being rolled back.
  EXPECT_EQ(persistence.newBackgroundContext()->count(FetchRequest(BrickSet::entityName())), 0);
}

// From the moment quitting starts, a later start comes up on its own: a copy that is leaving
// takes no hand-over (it would be asked to the front and then end).
TEST(Quitting, ALaterStartDoesNotHandOverToACopyThatIsLeaving) {
  test::ShellFixture shell;
  TolvanMacApp::Services services = shell.services();
  services.workerPools = [] { return sharedPools(); };
  services.releaseServices = [] {};
  TolvanMacApp app(services);
  app.start();
  // Instances on the same folder find one another, so later objects in this process can play the
  // part of a second start.
  SingleInstance running(shell.folder.path());
  ASSERT_TRUE(running.listen());
  app.acceptHandOvers(running);

  // Starts as true so that the test fails if quittingStarted is never emitted and the attempt is
  // never made.
  bool handedOverWhileLeaving = true;
  EXPECT_EQ(runLong([&] {
              // The attempt runs inside the signal, at the first moment of quitting, while the
              // event loop has not yet ended.
              QObject::connect(&app, &TolvanMacApp::quittingStarted, &app,
                               [&] { handedOverWhileLeaving = SingleInstance(shell.folder.path()).handOver(200); });
              app.commands()->quit->trigger();
            }),
            0);
  EXPECT_FALSE(handedOverWhileLeaving);
  // Tried again after the loop has ended but before shutDown(). `running` is still in scope, so
  // listen() can succeed only if the leaving copy has already given up its place.
  SingleInstance later(shell.folder.path());
  EXPECT_FALSE(later.handOver(200));
  EXPECT_TRUE(later.listen()) << "the later start becomes the running copy";
  app.shutDown();
}

}  // namespace
