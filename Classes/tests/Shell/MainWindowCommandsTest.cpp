/*
 * Drives the commands, alerts, file drops and sidebar counts of the main window through a running
 * app, and checks both what the user sees and what ends up in the store or on disk. The fixture's
 * store is handed to the app, so a test can change data on one side and read it back on the other.
 * Dialogs and other outside steps are process-wide function hooks, which a test replaces with
 * lambdas before it triggers the command. Alerts are then looked up by their localized title and
 * answered or closed before the test goes on.
 */
#include "EventuallyAssertions.h"
#include "SmartCollections/SmartCollectionCodec.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/ShellStore.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/SidebarView.h"
#include "Views/Shell/SmartCollectionCommands.h"
#include "Views/Shell/WebPages.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellAlertsSupport.h"
#include "support/ShellFixture.h"
#include "support/WrittenFileAlert.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace pellworth;

namespace {

using test::alertTitled;

// The text must match exactly, so callers pass the same localized string the alert uses. A missing
// button is recorded as a non-fatal failure: the caller goes on and usually fails again at the
// alert it expected next.
void press(QMessageBox* box, const QString& buttonText) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == buttonText) {
      button->click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << buttonText.toStdString();
}

class MainWindowCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before a test body asks for shell_.services(), so that the app it starts works on this
    // store.
    shell_.viewContext = &store_.view();
    // Copies of the hooks, taken before a test replaces them.
    savedViews_ = ShellViews::shared();
    savedSave_ = FilePanels::savePanel();
  }
  void TearDown() override {
    // The lambdas installed by the tests capture locals by reference, which are gone once the test
    // body has returned. Putting the saved hooks back keeps later tests from calling them. This
    // also runs after a failed ASSERT.
    ShellViews::shared() = savedViews_;
    FilePanels::savePanel() = savedSave_;
  }
  // The data commands depend on which window is active, so this waits until the window system has
  // really activated it. The check is an EXPECT because an ASSERT cannot be used in a function
  // that returns a value.
  MainWindow* activate(MainWindow* window) {
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return window;
  }

  // Declared before shell_ and so destroyed after it: shell_ keeps a pointer to this store's view.
  test::CollectionStoreFixture store_;
  test::ShellFixture shell_;
  ShellViews savedViews_;
  FilePanels::SavePanel savedSave_;
};

