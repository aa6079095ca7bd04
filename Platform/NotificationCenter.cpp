#include "NotificationCenter.h"

#include "Concurrency/ServiceThreads.h"

#include <QCoreApplication>
#include <QThread>

namespace pellworth {

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {
  // The centre delivers on the main thread whichever thread first asked for it.
  if (auto* app = QCoreApplication::instance(); app && !parent && thread() != app->thread()) {
    moveToThread(app->thread());
  }
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static auto* center = new NotificationCenter();  // lives as long as the process
  return *center;
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
  if (QThread::currentThread() == thread()) {
    emit posted(name, userInfo);
    return;
  }
  // Through the main thread's queue of our own, whose hand-off ThreadSanitizer is shown.
  postToMainThread(this, [this, name, userInfo] { emit posted(name, userInfo); });
}

QMetaObject::Connection NotificationCenter::addObserver(const QString& name, QObject* context, Handler handler) {
  return connect(this, &NotificationCenter::posted, context,
                 [name, handler = std::move(handler)](const QString& posted, const QVariantMap& userInfo) {
                   if (posted == name) handler(userInfo);
                 });
}

void NotificationCenter::removeObserver(const QMetaObject::Connection& connection) { QObject::disconnect(connection); }

}  // namespace pellworth
