#include "EventuallyAssertions.h"
#include "Localization.h"
#include "LoopbackServer.h"
#include "Model/AppSettingsKeys.h"
#include "Services/AppUpdateService.h"
#include "TimeBounds.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/SidebarView.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace pellworth;

namespace {

// The menu item `key` as a window's own menu bar shows it.
QAction* menuItem(QMainWindow* window, const QString& key) {
  for (QAction* menu : window->menuBar()->actions()) {
    if (!menu->menu()) continue;
    for (QAction* item : menu->menu()->actions()) {
      if (item->objectName() == key) return item;
    }
  }
  return nullptr;
}

const QStringList kDataItems{QStringLiteral("menu.exportData"), QStringLiteral("menu.importData"),
                             QStringLiteral("menu.exportSmartCollections"),
                             QStringLiteral("menu.importSmartCollections")};

// Which of the four data items `window`'s menu bar shows enabled.
QStringList enabledDataItems(QMainWindow* window) {
  QStringList enabled;
  for (const QString& key : kDataItems) {
    QAction* item = menuItem(window, key);
    EXPECT_NE(item, nullptr) << key.toStdString();
    if (item && item->isEnabled()) enabled.append(key);
  }
  return enabled;
}

template <typename T>
T* visibleTopLevel(const std::function<bool(T*)>& accept = {}) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* found = qobject_cast<T*>(widget);
    if (found && found->isVisible() && (!accept || accept(found))) return found;
  }
  return nullptr;
}

QMessageBox* alertTitled(const QString& title) {
  QMessageBox* box = nullptr;
  (void)test::waitFor(
      [&] { return (box = visibleTopLevel<QMessageBox>([&](QMessageBox* b) { return b->text() == title; })); }, 5000);
  return box;
}

// Activations that windows asked for earlier arrive first, so they cannot undo this one.
void activate(QWidget* window) {
  QCoreApplication::processEvents();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

class MenuCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    savedViews_ = ShellViews::shared();
    shell_.viewContext = &store_.view();
  }
  void TearDown() override {
    app_.reset();
    ShellViews::shared() = savedViews_;
  }
  TolvanMacApp& start() {
    app_ = std::make_unique<TolvanMacApp>(shell_.services());
    app_->start();
    return *app_;
  }

  test::CollectionStoreFixture store_;
  test::ShellFixture shell_;
  std::unique_ptr<TolvanMacApp> app_;
  ShellViews savedViews_;
};

