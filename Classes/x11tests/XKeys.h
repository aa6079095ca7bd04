#pragma once

// Keys and clicks from the X server, as a user's keyboard and mouse send them (xdotool, through
// XTEST): they take Qt's shortcut path, where a window's shortcut is matched before the widget with
// the keyboard sees the key. QTest's key events skip that path.

#include <gtest/gtest.h>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <optional>

namespace pellworth::test {

constexpr int kXWaitMs = 5000;

// Runs xdotool while this program's event loop turns, as it would while a user types.
inline void xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, kXWaitMs))
      << arguments.join(u' ').toStdString();
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

inline void pressKey(const QString& key) { xdotool({QStringLiteral("key"), key}); }

// A click of `button` (1 left, 3 right) at `point` of `widget`, its middle by default.
inline void click(QWidget* widget, std::optional<QPoint> point = std::nullopt, int button = 1) {
  const QPoint at = widget->mapToGlobal(point.value_or(widget->rect().center()));
  xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
           QString::number(button)});
}

}  // namespace pellworth::test
