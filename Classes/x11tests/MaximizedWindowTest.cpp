// A window manager frames and maximizes the windows here (scripts/under-x11.sh), as on a desktop.

#include "TolvanMacApp.h"
#include "Views/Shell/MainWindow.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QScreen>
#include <QTest>

using namespace pellworth;

namespace {

constexpr int kWaitMs = 5000;

bool isFramed(const QWidget* window) { return window->frameGeometry() != window->geometry(); }

}  // namespace

// A window maximized when the application quits opens maximized on the next start, filling the
// screen, rather than at the size it had before it was maximized.
TEST(MaximizedWindow, AWindowMaximizedAtQuitReopensMaximized) {
  test::ShellFixture fixture;
  {
    TolvanMacApp app(fixture.services());
    app.start();
    MainWindow* window = app.mainWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isFramed(window); }, kWaitMs));
    window->showMaximized();
    const int screenWidth = window->screen()->availableGeometry().width();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && window->width() >= screenWidth - 8; }, kWaitMs));
    window->storeGeometry();
  }
  TolvanMacApp app(fixture.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return isFramed(window); }, kWaitMs));
  // The window's watch fits it again once the frame is known, and looks for it a while after.
  QTest::qWait(2500);
  const QRect available = window->screen()->availableGeometry();
  EXPECT_TRUE(window->isMaximized());
  EXPECT_GE(window->frameGeometry().width(), available.width() - 8) << window->frameGeometry().width();
  EXPECT_GE(window->frameGeometry().height(), available.height() - 8) << window->frameGeometry().height();
}
