#pragma once

#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace pellworth::test {

// Presses and releases the left button `presses` times at `at` (in `widget`'s coordinates),
// `intervalMs` apart by the events' own clocks, through the window system's path: Qt makes the
// second of two presses closer than the double-click interval a double-click, as it does for a
// real mouse. `intervalMs` 0 is QTest's double-click.
inline void pressSeries(QWidget* widget, QPoint at, int presses, int intervalMs) {
  QWindow* window = widget->window()->windowHandle();
  const QPoint local = window->mapFromGlobal(widget->mapToGlobal(at));
  if (intervalMs == 0) {
    QTest::mouseDClick(window, Qt::LeftButton, {}, local);
    return;
  }
  const QPointF global = window->mapToGlobal(QPointF(local));
  // Far from any earlier press, so the first one is no double-click.
  int time = QTest::lastMouseTimestamp + 2 * QTest::mouseDoubleClickInterval;
  for (int press = 0; press < presses; ++press, time += intervalMs) {
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, time);
    QApplication::processEvents();
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, time + 20);
    QApplication::processEvents();
  }
  QTest::lastMouseTimestamp = time + 2 * QTest::mouseDoubleClickInterval;
}

// How many of `presses`, `intervalMs` apart, Qt delivers as the second press of a double-click:
// each pair closer than the double-click interval, the pairs not overlapping.
inline int doubleClicksAmong(int presses, int intervalMs) {
  if (intervalMs == 0) return 1;
  return intervalMs < QGuiApplication::styleHints()->mouseDoubleClickInterval() ? presses / 2 : 0;
}

}  // namespace pellworth::test
