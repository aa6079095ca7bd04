/*
 * Exercises NotificationCenter: an observer registers a callback under a name together with a
 * context object, and post hands it a QVariantMap. A post on the main thread runs the callbacks
 * before it returns, while one from a worker is delivered through the main thread's event loop, so
 * that test has to run a loop. An observer ends with its context object or when its connection is
 * removed.
 */
#include "NotificationCenter.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>

using pellworth::NotificationCenter;

TEST(NotificationCenter, DeliversOnlyTheObservedNameWithItsUserInfo) {
  NotificationCenter center;
  QObject context;
  QList<QVariantMap> received;
  center.addObserver("A", &context, [&](const QVariantMap& info) { received.append(info); });
  center.post("B", {{"x", 1}});
  center.post("A", {{"x", 2}});
  ASSERT_EQ(received.size(), 1);  // posting on the main thread delivers at once
  EXPECT_EQ(received[0].value("x").toInt(), 2);
}

TEST(NotificationCenter, PostsFromAWorkerThreadArriveOnTheMainThread) {
  NotificationCenter center;
  QObject context;
  QEventLoop loop;
  QThread* deliveredOn = nullptr;
  center.addObserver("done", &context, [&](const QVariantMap&) {
    deliveredOn = QThread::currentThread();
    loop.quit();
  });
  std::thread worker([&center] { center.post("done"); });
  // Bounds the wait: if the post never arrives, the loop ends after five seconds, deliveredOn is
  // still null and the check fails instead of hanging.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  worker.join();
  EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

TEST(NotificationCenter, ObserversEndWithTheirContextOrWhenRemoved) {
  NotificationCenter center;
  int calls = 0;
  auto context = std::make_unique<QObject>();
  center.addObserver("n", context.get(), [&](const QVariantMap&) { ++calls; });
  QObject other;
  const auto connection = center.addObserver("n", &other, [&](const QVariantMap&) { calls += 10; });
  center.post("n");
  context.reset();
  NotificationCenter::removeObserver(connection);
  center.post("n");
  // The first post adds 1 and 10; the second reaches neither observer.
  EXPECT_EQ(calls, 11);
}

TEST(NotificationCenter, DefaultCenterIsOneObjectOnTheMainThread) {
  NotificationCenter* fromWorker = nullptr;
  std::thread([&] { fromWorker = &NotificationCenter::defaultCenter(); }).join();
  EXPECT_EQ(fromWorker, &NotificationCenter::defaultCenter());
  EXPECT_EQ(fromWorker->thread(), QCoreApplication::instance()->thread());
}
