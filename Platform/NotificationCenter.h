#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace pellworth {

// The process-wide in-process notification centre: a name plus a user-info map. post() may be
// called from any thread; observers are always called on the main thread (or the thread of
// their context object), synchronously when posting on the main thread and through the event
// loop otherwise.
class NotificationCenter : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const QVariantMap& userInfo)>;

  explicit NotificationCenter(QObject* parent = nullptr);

  static NotificationCenter& defaultCenter();

  void post(const QString& name, const QVariantMap& userInfo = {});

  // Calls `handler` for every notification called `name` until `context` is destroyed or the
  // returned connection is disconnected (removeObserver).
  QMetaObject::Connection addObserver(const QString& name, QObject* context, Handler handler);
  static void removeObserver(const QMetaObject::Connection& connection);

 signals:
  void posted(const QString& name, const QVariantMap& userInfo);
};

}  // namespace pellworth
