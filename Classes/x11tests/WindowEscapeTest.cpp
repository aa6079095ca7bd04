// Escape in the windows that close on it, from real X keys (XKeys.h): a window-wide shortcut took
// the key before an open list or menu saw it.

#include "Views/Identify/IdentifyYearMenu.h"
#include "XKeys.h"
#include "support/EscapeClosingWindows.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <functional>

using namespace pellworth;

namespace {

// Scrolls `widget` into its page's view, so a click lands on it.
void bringIntoView(QWidget* widget) {
  for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(above)) scroll->ensureWidgetVisible(widget);
  }
}

template <typename T>
T* firstVisible(QWidget* window) {
  for (T* child : window->findChildren<T*>())
    if (child->isVisible()) return child;
  return nullptr;
}

}  // namespace

// Escape over an open list or menu of each window that closes on Escape closes only the list; a
// second Escape, with nothing open, closes the window.
TEST(WindowEscape, EscapeClosesTheOpenListAndTheWindowOnlyWhenNothingIsOpen) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through scripts/under-x11.sh";
  test::EscapeClosingWindows made;
  const auto settings = [&] { return made.settings(); };
  const auto clickOn = [](QWidget* target, int button = 1) {
    ASSERT_TRUE(target);
    bringIntoView(target);
    test::click(target, std::nullopt, button);
  };
  const struct {
    const char* name;
    std::function<QWidget*()> make;
    std::function<void(QWidget*)> open;
  } cases[] = {
      {"settings, currency list clicked", settings, [&](QWidget* window) { clickOn(firstVisible<QComboBox>(window)); }},
      {"settings, currency list on Alt+Down", settings,
       [](QWidget* window) {
         QComboBox* currency = firstVisible<QComboBox>(window);
         ASSERT_TRUE(currency);
         currency->setFocus(Qt::TabFocusReason);
         test::pressKey(QStringLiteral("alt+Down"));
       }},
      {"identify a set, year menu", [&] { return made.identifySet(); },
       [&](QWidget* window) { clickOn(firstVisible<IdentifyYearMenu>(window)); }},
      {"identify a piece, a field's menu", [&] { return made.identifyPiece(); },
       [&](QWidget* window) { clickOn(firstVisible<QLineEdit>(window), 3); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    QPointer<QWidget> window = each.make();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, test::kXWaitMs));
    // A menu runs a loop of its own from the press that opens it: Escape is sent from within.
    bool escaped = false;
    QTimer whileOpen;
    whileOpen.setInterval(20);
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
      if (escaped || !QApplication::activePopupWidget()) return;
      escaped = true;
      whileOpen.stop();
      test::pressKey(QStringLiteral("Escape"));
    });
    whileOpen.start();
    each.open(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return escaped; }, test::kXWaitMs)) << "the list opened";
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, test::kXWaitMs))
        << "the list closed";
    QTest::qWait(100);
    if (window.isNull() || !window->isVisible()) {
      ADD_FAILURE() << "the window closed with the list";
      delete window.data();
      continue;
    }
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, test::kXWaitMs));
    test::pressKey(QStringLiteral("Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, test::kXWaitMs))
        << "the second Escape closes the window";
    delete window.data();
  }
}
