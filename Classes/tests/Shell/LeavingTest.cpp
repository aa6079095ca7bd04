#include "AppSupportDirectory.h"
#include "CatalogService/CatalogDumpServer.h"
#include "EventuallyAssertions.h"
#include "RebrickableKitSettingsKeys.h"
#include "UserDefaults.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/WindowCloseRequests.h"
#include "support/ClosedPictureHost.h"
#include "support/CollectionStoreFixture.h"
#include "support/QuitGestures.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace pellworth;
using State = CatalogDatabaseService::State;

namespace {

CatalogSetupView* setupSheet() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* sheet = qobject_cast<CatalogSetupView*>(widget); sheet && sheet->isVisible()) return sheet;
  }
  return nullptr;
}

using test::runAndDo;

// A new user without a catalog meets the set-up sheet; whatever state it is in, every way of
// leaving ends the application.
TEST(Leaving, EveryQuitGestureEndsTheApplicationWhileTheSetUpSheetIsUp) {
  struct Gesture {
    const char* name;
    std::function<void(TolvanMacApp&, CatalogSetupView*)> perform;
  };
  const std::vector<Gesture> gestures{
      {"quit command", [](TolvanMacApp& app, CatalogSetupView*) { app.commands()->quit->trigger(); }},
      {"Ctrl+Q in the sheet",
       [](TolvanMacApp&, CatalogSetupView* sheet) { QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier); }},
      {"closing the sheet's frame", [](TolvanMacApp&, CatalogSetupView* sheet) { sheet->close(); }},
  };
  for (const State& state : {State::idle(), State::failed(QStringLiteral("No network")),
                             State::working(QStringLiteral("Downloading sets.csv..."), 0.3)}) {
    for (const Gesture& gesture : gestures) {
      SCOPED_TRACE(gesture.name);
      SCOPED_TRACE(state.text().toStdString());
      test::CollectionStoreFixture store;
      test::ShellFixture shell;
      shell.viewContext = &store.view();
      shell.catalog = [] { return std::shared_ptr<RebrickableCatalog>(); };
      TolvanMacApp app(shell.services());
      app.start();
      ASSERT_EVENTUALLY(setupSheet() != nullptr);
      shell.catalogService->setState(state);
      CatalogSetupView* sheet = setupSheet();
      ASSERT_NE(sheet, nullptr);
      sheet->activateWindow();
      QApplication::setActiveWindow(sheet);

      EXPECT_EQ(runAndDo([&] { gesture.perform(app, sheet); }), 0);
      EXPECT_EQ(setupSheet(), nullptr);
      EXPECT_TRUE(app.mainWindows().isEmpty() || !app.mainWindows().first()->isVisible());
    }
  }
}

// Quitting while the catalog download hangs cancels the build, so the process ends with its
// windows instead of waiting for the transfer to time out.
TEST(Leaving, QuittingDuringAHangingDownloadCancelsTheBuild) {
  test::CatalogDumpServer server(test::CatalogDump::small());
  server.holdTable(QStringLiteral("themes"));
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, server.origin());
  test::CollectionStoreFixture store;
  test::ShellFixture shell;
  CatalogDatabaseService service(AppSupportDirectory::url());
  TolvanMacApp::Services services = shell.services();
  services.catalogService = &service;
  services.catalog = [] { return std::shared_ptr<RebrickableCatalog>(); };
  services.viewContext = &store.view();
  TolvanMacApp app(services);
  app.start();
  ASSERT_EVENTUALLY(setupSheet() != nullptr);
  QTest::mouseClick(setupSheet()->startButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(server.requests().contains(QStringLiteral("GET themes")));
  const auto build = service.currentTask();
  ASSERT_NE(build, nullptr);

  EXPECT_EQ(runAndDo([&] { app.commands()->quit->trigger(); }), 0);
  EXPECT_TRUE(build->isCancelled());
  server.release();
  test::useClosedPictureHost();
}

// The main window's own close button, which the toolkit ignores while a sheet blocks the window:
// the window closes with its sheets, and with the last window the application ends.
TEST(Leaving, ClosingAMainWindowUnderASheetClosesItWithItsSheets) {
  test::CollectionStoreFixture store;
  test::ShellFixture shell;
  shell.viewContext = &store.view();
  shell.catalog = [] { return std::shared_ptr<RebrickableCatalog>(); };
  TolvanMacApp app(shell.services());
  app.start();
  ASSERT_EVENTUALLY(setupSheet() != nullptr);
  MainWindow* window = app.mainWindows().first();
  auto* other = new QDialog(window);  // a second sheet, as any other sheet would be
  other->setWindowModality(Qt::WindowModal);
  other->show();

  EXPECT_EQ(runAndDo([&] { WindowCloseRequests::closeWithSheets(window); }), 0);
  EXPECT_EQ(setupSheet(), nullptr);
}

// Ctrl+Q pressed as a dialog opens reaches the window system addressed to the window that had the
// keyboard, which the new dialog now blocks: the key is sent to that window as the window system
// sends it, not to the dialog.
TEST(Leaving, CtrlQToAWindowThatANewDialogBlocksEndsTheApplication) {
  struct Case {
    const char* name;
    // Opens the dialog; returns the window the key is sent to.
    std::function<QWidget*(TolvanMacApp&)> open;
  };
  const std::vector<Case> cases{
      {"main window under its new alert",
       [](TolvanMacApp& app) {
         MainWindow* window = app.mainWindows().first();
         showInformation(window, QStringLiteral("Import Complete"), QStringLiteral("2 sets were imported."));
         return window;
       }},
      {"second main window under an application-modal box",
       [](TolvanMacApp& app) {
         MainWindow* second = app.openMainWindow();
         // As the about box, which runs its own loop, blocks every window.
         auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("About"), QStringLiteral("1.0"),
                                     QMessageBox::Ok, app.mainWindows().first());
         box->setAttribute(Qt::WA_DeleteOnClose);
         box->setWindowModality(Qt::ApplicationModal);
         box->show();
         return second;
       }},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    test::CollectionStoreFixture store;
    test::ShellFixture shell;
    shell.viewContext = &store.view();
    TolvanMacApp app(shell.services());
    app.start();
    ASSERT_EVENTUALLY(app.mainWindows().first()->isVisible());

    QWidget* blocked = testCase.open(app);
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    ASSERT_NE(QApplication::activeModalWidget()->window(), blocked);

    EXPECT_EQ(runAndDo([&] { QTest::keyClick(blocked->windowHandle(), Qt::Key_Q, Qt::ControlModifier); }), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

}  // namespace
