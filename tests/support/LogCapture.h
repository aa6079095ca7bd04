#pragma once

#include <QLoggingCategory>
#include <QStringList>

#include <mutex>

namespace pellworth::test {

// Collects every log message of the process while it lives ("<category>: <text>"), from any
// thread, and still passes them on to the previous handler.
class LogCapture {
 public:
  LogCapture() {
    instance() = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    instance() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  QString text() const { return lines().join(QLatin1Char('\n')); }
  QStringList linesContaining(const QString& fragment) const { return lines().filter(fragment); }
  // The messages of one category whose text contains `fragment`.
  int count(const QString& fragment) const {
    int n = 0;
    for (const QString& line : lines()) n += line.contains(fragment) ? 1 : 0;
    return n;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  static LogCapture*& instance() {
    static LogCapture* current = nullptr;
    return current;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (LogCapture* self = instance()) {
      std::lock_guard lock(self->mutex_);
      self->lines_.append(
          QStringLiteral("%1: %2").arg(QLatin1String(context.category ? context.category : ""), message));
      if (self->previous_) self->previous_(type, context, message);
    }
  }

  mutable std::mutex mutex_;
  QStringList lines_;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace pellworth::test