// Collection import comes with the owned-copies views (unset here); the other three items are on
// exactly while a main window (or a sheet over it) is the active window.
TEST_F(MenuCommandsTest, DataItemsInEveryMenuBarFollowTheActiveWindow) {
  QList<ContentView*> exported;
  ShellViews::shared().exportInventory = [&](ContentView& window) { exported.append(&window); };
  const QStringList mainWindowItems{QStringLiteral("menu.exportData"), QStringLiteral("menu.exportSmartCollections"),
                                    QStringLiteral("menu.importSmartCollections")};
  TolvanMacApp& app = start();
  MainWindow* first = app.mainWindows().first();
  MainWindow* second = app.openMainWindow();
  activate(first);
  EXPECT_EQ(enabledDataItems(first), mainWindowItems);
  EXPECT_EQ(enabledDataItems(second), mainWindowItems);

  // The settings window: the data items go off in every menu bar; the Tools items still work.
  QTest::keyClick(first, Qt::Key_Comma, Qt::ControlModifier);
  QWidget* settings = shell_.windows->window(WindowGroup::kSettings, {});
  ASSERT_NE(settings, nullptr);
  activate(settings);
  EXPECT_EQ(enabledDataItems(first), QStringList());
  EXPECT_EQ(enabledDataItems(second), QStringList());
  QTest::keyClick(settings, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(shell_.windows->windows(WindowGroup::kIdentifyPiece).size(), 1);

  // A sheet over the second window belongs to it: the items act on that window.
  auto* sheet = new QDialog(second);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
  activate(sheet);
  EXPECT_EQ(enabledDataItems(first), mainWindowItems);
  QTest::keyClick(sheet, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(exported.size(), 1);
  EXPECT_EQ(exported.first(), second->contentView());
  sheet->close();

  // Once the last main window has gone, the items stay off.
  ASSERT_TRUE(second->close());
  activate(first);
  ASSERT_TRUE(app.commands()->exportData->isEnabled());
  ASSERT_TRUE(first->close());
  ASSERT_EVENTUALLY(!app.commands()->exportData->isEnabled());
  EXPECT_FALSE(app.commands()->exportSmartCollections->isEnabled());
}

TEST_F(MenuCommandsTest, WelcomeShowsTheOnboardingAgainAndClosingItRunsTheCatalogCheck) {
  QList<QWidget*> onboardingParents;
  ShellViews::shared().onboardingView = [&](QWidget* parent) {
    onboardingParents.append(parent);
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("onboarding"));
    return sheet;
  };
  TolvanMacApp& app = start();
  MainWindow* window = app.mainWindows().first();
  activate(window);
  QTest::qWait(20);
  EXPECT_TRUE(onboardingParents.isEmpty());  // seen before
  EXPECT_EQ(visibleTopLevel<CatalogSetupView>(), nullptr);

  menuItem(window, QStringLiteral("menu.help.welcome"))->trigger();
  ASSERT_EQ(onboardingParents.size(), 1);
  EXPECT_EQ(onboardingParents.first(), window);
  EXPECT_TRUE(app.flags()->showOnboarding());

  // Meanwhile the catalog went away: closing the onboarding finds that out.
  shell_.openCatalog = nullptr;
  auto* onboarding = window->findChild<QDialog*>(QStringLiteral("onboarding"));
  ASSERT_NE(onboarding, nullptr);
  onboarding->reject();
  EXPECT_FALSE(app.flags()->showOnboarding());
  ASSERT_EVENTUALLY(visibleTopLevel<CatalogSetupView>() != nullptr);
  EXPECT_EQ(visibleTopLevel<CatalogSetupView>()->parentWidget(), window);

  // The item works again at once.
  menuItem(window, QStringLiteral("menu.help.welcome"))->trigger();
  EXPECT_EQ(onboardingParents.size(), 2);
}

TEST_F(MenuCommandsTest, NewSmartCollectionOpensAnEditorForANewCollectionEachTime) {
  QList<std::optional<ObjectID>> edited;
  QPointer<QDialog> editor;
  ShellViews::shared().smartCollectionEditor = [&](QWidget* parent, const std::optional<ObjectID>& collection) {
    edited.append(collection);
    editor = new QDialog(parent);
    return editor.data();
  };
  TolvanMacApp& app = start();
  MainWindow* window = app.mainWindows().first();
  activate(window);
  QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(edited.size(), 1);
  EXPECT_FALSE(edited.first().has_value());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->parentWidget(), window);
  EXPECT_TRUE(app.flags()->showNewSmartCollection());
  editor->reject();
  EXPECT_FALSE(app.flags()->showNewSmartCollection());
  ASSERT_EVENTUALLY(editor.isNull());

  activate(window);
  QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(edited.size(), 2);
}

// The check item follows the updater, and what a check finds is told to the user.
TEST_F(MenuCommandsTest, TheUpdateItemFollowsTheUpdaterAndTheOutcomeIsShown) {
  test::LoopbackServer server;
  server.server().Get("/appcast.xml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"(<rss version="2.0"><channel><item><title>v2</title>
      <enclosure url="file:///tmp/installer" version="2.0"/></item></channel></rss>)",
                         "application/rss+xml");
  });
  TolvanMacApp& app = start();
  MainWindow* window = app.mainWindows().first();
  QAction* item = menuItem(window, QStringLiteral("settings.about.checkForUpdates"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isEnabled());

  shell_.defaults->set(AppSettingsKeys::kSoftwareUpdateFeedURL, server.url(QStringLiteral("/appcast.xml")).toString());
  EXPECT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_FALSE(item->isEnabled());
  QMessageBox* found = alertTitled(localized(QStringLiteral("update.available.title")));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->informativeText(), localizedFormat(QStringLiteral("update.available.message %@ %@"),
                                                      {QStringLiteral("2.0"), QStringLiteral("1.0")}));
  // A download address that is no web address is not offered for opening.
  EXPECT_EQ(found->buttons().size(), 1);
  EXPECT_TRUE(item->isEnabled());
  found->close();

  shell_.defaults->set(AppSettingsKeys::kSoftwareUpdateFeedURL, server.url(QStringLiteral("/missing.xml")).toString());
  item->trigger();
  QMessageBox* failed = alertTitled(localized(QStringLiteral("update.failed.title")));
  ASSERT_NE(failed, nullptr);
  EXPECT_FALSE(failed->informativeText().isEmpty());
  failed->close();
}

