#include "Settings/CredentialEditorSupport.h"
#include "UserDefaults.h"
#include "Views/Identify/IdentifyPieceWindow.h"
#include "Views/Identify/IdentifyWindow.h"
#include "Views/Settings/APIKeysSettingsTab.h"
#include "Views/Settings/AboutSettingsTab.h"
#include "Views/Settings/CacheSettingsTab.h"
#include "Views/Settings/GeneralSettingsTab.h"
#include "Views/Settings/SettingsView.h"
#include "support/FakeCatalogDatabaseService.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace pellworth;

// Escape closes the settings window and both identify windows as the close command does, from
// whichever control has the focus in them.
TEST(EscapeClosesWindows, SettingsAndTheIdentifyWindowsCloseOnEscape) {
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath("defaults.json"));
  test::CredentialEnvironment credentials;
  test::FakeCatalogDatabaseService catalog{folder.path()};
  SettingsViewModel::Environment cache;
  cache.catalogService = &catalog;
  cache.imageCacheUsage = [] { return qint64(0); };
  const CatalogSource noCatalog = [] { return std::shared_ptr<RebrickableCatalog>(); };
  const struct {
    const char* name;
    std::function<QWidget*()> make;
  } windows[] = {
      {"settings",
       [&]() -> QWidget* {
         return new SettingsView(new GeneralSettingsTab(defaults),
                                 new APIKeysSettingsTab(credentials.store, *credentials.registry, defaults),
                                 new CacheSettingsTab(cache), new AboutSettingsTab(nullptr));
       }},
      {"identify a set", [&]() -> QWidget* { return new IdentifyWindow(noCatalog); }},
      {"identify a piece", [&]() -> QWidget* { return new IdentifyPieceWindow(noCatalog); }},
  };
  for (const auto& each : windows) {
    SCOPED_TRACE(each.name);
    QPointer<QWidget> window = each.make();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
        child->setFocus(Qt::TabFocusReason);
        break;
      }
    }
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_EQ(focused->window(), window.data());
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    delete window.data();
  }
}
