#include "TimeBounds.h"
#include "Views/Shell/WindowManager.h"
#include "Views/Shell/WindowPlacement.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <memory>

namespace pellworth {
namespace {

TEST(WindowPlacement, FittingAGeometryKeepsItInsideTheScreen) {
  const QRect screen(0, 0, 1280, 720);
  struct Case {
    QRect stored;
    QRect expected;
  };
  for (const Case& c : {
           Case{QRect(100, 50, 800, 600), QRect(100, 50, 800, 600)},    // fits: unchanged
           Case{QRect(0, 0, 2400, 1600), QRect(0, 0, 1280, 720)},       // stored at half the scale
           Case{QRect(900, 500, 800, 600), QRect(480, 120, 800, 600)},  // reaches past the corner
           Case{QRect(-300, -40, 1000, 400), QRect(0, 0, 1000, 400)},   // starts before the edge
           Case{QRect(200, 100, 1400, 500), QRect(0, 100, 1280, 500)},  // too wide only
       }) {
    EXPECT_EQ(WindowPlacement::fitted(c.stored, screen), c.expected) << c.stored.x() << "," << c.stored.y();
  }
}

// A secondary window opens centred on the window it came from, inside the screen's available area
// (below a panel, say), smaller than its default where the screen is.
TEST(WindowPlacement, ANewWindowIsCentredOnItsOriginAndFittedInsideTheScreen) {
  const QRect available(0, 30, 1600, 970);
  struct Case {
    QSize size;
    QRect origin;
    QRect expected;
  };
  for (const Case& c : {
           Case{{900, 700}, QRect(200, 100, 1200, 800), QRect(350, 150, 900, 700)},  // centred
           Case{{720, 760}, QRect(1000, 500, 600, 500), QRect(880, 240, 720, 760)},  // origin near the corner
           Case{{900, 1200}, QRect(200, 100, 1200, 800), QRect(350, 30, 900, 970)},  // taller than the screen
           Case{{2000, 700}, QRect(0, 30, 1600, 970), QRect(0, 165, 1600, 700)},     // wider than the screen
       }) {
    EXPECT_EQ(WindowPlacement::centredOn(c.size, QMargins(), c.origin, available), c.expected)
        << c.size.width() << "x" << c.size.height();
  }
}

// The frame counts: a window fitted or centred by its inner area alone opened with its title bar
// above the screen (y = -20 on a screen of 1024 x 700 or at scale 2) or its frame below it (1202 x
// 825 on a screen of 1200 x 800). With the frame's margins every case keeps the whole frame inside.
TEST(WindowPlacement, TheWholeFrameFitsInsideTheScreen) {
  const QMargins frame(1, 24, 1, 1);
  struct Case {
    QRect available;
    QRect inner;
    QRect expected;
  };
  for (const Case& c : {
           // The main window's default size on screens of 1200 x 800, 1024 x 700, and 1600 x 1000 at scale 2.
           Case{QRect(0, 0, 1200, 800), QRect(0, 0, 1200, 800), QRect(1, 24, 1198, 775)},
           Case{QRect(0, 0, 1024, 700), QRect(0, 0, 1200, 800), QRect(1, 24, 1022, 675)},
           Case{QRect(0, 0, 800, 500), QRect(0, 0, 1200, 800), QRect(1, 24, 798, 475)},
           // Below a panel: the title bar stays under it.
           Case{QRect(0, 30, 1024, 670), QRect(100, 30, 600, 400), QRect(100, 54, 600, 400)},
           // Fits with its frame: unchanged.
           Case{QRect(0, 0, 1600, 1000), QRect(200, 100, 800, 600), QRect(200, 100, 800, 600)},
       }) {
    const QRect placed = WindowPlacement::fitted(c.inner, frame, c.available);
    EXPECT_EQ(placed, c.expected) << c.available.width() << "x" << c.available.height();
    EXPECT_TRUE(c.available.contains(placed.marginsAdded(frame)));
  }
  // Centred on a window near the top of the screen, the title bar stays on the screen.
  for (const QSize size : {QSize(720, 760), QSize(900, 640), QSize(400, 300)}) {
    const QRect available(0, 0, 1024, 700);
    const QRect placed = WindowPlacement::centredOn(size, frame, QRect(0, 0, 1024, 700), available);
    EXPECT_TRUE(available.contains(placed.marginsAdded(frame))) << size.width() << "x" << size.height();
    if (size.height() + 25 <= 700) {
      EXPECT_EQ(placed.marginsAdded(frame).center(), available.center()) << size.width() << "x" << size.height();
    }
  }
}

TEST(WindowPlacement, TheWindowManagerOpensEachWindowOverTheActiveWindowInsideTheScreen) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget origin;
  origin.setGeometry(QRect(available.topLeft() + QPoint(60, 40), QSize(400, 300)));
  origin.show();
  origin.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&origin));
  WindowManager manager;
  manager.setDefaultSize(QStringLiteral("checklist"), QSize(200, 100));
  manager.setDefaultSize(QStringLiteral("identify"), available.size() + QSize(300, 300));
  std::unique_ptr<QWidget> small(manager.openWindow(QStringLiteral("checklist"), QStringLiteral("a"),
                                                    [] { return new QLabel(QStringLiteral("a")); }));
  ASSERT_TRUE(small);
  // Its frame, as it was taken before the window was framed, is centred.
  EXPECT_EQ(small->geometry().marginsAdded(WindowPlacement::kTypicalFrame).center(), origin.frameGeometry().center());
  std::unique_ptr<QWidget> large(manager.openWindow(QStringLiteral("identify"), QStringLiteral("b"),
                                                    [] { return new QLabel(QStringLiteral("b")); }));
  ASSERT_TRUE(large);
  EXPECT_TRUE(available.contains(large->frameGeometry())) << large->frameGeometry().width();
  // A window sized by its own layout (settings) fits too.
  std::unique_ptr<QWidget> settings(manager.openWindow(QStringLiteral("settings"), QString(), [&] {
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    auto* tall = new QWidget;
    tall->setMinimumSize(100, 100);
    tall->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    layout->addWidget(tall);
    return window;
  }));
  ASSERT_TRUE(settings);
  EXPECT_TRUE(available.contains(settings->frameGeometry()));
  EXPECT_EQ(settings->geometry().marginsAdded(WindowPlacement::kTypicalFrame).center(),
            origin.frameGeometry().center());
}