TEST_F(MainWindowCommandsTest, DataCommandsFollowTheFocusedWindowAndActOnIt) {
  QList<ContentView*> exported;
  // Records which window was asked to export instead of exporting, so the count shows whether the
  // command ran and the pointer shows for whom.
  ShellViews::shared().exportInventory = [&](ContentView& window) { exported.append(&window); };
  TolvanMacApp app(shell_.services());
  app.start();
  MainWindow* first = activate(app.mainWindows().first());
  MainWindow* second = activate(app.openMainWindow());
  AppCommands* commands = app.commands();

  EXPECT_TRUE(commands->exportData->isEnabled());
  EXPECT_TRUE(commands->exportSmartCollections->isEnabled());
  EXPECT_TRUE(commands->importSmartCollections->isEnabled());
  EXPECT_FALSE(commands->importData->isEnabled());  // no collection import in this build
  QTest::keyClick(second, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(exported.size(), 1);
  EXPECT_EQ(exported.first(), second->contentView());

  // An identify window focused: the data commands are off and Ctrl+E does nothing.
  QTest::keyClick(second, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  // value(0) gives nullptr for an empty list, so a window that did not open fails the assertion
  // below instead of crashing.
  QWidget* identify = shell_.windows->windows(WindowGroup::kIdentifySet).value(0);
  ASSERT_NE(identify, nullptr);
  QApplication::setActiveWindow(identify);
  ASSERT_TRUE(QTest::qWaitForWindowActive(identify));
  EXPECT_FALSE(commands->exportData->isEnabled());
  EXPECT_FALSE(commands->exportSmartCollections->isEnabled());
  QTest::keyClick(identify, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(exported.size(), 1);

  // The first window was neither opened nor used last, so the export below can reach it only by
  // following the focus.
  activate(first);
  EXPECT_TRUE(commands->exportData->isEnabled());
  commands->exportData->trigger();
  EXPECT_EQ(exported.last(), first->contentView());
}

TEST_F(MainWindowCommandsTest, ExportingAllCollectionsWritesThemInSidebarOrderAndFailuresAreShown) {
  // Created in the reverse of their positions (1, then 0): finding "First" at index 0 of the file
  // shows that the position decides, not the order of creation.
  store_.smartCollection(QStringLiteral("Second"), QStringLiteral("allSets"), 1);
  store_.smartCollection(QStringLiteral("First"), QStringLiteral("myCollection"), 0);
  store_.view().save();
  TolvanMacApp app(shell_.services());
  app.start();
  activate(app.mainWindows().first());
  QTemporaryDir folder;
  QString suggested;
  FilePanels::savePanel() = [&](QWidget*, const QString& name, const QString&) {
    suggested = name;
    return folder.filePath(QStringLiteral("out.tolvancollection"));
  };
  app.commands()->exportSmartCollections->trigger();
  EXPECT_TRUE(suggested.endsWith(QStringLiteral(".tolvancollection")));
  QFile written(folder.filePath(QStringLiteral("out.tolvancollection")));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const auto decoded = SmartCollectionCodec::decode(written.readAll());
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 2);
  EXPECT_EQ(decoded->at(0).name, QStringLiteral("First"));
  EXPECT_TRUE(test::writtenFileAlert(app.mainWindows().first(), written.fileName()));

  FilePanels::savePanel() = [&](QWidget*, const QString&, const QString&) {
    // The subfolder "missing" is not created here, so the file cannot be opened for writing and
    // the export has to report it.
    return folder.filePath(QStringLiteral("missing/out.x"));
  };
  app.commands()->exportSmartCollections->trigger();
  QMessageBox* failure = alertTitled(localized(QStringLiteral("export.failed.title")));
  ASSERT_NE(failure, nullptr);
  EXPECT_FALSE(failure->informativeText().isEmpty());
  failure->close();
}

// A command that cannot act says why instead of doing nothing in silence.
TEST_F(MainWindowCommandsTest, ExportWithNoSmartCollectionsAndHelpWithNoBrowserSayWhy) {
  TolvanMacApp app(shell_.services());
  app.start();
  activate(app.mainWindows().first());
  bool panelShown = false;
  FilePanels::savePanel() = [&](QWidget*, const QString&, const QString&) {
    panelShown = true;
    return QString();
  };
  app.commands()->exportSmartCollections->trigger();
  QMessageBox* none = alertTitled(localized(QStringLiteral("smartCollection.export.none.title")));
  ASSERT_NE(none, nullptr);
  // With nothing to export, the alert replaces the save panel: the user is not asked for a file
  // name first.
  EXPECT_FALSE(panelShown);
  none->close();

  // Saved here because the fixture restores only the export views and the save panel.
  const WebPages::Browser savedBrowser = WebPages::browser();
  QList<QUrl> asked;
  WebPages::browser() = [&](const QUrl& url) {
    asked.append(url);
    return false;
  };
  app.commands()->helpDocs->trigger();
  QMessageBox* noBrowser = alertTitled(localized(QStringLiteral("webPage.noBrowser.title")));
  // Restored before the assertions: a failed ASSERT leaves the test at once, and the hook would
  // keep a reference to the local list.
  WebPages::browser() = savedBrowser;
  ASSERT_EQ(asked.size(), 1);
  ASSERT_NE(noBrowser, nullptr);
  EXPECT_TRUE(noBrowser->informativeText().contains(asked.first().toString()));
  noBrowser->close();
}

TEST_F(MainWindowCommandsTest, ADroppedFileIsPreviewedAndImportedWhenConfirmedAndTheSidebarShowsIt) {
  TolvanMacApp app(shell_.services());
  app.start();
  MainWindow* window = activate(app.mainWindows().first());
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("in.tolvancollection"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(SmartCollectionCodec::encode({{QStringLiteral("Castles"),
                                            QStringLiteral("allSets"),
                                            QStringLiteral("folder"),
                                            true,
                                            {},
                                            QStringLiteral("list"),
                                            QStringLiteral("name"),
                                            true}},
                                          false));
  // Closing flushes the buffered bytes, so the whole file is on disk before the drop has it read.
  file.close();

  // The second path names a file that is never written; the import of the first has to go ahead
  // all the same.
  window->contentView()->handleDroppedFiles({path, folder.filePath(QStringLiteral("notes.txt"))});
  // The file is read off the main thread: the preview comes once it has been read.
  EXPECT_FALSE(window->contentView()->smartCollectionCommands()->pendingImport().has_value());
  QMessageBox* confirm = alertTitled(localized(QStringLiteral("smartCollection.import.confirm.title")));
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(window->contentView()->smartCollectionCommands()->pendingImport().has_value());
  press(confirm, localized(QStringLiteral("smartCollection.import.confirm.import")));
  QMessageBox* done = alertTitled(localized(QStringLiteral("smartCollection.import.complete.title")));
  ASSERT_NE(done, nullptr);
  done->close();

  // The import gives the collection its id, so it is read back from the store to build the sidebar
  // item to look for.
  const QList<SidebarSmartCollection> rows = ShellStore::smartCollectionRows(store_.view()).value();
  ASSERT_EQ(rows.size(), 1);
  const SidebarItem item = SidebarItem::smartCollection(rows.first().id, QStringLiteral("Castles"));
  ASSERT_EVENTUALLY(window->contentView()->sidebar()->indexOf(item).isValid());

  // Importing the same file again finds nothing new, and the alert says nothing changed.
  window->contentView()->handleDroppedFiles({path});
  QMessageBox* nothing = alertTitled(localized(QStringLiteral("smartCollection.import.complete.title")));
  ASSERT_NE(nothing, nullptr);
  EXPECT_EQ(nothing->informativeText(), QStringLiteral("Nothing was changed.\n1 collection of the file already exists."));
  // With nothing new in the file there is nothing to confirm, so the second drop leads straight to
  // the closing alert.
  EXPECT_EQ(alertTitled(localized(QStringLiteral("smartCollection.import.confirm.title")), 0), nullptr);
  EXPECT_EQ(ShellStore::smartCollectionRows(store_.view()).value().size(), 1);
  nothing->close();
}

TEST_F(MainWindowCommandsTest, SidebarCountsFollowTheStore) {
  TolvanMacApp app(shell_.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  SidebarView* sidebar = window->contentView()->sidebar();
  EXPECT_EQ(sidebar->badgeText(SidebarItem::Kind::allSets), QStringLiteral("0"));
  store_.brickSet(store_.catalogSet(QStringLiteral("10305-1")), false, true);
  store_.view().save();
  ASSERT_EVENTUALLY_EQ(sidebar->badgeText(SidebarItem::Kind::allSets), QStringLiteral("1"));
  // Read without waiting: the favorites count has to be up to date as soon as the count of all
  // sets is.
  EXPECT_EQ(sidebar->badgeText(SidebarItem::Kind::favorites), QStringLiteral("1"));
}

}  // namespace
