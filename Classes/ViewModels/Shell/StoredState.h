#pragma once

#include "UserDefaults.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace pellworth {

// A per-application stored value: one user-defaults key with the value used while nothing
// (or a value of another type) is stored. Shared by every window.
template <typename T>
class AppStorage {
 public:
  AppStorage(QString key, T defaultValue, UserDefaults& defaults = UserDefaults::standard())
      : key_(std::move(key)), default_(std::move(defaultValue)), defaults_(&defaults) {}

  T value() const { return defaults_->get<T>(key_).value_or(default_); }
  void set(const T& value) { defaults_->set(key_, QVariant::fromValue(value)); }
  const QString& key() const { return key_; }

 private:
  QString key_;
  T default_;
  UserDefaults* defaults_;
};

// The stored state of one window (its "scene"): values under "scene.<scene id>.<key>" in the
// user defaults, restored when the window is opened again with the same scene id.
class SceneStorage {
 public:
  explicit SceneStorage(QString sceneID, UserDefaults& defaults = UserDefaults::standard());

  const QString& sceneID() const { return sceneID_; }
  QVariant value(const QString& key) const;
  template <typename T>
  T get(const QString& key, const T& defaultValue) const {
    return defaults_->get<T>(storedKey(key)).value_or(defaultValue);
  }
  void set(const QString& key, const QVariant& value) const;
  // Forgets every value of this scene (a window the user closed for good).
  void clear() const;

 private:
  QString storedKey(const QString& key) const;

  QString sceneID_;
  UserDefaults* defaults_;
};

// Which main windows were open, in order, so the next start opens them again with their state.
class SceneRegistry {
 public:
  explicit SceneRegistry(QString listKey, UserDefaults& defaults = UserDefaults::standard());

  // The scene ids recorded as open, oldest first.
  QStringList openScenes() const;
  // A fresh scene id, recorded as open.
  QString addScene();
  // Records `sceneID` as open (a restored window).
  void reopenScene(const QString& sceneID);
  // The window was closed while others stay open: it is forgotten with its state.
  void discardScene(const QString& sceneID);

 private:
  void store(const QStringList& scenes);

  QString listKey_;
  UserDefaults* defaults_;
};

}  // namespace pellworth