// A window whose layout needs more than its default size grows once shown: opened low on the
// screen it grew past the bottom edge (the checklist at scale 2, the set identifier on a screen of
// 1024 x 700) until the fitting took its least size for the size it asked for.
TEST(WindowPlacement, AWindowThatGrowsToItsLayoutStillFitsTheScreen) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget origin;
  origin.setGeometry(QRect(available.bottomLeft() + QPoint(60, -340), QSize(400, 300)));
  origin.show();
  origin.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&origin));
  WindowManager manager;
  manager.setDefaultSize(QStringLiteral("identify"), QSize(300, 100));
  std::unique_ptr<QWidget> window(manager.openWindow(QStringLiteral("identify"), QString(), [&] {
    auto* made = new QWidget;
    auto* layout = new QVBoxLayout(made);
    auto* tall = new QWidget;
    tall->setMinimumSize(200, available.height() * 3 / 4);
    layout->addWidget(tall);
    return made;
  }));
  ASSERT_TRUE(window);
  EXPECT_GE(window->height(), available.height() * 3 / 4);
  // Its frame as it was taken before the window was framed.
  const QRect frame = window->geometry().marginsAdded(WindowPlacement::kTypicalFrame);
  EXPECT_TRUE(available.contains(frame)) << frame.y() << " + " << frame.height();
}

QRect frameOf(const QWidget* window) { return window->geometry().marginsAdded(WindowPlacement::frameMargins(window)); }

// A window that grows after it was placed and shown (its content fills in and its layout's least
// size grows) is moved back inside the screen, frame and all; placed near the screen's corner, it
// grew past the edges. A resize by the window manager (the user dragging an edge) stays as the
// user made it.
TEST(WindowPlacement, AWindowThatGrowsAfterItShowsIsKeptInsideTheScreen) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget origin;
  origin.setGeometry(QRect(available.bottomRight() - QPoint(400, 300), QSize(400, 300)));
  origin.show();
  origin.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&origin));
  const QSize tall(100, available.height() * 3 / 4);
  const QSize wide(available.width() * 3 / 4, 50);
  struct Case {
    const char* name;
    std::function<void(QWidget* window, QWidget* content)> grow;
    QSize least;  // what the window has grown to at least
  };
  for (const Case& c : {
           Case{"its layout grows taller", [&](QWidget*, QWidget* content) { content->setMinimumSize(tall); }, tall},
           Case{"its layout grows wider", [&](QWidget*, QWidget* content) { content->setMinimumSize(wide); }, wide},
           Case{"its layout grows both ways",
                [&](QWidget*, QWidget* content) { content->setMinimumSize(tall.expandedTo(wide)); },
                tall.expandedTo(wide)},
       }) {
    WindowManager manager;
    manager.setDefaultSize(QStringLiteral("identify"), QSize(300, 100));
    QWidget* content = nullptr;
    std::unique_ptr<QWidget> window(manager.openWindow(QStringLiteral("identify"), QString(), [&] {
      auto* made = new QWidget;
      auto* layout = new QVBoxLayout(made);
      content = new QWidget;
      content->setMinimumSize(50, 50);
      layout->addWidget(content);
      return made;
    }));
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window.get())) << c.name;
    ASSERT_TRUE(available.contains(frameOf(window.get()))) << c.name;
    c.grow(window.get(), content);
    const auto grown = [&] { return window->width() >= c.least.width() && window->height() >= c.least.height(); };
    ASSERT_TRUE(test::waitFor(grown, 500)) << c.name;
    EXPECT_TRUE(test::waitFor([&] { return available.contains(frameOf(window.get())); }, 500))
        << c.name << ": " << frameOf(window.get()).bottom() << " / " << frameOf(window.get()).right();
    EXPECT_TRUE(grown()) << c.name;
  }
  WindowManager manager;
  std::unique_ptr<QWidget> window(
      manager.openWindow(QStringLiteral("identify"), QString(), [] { return new QLabel(QStringLiteral("a")); }));
  ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window.get()));
  // Through its platform window, as the window manager resizes it.
  const QRect dragged(window->geometry().topLeft(), QSize(window->width(), available.height()));
  window->windowHandle()->setGeometry(dragged);
  ASSERT_TRUE(test::waitFor([&] { return window->geometry() == dragged; }, 500));
  QTest::qWait(50);
  EXPECT_EQ(window->geometry(), dragged);
}

}  // namespace
}  // namespace pellworth
