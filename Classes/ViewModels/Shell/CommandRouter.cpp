/*
 * Keeps the actions that each scene publishes under string keys and runs those of the focused
 * scene. Publishing, unpublishing or a change of focus emits availabilityChanged when the focused
 * scene is concerned, so that commands can ask isAvailable again.
 */
#include "ViewModels/Shell/CommandRouter.h"

namespace pellworth {

CommandRouter::CommandRouter(QObject* parent) : QObject(parent) {}

CommandRouter& CommandRouter::shared() {
  static auto* router = new CommandRouter;
  return *router;
}

void CommandRouter::publish(QObject* scene, const QString& key, Action action) {
  if (!published_.contains(scene)) {
    // Connected once per scene: unpublish leaves the scene's entry in place even when its last key
    // goes.
    connect(scene, &QObject::destroyed, this, [this, scene] { forget(scene); });
  }
  published_[scene].insert(key, std::move(action));
  if (scene == focused_) emit availabilityChanged();
}

void CommandRouter::unpublish(QObject* scene, const QString& key) {
  auto found = published_.find(scene);
  if (found == published_.end() || !found->remove(key)) return;
  if (scene == focused_) emit availabilityChanged();
}

void CommandRouter::forget(QObject* scene) {
  published_.remove(scene);
  // Qt clears a QPointer before it emits destroyed, so a focused scene that dies already reads as
  // null here.
  if (focused_ == nullptr || focused_ == scene) {
    focused_ = nullptr;
    emit availabilityChanged();
  }
}

void CommandRouter::setFocusedScene(QObject* scene) {
  if (focused_ == scene) return;
  focused_ = scene;
  emit availabilityChanged();
}

bool CommandRouter::isScene(const QObject* scene) const { return published_.contains(scene); }

bool CommandRouter::isAvailable(const QString& key) const {
  if (!focused_) return false;
  const auto found = published_.constFind(focused_.data());
  return found != published_.constEnd() && found->contains(key);
}

bool CommandRouter::perform(const QString& key) {
  if (!isAvailable(key)) return false;
  // A copy: the action may unpublish itself.
  const Action action = published_.value(focused_.data()).value(key);
  action();
  return true;
}

}  // namespace pellworth
