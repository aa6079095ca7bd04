#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

namespace pellworth::test {

// What `runAndDo` returns when the loop still ran at its deadline.
inline constexpr int kStuck = 99;

// Runs the application's event loop, does `gesture` in it, and returns how the loop ended
// (kStuck when it was still running `deadlineMs` later). The deadline dies with the loop.
inline int runAndDo(const std::function<void()>& gesture, int deadlineMs = 5000) {
  QTimer::singleShot(0, gesture);
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(kStuck); });
  deadline.start(deadlineMs);
  const int result = QApplication::exec();
  // Closing the last window as the loop ends posts another quit; delivered later, it would end
  // every event loop of the tests that run next in this process.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
  return result;
}

}  // namespace pellworth::test
