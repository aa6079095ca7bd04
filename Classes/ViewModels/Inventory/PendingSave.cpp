/*
 * Turns a run of edits into one delayed write tied to the object that was edited. edited() records
 * the target and restarts the timer; the timer, loaded() or the application quitting then leads to
 * save(), which hands the write to the store's shared HeldSaves. The result is reported straight
 * away or, for a held write, later through ended().
 */
#include "ViewModels/Inventory/PendingSave.h"

#include <QCoreApplication>

namespace pellworth {

PendingSave::PendingSave(ManagedObjectContext& context, MakeSave makeSave, QObject* parent)
    : QObject(parent), held_(HeldSaves::of(context)), makeSave_(std::move(makeSave)) {
  timer_.setSingleShot(true);
  timer_.setInterval(kDelayMs);
  connect(&timer_, &QTimer::timeout, this, &PendingSave::save);
  // HeldSaves is shared by the context's editors, so the owner id picks out the results meant for
  // this one.
  connect(&held_, &HeldSaves::ended, this, [this](HeldSaves::Owner owner, const ObjectID& target, const Written& written) {
    if (owner == id_) ended(target, written);
  });
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &PendingSave::flush);
}

void PendingSave::loaded(const std::optional<ObjectID>& current) {
  flush();
  current_ = current;
  emit waitingChanged();
}

void PendingSave::edited(bool changed) {
  if (!current_) return;
  // Cancels only while a target is set; once save() has taken it, an unchanged form schedules a
  // write again.
  if (!changed && target_ == current_) {
    // Back to what is stored: nothing to write.
    timer_.stop();
    target_.reset();
    return;
  }
  target_ = current_;
  timer_.start();
}

bool PendingSave::isWaiting() const { return current_ && held_.isHeld(id_, *current_); }

void PendingSave::flush() {
  if (!timer_.isActive()) return;
  timer_.stop();
  save();
}

void PendingSave::cancel() {
  timer_.stop();
  target_.reset();
}

void PendingSave::save() {
  // Emptied before the write runs, so one edit is not written twice.
  const std::optional<ObjectID> target = std::exchange(target_, std::nullopt);
  if (!target) return;
  const HeldSaves::Outcome outcome = held_.run(id_, *target, makeSave_(*target));
  if (outcome.waiting) {
    emit waitingChanged();
    return;
  }
  report(*target, outcome.written);
}

void PendingSave::ended(const ObjectID& target, const Written& written) {
  report(target, written);
  emit waitingChanged();
}

void PendingSave::report(const ObjectID& target, const Written& written) {
  if (written.error) {
    emit saveFailed(target, *written.error);
    return;
  }
  if (written.done) emit saved();
}

}  // namespace pellworth
