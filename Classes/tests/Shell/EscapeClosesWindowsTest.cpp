#include "FieldNote.h"
#include "support/EscapeClosingWindows.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>

using namespace pellworth;

// Escape closes the settings window and both identify windows as the close command does, from
// whichever control has the focus in them, once no note on a refused text shows.
TEST(EscapeClosesWindows, SettingsAndTheIdentifyWindowsCloseOnEscape) {
  test::EscapeClosingWindows made;
  const struct {
    const char* name;
    std::function<QWidget*()> make;
  } windows[] = {
      {"settings", [&] { return made.settings(); }},
      {"identify a set", [&] { return made.identifySet(); }},
      {"identify a piece", [&] { return made.identifyPiece(); }},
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
    // A note on a refused text, under a field the keyboard has left, takes the first Escape.
    QWidget* field = window->findChildren<QWidget*>().last();
    FieldNote::show(field, QStringLiteral("\u201c-\u201d was not taken"));
    QTest::keyClick(focused, Qt::Key_Escape);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible()) << "the first Escape closed the window over a note";
    EXPECT_TRUE(FieldNote::shown(field).isEmpty());
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    delete window.data();
  }
}
