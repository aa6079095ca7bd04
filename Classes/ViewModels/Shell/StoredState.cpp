/*
 * Keeps the stored values of one window, and the list of open windows, in the user defaults. A
 * window's values share a key prefix built from its scene id, so forgetting the window is a sweep
 * over that prefix, which discardScene runs after taking the id off the list. Nothing is cached
 * here, so the defaults hold the sole copy.
 */
#include "ViewModels/Shell/StoredState.h"

#include "Model/AppSettingsKeys.h"

#include <QUuid>

namespace pellworth {

namespace {
// The closing dot ends the id: sweeping scene "a" leaves the keys of scene "ab" alone.
QString scenePrefix(const QString& sceneID) { return AppSettingsKeys::kScenePrefix + sceneID + QLatin1Char('.'); }
}  // namespace

SceneStorage::SceneStorage(QString sceneID, UserDefaults& defaults)
    : sceneID_(std::move(sceneID)), defaults_(&defaults) {}

QString SceneStorage::storedKey(const QString& key) const { return scenePrefix(sceneID_) + key; }

QVariant SceneStorage::value(const QString& key) const { return defaults_->value(storedKey(key)); }

void SceneStorage::set(const QString& key, const QVariant& value) const { defaults_->set(storedKey(key), value); }

void SceneStorage::clear() const {
  const QString prefix = scenePrefix(sceneID_);
  for (const QString& key : defaults_->keys()) {
    if (key.startsWith(prefix)) defaults_->remove(key);
  }
}

SceneRegistry::SceneRegistry(QString listKey, UserDefaults& defaults)
    : listKey_(std::move(listKey)), defaults_(&defaults) {}

QStringList SceneRegistry::openScenes() const { return defaults_->get<QStringList>(listKey_).value_or(QStringList{}); }

QString SceneRegistry::addScene() {
  const QString sceneID = QUuid::createUuid().toString(QUuid::WithoutBraces);
  reopenScene(sceneID);
  return sceneID;
}

void SceneRegistry::reopenScene(const QString& sceneID) {
  QStringList scenes = openScenes();
  // A restored id keeps its place and is not listed twice.
  if (!scenes.contains(sceneID)) scenes.append(sceneID);
  store(scenes);
}

void SceneRegistry::discardScene(const QString& sceneID) {
  QStringList scenes = openScenes();
  scenes.removeAll(sceneID);
  store(scenes);
  SceneStorage(sceneID, *defaults_).clear();
}

void SceneRegistry::store(const QStringList& scenes) { defaults_->set(listKey_, scenes); }

}  // namespace pellworth