// A shortcut held down acts once: the key's repeats open no more windows, whether the window system
// marks them as repeats or sends each as a release and a press at the same moment (as X11 does once
// the new window has the focus); a new press does open one.
TEST_F(MenuCommandsTest, AHeldShortcutOpensOneWindowPerPress) {
  TolvanMacApp& app = start();
  MainWindow* first = app.mainWindows().first();
  activate(first);
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<qsizetype()> open;
  } cases[] = {
      {"new window", Qt::Key_N, Qt::ControlModifier, [&] { return app.mainWindows().size(); }},
      {"identify a set", Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier,
       [&] { return shell_.windows->windows(WindowGroup::kIdentifySet).size(); }},
      {"identify a piece", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier,
       [&] { return shell_.windows->windows(WindowGroup::kIdentifyPiece).size(); }},
  };
  ulong time = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = [&]() -> QWidget* {
      return QApplication::activeWindow() ? QApplication::activeWindow() : first;
    };
    const auto press = [&](bool repeat) {
      qt_sendShortcutOverrideEvent(target(), time, c.key, c.modifiers, {}, repeat);
    };
    const auto release = [&] {
      QKeyEvent event(QEvent::KeyRelease, c.key, c.modifiers);
      event.setTimestamp(time);
      QCoreApplication::sendEvent(target(), &event);
    };
    const qsizetype before = c.open();
    press(false);
    EXPECT_EQ(c.open(), before + 1);
    for (int i = 0; i < 3; ++i) {
      time += 30;
      press(true);
    }
    EXPECT_EQ(c.open(), before + 1) << "repeats marked as such";
    for (int i = 0; i < 3; ++i) {
      time += 30;
      release();
      press(false);
    }
    EXPECT_EQ(c.open(), before + 1) << "repeats sent as a release and a press";
    time += 30;
    release();
    time += 80;
    press(false);
    EXPECT_EQ(c.open(), before + 2) << "a new press";
    time += 30;
    release();
  }
}

// Shift+F10 opens the focused list's context menu at its current row, as the Menu key does.
TEST_F(MenuCommandsTest, ShiftF10OpensTheContextMenuAsTheMenuKeyDoes) {
  TolvanMacApp& app = start();
  MainWindow* window = app.mainWindows().first();
  activate(window);
  QTreeView* list = window->contentView()->sidebar()->list();
  list->setFocus();
  ASSERT_TRUE(list->hasFocus());
  ASSERT_TRUE(list->currentIndex().isValid());
  QSignalSpy asked(list, &QWidget::customContextMenuRequested);
  QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(list->indexAt(asked.first().first().toPoint()), list->currentIndex());
  // F10 alone still opens the menu bar, not the context menu.
  QTest::keyClick(list, Qt::Key_F10);
  EXPECT_EQ(asked.count(), 1);
  EXPECT_NE(window->menuBar()->activeAction(), nullptr);
  QTest::keyClick(window->menuBar(), Qt::Key_Escape);
}

}  // namespace

// The menu item, the window it opens and the welcome page that sends the user there use one word.
TEST_F(MenuCommandsTest, TheSettingsItemNamesTheWindowItOpens) {
  TolvanMacApp& app = start();
  MainWindow* window = app.mainWindows().first();
  QAction* item = menuItem(window, QStringLiteral("menu.edit.settings"));
  ASSERT_NE(item, nullptr);
  item->trigger();
  QWidget* settings = shell_.windows->window(WindowGroup::kSettings, {});
  ASSERT_NE(settings, nullptr);
  const QString title = settings->windowTitle();
  EXPECT_EQ(item->text().remove(u'&'), title + u'…');
  EXPECT_TRUE(localized(QStringLiteral("onboarding.getStarted.description")).contains(title)) << title.toStdString();
}
