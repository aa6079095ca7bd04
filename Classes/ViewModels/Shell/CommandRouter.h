#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace pellworth {

// Keys of the values a main window offers to the menu commands while it is the focused window.
namespace FocusedValueKey {
inline const QString kExportInventory = QStringLiteral("ExportInventoryKey");
inline const QString kImportInventory = QStringLiteral("ImportInventoryKey");
inline const QString kImportSmartCollection = QStringLiteral("ImportSmartCollectionKey");
inline const QString kExportSmartCollection = QStringLiteral("ExportSmartCollectionKey");
}  // namespace FocusedValueKey

// The focused values: each window (a "scene") publishes actions under keys; a menu command sees
// only the actions of the focused scene, is enabled exactly while its key is published there,
// and acts on that scene alone. Main thread only; knows nothing of widgets (the widget layer
// tells it which scene is focused).
class CommandRouter : public QObject {
  Q_OBJECT

 public:
  using Action = std::function<void()>;

  explicit CommandRouter(QObject* parent = nullptr);
  static CommandRouter& shared();

  // `scene` offers `action` under `key` until it unpublishes it or is destroyed.
  void publish(QObject* scene, const QString& key, Action action);
  void unpublish(QObject* scene, const QString& key);

  // The scene whose values the commands see; none while no published scene is focused.
  void setFocusedScene(QObject* scene);
  QObject* focusedScene() const { return focused_; }
  // Whether `scene` has published anything (the widget layer looks for such an ancestor).
  bool isScene(const QObject* scene) const;

  bool isAvailable(const QString& key) const;
  // Runs the focused scene's action under `key`; false (and nothing done) when it has none.
  bool perform(const QString& key);

 signals:
  // The focused scene changed, or what it publishes did.
  void availabilityChanged();

 private:
  void forget(QObject* scene);

  QHash<const QObject*, QHash<QString, Action>> published_;
  QPointer<QObject> focused_;
};

}  // namespace pellworth
