#include "ViewModels/Inventory/PendingSave.h"

#include <QCoreApplication>

namespace pellworth {

PendingSave::PendingSave(Write write, QObject* parent) : QObject(parent), write_(std::move(write)) {
  timer_.setSingleShot(true);
  timer_.setInterval(kDelayMs);
  connect(&timer_, &QTimer::timeout, this, &PendingSave::save);
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &PendingSave::flush);
}

void PendingSave::loaded(const std::optional<ObjectID>& current, const QString& storedKey) {
  flush();
  current_ = current;
  storedKey_ = storedKey;
  key_ = storedKey;
}

void PendingSave::edited(const QString& key) {
  key_ = key;
  if (!current_) return;
  if (key == storedKey_ && target_ == current_) {
    // Back to what is stored: nothing to write.
    timer_.stop();
    target_.reset();
    return;
  }
  target_ = current_;
  timer_.start();
}

void PendingSave::flush() {
  if (!timer_.isActive()) return;
  timer_.stop();
  save();
}

void PendingSave::save() {
  const std::optional<ObjectID> target = std::exchange(target_, std::nullopt);
  if (!target) return;
  const QString key = key_;
  const Written result = write_(*target);
  if (result.error) {
    emit saveFailed(*result.error);
    return;
  }
  if (!result.done) return;
  if (target == current_) storedKey_ = key;
  emit saved();
}

}  // namespace pellworth
