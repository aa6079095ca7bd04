#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QTimer;

namespace pellworth {

// Watches the main thread from a thread of its own: when the main thread's event loop has not
// answered for `threshold`, `onHang(false, elapsed)` is called (on the watchdog thread); when it
// answers again, `onHang(true, total)` follows. Create and start on the main thread.
class HangWatchdog : public QObject {
  Q_OBJECT

 public:
  using Report = std::function<void(bool ended, std::chrono::milliseconds duration)>;

  HangWatchdog(std::chrono::milliseconds threshold, Report onHang, QObject* parent = nullptr);
  ~HangWatchdog() override;

  void start();
  void stop();

 private:
  static qint64 nowMs();
  void watch();

  std::chrono::milliseconds threshold_;
  Report onHang_;
  QTimer* heartbeat_ = nullptr;
  std::atomic<qint64> lastAnswerMs_{0};
  std::atomic<bool> running_{false};
  std::mutex sleepMutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace pellworth
