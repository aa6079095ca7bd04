/*
 * Opens small label windows through a WindowManager and checks when it makes a new window, returns
 * the one it has, or forgets one. A window is looked up by two strings together, a kind and a
 * value. The factory passed to openWindow runs only when no window is registered for that pair,
 * which the tests follow with a counter.
 */
#include "Views/Shell/WindowManager.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QScreen>
#include <QTest>

using pellworth::WindowManager;

namespace {

// Counts each call through made, so a test can tell a window made anew from one returned again.
// The label has no parent, and the tests delete the windows they leave open.
QWidget* labelled(const QString& title, int* made) {
  ++*made;
  auto* window = new QLabel(title);
  window->setWindowTitle(title);
  return window;
}

TEST(WindowManager, OneWindowPerValueRaisedInsteadOfMadeAgain) {
  WindowManager manager;
  manager.setDefaultSize(QStringLiteral("checklist"), QSize(900, 700));
  int made = 0;
  QWidget* first = manager.openWindow(QStringLiteral("checklist"), QStringLiteral("x-store://s/BrickSet/p1"),
                                      [&] { return labelled(QStringLiteral("10300"), &made); });
  QWidget* again = manager.openWindow(QStringLiteral("checklist"), QStringLiteral("x-store://s/BrickSet/p1"),
                                      [&] { return labelled(QStringLiteral("10300"), &made); });
  // Same kind and same title as before; only the value differs, p2 against p1, and that alone must
  // give a second window.
  QWidget* other = manager.openWindow(QStringLiteral("checklist"), QStringLiteral("x-store://s/BrickSet/p2"),
                                      [&] { return labelled(QStringLiteral("10300"), &made); });
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_EQ(made, 2);
  // The default size, where the test screen (800 x 800) holds it with its frame.
  const QSize frame = first->frameGeometry().size() - first->size();
  // boundedTo takes the smaller of each dimension: with 800 x 800 available and no frame, 900 x
  // 700 becomes 800 x 700.
  EXPECT_EQ(first->size(), QSize(900, 700).boundedTo(first->screen()->availableGeometry().size() - frame));
  EXPECT_EQ(manager.windows(QStringLiteral("checklist")).size(), 2);
  delete other;
  delete first;
}

TEST(WindowManager, AClosedWindowIsForgottenAndTheNextOpenMakesANewOne) {
  WindowManager manager;
  int made = 0;
  QWidget* first =
      manager.openWindow(QStringLiteral("listings"), QStringLiteral("{}"), [&] { return labelled({}, &made); });
  ASSERT_TRUE(first->close());
  QTest::qWait(0);
  // Deletion through deleteLater happens only when its DeferredDelete event is delivered, so those
  // events are flushed before the lookups. From here on first may point to a destroyed window and
  // is not used again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(manager.window(QStringLiteral("listings"), QStringLiteral("{}")), nullptr);
  EXPECT_FALSE(manager.bringToFront(QStringLiteral("listings"), QStringLiteral("{}")));
  QWidget* second =
      manager.openWindow(QStringLiteral("listings"), QStringLiteral("{}"), [&] { return labelled({}, &made); });
  EXPECT_EQ(made, 2);
  delete second;
}

// Bringing a copy's window forward must find the window registered for that copy, not the first
// window whose title happens to contain its set number.
TEST(WindowManager, BringToFrontFindsTheRegisteredWindowNotATitleMatch) {
  WindowManager manager;
  int made = 0;
  // Opened first and with "1030" twice in its title, so a search by title would stop at this
  // window.
  QWidget* decoy = manager.openWindow(QStringLiteral("checklist"), QStringLiteral("copy-B"),
                                      [&] { return labelled(QStringLiteral("Parts of 10300-1 and 1030"), &made); });
  QWidget* wanted = manager.openWindow(QStringLiteral("checklist"), QStringLiteral("copy-A"),
                                       [&] { return labelled(QStringLiteral("1030"), &made); });
  // Puts the decoy in front, so that the wanted window has to be brought forward by the call below
  // and is not active merely for having been opened last.
  decoy->raise();
  decoy->activateWindow();
  EXPECT_TRUE(manager.bringToFront(QStringLiteral("checklist"), QStringLiteral("copy-A")));
  EXPECT_EQ(manager.window(QStringLiteral("checklist"), QStringLiteral("copy-A")), wanted);
  // Activation is granted by the window system some time after the request, hence the wait in
  // place of an immediate check.
  EXPECT_TRUE(QTest::qWaitForWindowActive(wanted));
  delete decoy;
  delete wanted;
}

TEST(WindowManager, AFactoryThatMakesNothingRegistersNothing) {
  WindowManager manager;
  // The factory's null comes back to the caller, and no entry may remain under "gone".
  EXPECT_EQ(manager.openWindow(QStringLiteral("checklist"), QStringLiteral("gone"), [] { return nullptr; }), nullptr);
  EXPECT_EQ(manager.window(QStringLiteral("checklist"), QStringLiteral("gone")), nullptr);
}

}  // namespace
