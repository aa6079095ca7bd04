#include "Concurrency/BackgroundWork.h"
#include "Concurrency/MainThreadFutures.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPromise>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using pellworth::CancellationToken;
using pellworth::RequestSlot;
using pellworth::runForMainThread;
using pellworth::runInBackground;

namespace {

// Runs the event loop until `done` holds or a generous limit passes.
template <typename Predicate>
bool waitFor(Predicate done) {
  return pellworth::test::waitFor(done, 5000);
}

TEST(BackgroundWork, ResultArrivesOnTheMainThread) {
  QObject receiver;
  QThread* workThread = nullptr;
  QThread* applyThread = nullptr;
  int applied = 0;
  runInBackground(
      &receiver,
      [&workThread] {
        workThread = QThread::currentThread();
        return 7;
      },
      [&](int value) {
        applyThread = QThread::currentThread();
        applied = value;
      });
  ASSERT_TRUE(waitFor([&] { return applied == 7; }));
  EXPECT_NE(workThread, QCoreApplication::instance()->thread());
  EXPECT_EQ(applyThread, QCoreApplication::instance()->thread());
}

// Workers hand results over with queued calls; tests flush them with the queued-call event type.
TEST(BackgroundWork, CallsQueuedFromAWorkerRunOnTheMainThreadInTheirOrder) {
  QList<int> order;
  QList<QThread*> threads;
  std::thread([&] {
    for (int i = 0; i < 100; ++i) {
      pellworth::postToMainThread([&, i] {
        order.append(i);
        threads.append(QThread::currentThread());
      });
    }
  }).join();
  EXPECT_TRUE(order.isEmpty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  QList<int> expected(100);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(threads, QList<QThread*>(100, QCoreApplication::instance()->thread()));
}

// postToMainThread is the one way to the main thread: its work runs there on a later turn, after
// what the posting code does next, whichever thread posts; with a context, only while it lives.
TEST(BackgroundWork, PostedWorkRunsOnALaterTurnOfTheMainThreadWhileItsContextLives) {
  struct Case {
    const char* name;
    bool fromWorker;
    bool withContext;
    bool contextGoes;
  };
  const Case cases[] = {
      {"from the main thread", false, false, false},
      {"from the main thread, with a context", false, true, false},
      {"from the main thread, with a context that goes first", false, true, true},
      {"from a worker", true, false, false},
      {"from a worker, with a context", true, true, false},
      {"from a worker, with a context that goes first", true, true, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    auto context = std::make_unique<QObject>();
    QStringList steps;
    QThread* ranOn = nullptr;
    const std::function<void()> work = [&] {
      steps << QStringLiteral("posted");
      ranOn = QThread::currentThread();
    };
    const auto post = [&] {
      if (each.withContext)
        pellworth::postToMainThread(context.get(), work);
      else
        pellworth::postToMainThread(work);
    };
    if (each.fromWorker)
      std::thread(post).join();
    else
      post();
    steps << QStringLiteral("after");
    if (each.contextGoes) context.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (each.contextGoes) {
      EXPECT_EQ(steps, QStringList{QStringLiteral("after")});
    } else {
      EXPECT_EQ(steps, (QStringList{QStringLiteral("after"), QStringLiteral("posted")}));
      EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    }
  }
}

TEST(BackgroundWork, ResultForADestroyedReceiverIsDropped) {
  auto receiver = std::make_unique<QObject>();
  QSemaphore release;
  std::atomic<bool> finished = false;
  bool applied = false;
  runInBackground(
      receiver.get(),
      [&] {
        release.acquire();
        finished = true;
      },
      [&] { applied = true; });
  receiver.reset();
  release.release();
  ASSERT_TRUE(waitFor([&] { return finished.load(); }));
  QTest::qWait(50);
  EXPECT_FALSE(applied);
}

// The fault this guards against: a slow answer to an older request arriving after the answer to
// a newer one and replacing it.
// Qt splits a large image conversion, a smooth scaling or a blended fill over its global pool and
// waits for the pieces where it paints; background work holding those threads would hold up the
// window's paint until it ended.
TEST(BackgroundWork, LeavesQtsOwnPoolFreeForImageWork) {
  using Start = std::function<void(QObject*, std::function<void()>)>;
  std::vector<std::unique_ptr<RequestSlot>> openSlots;
  const std::pair<const char*, Start> starts[] = {
      {"one-shot", [](QObject* receiver, std::function<void()> work) { runInBackground(receiver, work, [] {}); }},
      {"request slot",
       [&openSlots](QObject* receiver, std::function<void()> work) {
         openSlots.push_back(std::make_unique<RequestSlot>(receiver));
         openSlots.back()->run(work, [] {});
       }},
  };
  for (const auto& [kind, start] : starts) {
    SCOPED_TRACE(kind);
    QObject receiver;
    QSemaphore gate;
    std::atomic<int> started = 0;
    std::atomic<int> ended = 0;
    const int workers = pellworth::backgroundPool().maxThreadCount();
    for (int i = 0; i < workers; ++i) {
      start(&receiver, [&] {
        ++started;
        gate.tryAcquire(1, pellworth::test::timeBound(5000));
        ++ended;
      });
    }
    const QDeadlineTimer deadline(pellworth::test::timeBound(5000));
    while (started < workers && !deadline.hasExpired()) QThread::msleep(1);
    ASSERT_EQ(started, workers);

    QImage picture(1024, 1024, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QImage converted = picture.convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(ended, 0) << "the conversion waited for the background work";
    EXPECT_EQ(converted.pixelColor(1000, 1000), QColor(Qt::red));

    gate.release(workers);
    ASSERT_TRUE(pellworth::waitForPool(pellworth::backgroundPool(), pellworth::test::timeBound(10000)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    openSlots.clear();
  }
}

TEST(RequestSlot, ASlowOlderResultNeverReplacesANewerOne) {
  QObject receiver;
  RequestSlot slot(&receiver);
  QSemaphore releaseOld;
  QString shown;
  std::atomic<bool> oldFinished = false;

  slot.run(
      [&] {
        releaseOld.acquire();
        oldFinished = true;
        return QStringLiteral("old selection");
      },
      [&](QString rows) { shown = rows; });
  slot.run([] { return QStringLiteral("new selection"); }, [&](QString rows) { shown = rows; });

  ASSERT_TRUE(waitFor([&] { return shown == QLatin1String("new selection"); }));
  EXPECT_FALSE(slot.isPending());
  releaseOld.release();
  ASSERT_TRUE(waitFor([&] { return oldFinished.load(); }));
  QTest::qWait(50);
  EXPECT_EQ(shown, QStringLiteral("new selection"));
}

TEST(RequestSlot, SupersedingCancelsTheOlderTokenAndDropsItsResult) {
  QObject receiver;
  RequestSlot slot(&receiver);
  QSemaphore started;
  std::atomic<bool> sawCancel = false;
  bool applied = false;
  slot.run(
      [&](const CancellationToken& token) {
        started.release();
        while (!token.isCancelled()) QThread::msleep(1);
        sawCancel = true;
      },
      [&] { applied = true; });
  started.acquire();
  EXPECT_TRUE(slot.isPending());
  slot.supersede();
  EXPECT_FALSE(slot.isPending());
  ASSERT_TRUE(waitFor([&] { return sawCancel.load(); }));
  QTest::qWait(50);
  EXPECT_FALSE(applied);
}

TEST(RequestSlot, ASlotDestroyedWithItsReceiverDropsTheResult) {
  auto receiver = std::make_unique<QObject>();
  auto slot = std::make_unique<RequestSlot>(receiver.get());
  QSemaphore release;
  std::atomic<bool> finished = false;
  bool applied = false;
  slot->run(
      [&] {
        release.acquire();
        finished = true;
        return 1;
      },
      [&](int) { applied = true; });
  slot.reset();
  receiver.reset();
  release.release();
  ASSERT_TRUE(waitFor([&] { return finished.load(); }));
  QTest::qWait(50);
  EXPECT_FALSE(applied);
}

// The future finishes on the main thread, never on the worker, with the step's result or the
// failure of either side; a context destroyed first means the step does not run.
TEST(RunForMainThread, TheFutureEndsOnTheMainThreadWithTheStepsResultOrTheFailure) {
  const struct {
    const char* name;
    bool workThrows;
    bool stepThrows;
    bool contextGone;
    bool stepRuns;
    std::optional<int> result;
    const char* failure;
  } cases[] = {
      {"both succeed", false, false, false, true, 14, nullptr},
      {"the work fails", true, false, false, false, std::nullopt, "work failed"},
      {"the step fails", false, true, false, true, std::nullopt, "step failed"},
      {"the context is gone", false, false, true, false, std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto context = std::make_unique<QObject>();
    QSemaphore release;
    QThread* stepThread = nullptr;
    QFuture<int> future = runForMainThread(
        pellworth::backgroundPool(), context.get(),
        [&] {
          release.acquire();
          if (c.workThrows) throw std::runtime_error("work failed");
          return 7;
        },
        [&](int value) {
          stepThread = QThread::currentThread();
          if (c.stepThrows) throw std::runtime_error("step failed");
          return value * 2;
        });
    if (c.contextGone) context.reset();
    release.release();
    ASSERT_TRUE(pellworth::waitForPool(pellworth::backgroundPool(), pellworth::test::timeBound(5000)));
    EXPECT_FALSE(future.isFinished()) << "finished on the worker";
    ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));

    EXPECT_EQ(stepThread != nullptr, c.stepRuns);
    if (stepThread) {
      EXPECT_EQ(stepThread, QCoreApplication::instance()->thread());
    }
    // Qt marks a failed future cancelled as well; only a gone context cancels without a failure.
    EXPECT_EQ(future.isCanceled(), c.contextGone || c.failure);
    if (c.result) {
      EXPECT_EQ(future.result(), *c.result);
    }
    if (c.failure) {
      try {
        future.waitForFinished();
        ADD_FAILURE() << "no failure";
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), c.failure);
      }
    } else {
      EXPECT_NO_THROW(future.waitForFinished());
    }
  }
}

// What the main thread attaches to the future runs there, after what the work wrote: a build with
// ThreadSanitizer reports a race on the plain vector here unless the result's hop is one it sees
// (Qt's own hop of QFuture::then(context, ...) from a worker is not).
TEST(RunForMainThread, WhatTheMainThreadAttachesRunsThereAfterTheWork) {
  QObject context;
  std::vector<int> written;
  QThread* continuationThread = nullptr;
  std::vector<int> seen;
  runForMainThread(pellworth::backgroundPool(), &context, [&] {
    written = {1, 2, 3};
    return std::vector<int>{4, 5};
  }).then([&](const std::vector<int>& result) {
    continuationThread = QThread::currentThread();
    seen = written;
    seen.insert(seen.end(), result.begin(), result.end());
  });
  ASSERT_TRUE(waitFor([&] { return continuationThread != nullptr; }));
  EXPECT_EQ(continuationThread, QCoreApplication::instance()->thread());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace

namespace {

// How a future a main-thread owner continues ends: the owner hears of it only while it lives, on
// the main thread, and not at all when the future is cancelled (its context gone, as at quit).
TEST(ContinueWhileAlive, RunsOnTheMainThreadOnlyWhileTheOwnerLivesAndNeverOnACancelledFuture) {
  enum class Heard { result, failure, nothing };
  struct Case {
    const char* name;
    bool workThrows;
    bool nextThrows;
    bool ownerGone;
    bool futureCancelled;
    Heard heard;
    const char* failure;
  };
  const Case cases[] = {
      {"a result", false, false, false, false, Heard::result, nullptr},
      {"the work fails", true, false, false, false, Heard::failure, "work failed"},
      {"the continuation fails", false, true, false, false, Heard::failure, "next failed"},
      {"a result after the owner went", false, false, true, false, Heard::nothing, nullptr},
      {"a failure after the owner went", true, false, true, false, Heard::nothing, nullptr},
      {"a cancelled future", false, false, false, true, Heard::nothing, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto futureContext = std::make_unique<QObject>();
    auto owner = std::make_unique<QObject>();
    QSemaphore release;
    std::optional<int> result;
    std::optional<std::string> failure;
    QThread* heardOn = nullptr;
    const QFuture<void> continued = pellworth::continueWhileAlive(
        runForMainThread(pellworth::backgroundPool(), futureContext.get(),
                         [&] {
                           release.acquire();
                           if (c.workThrows) throw std::runtime_error("work failed");
                           return 7;
                         }),
        owner.get(),
        [&](int value) {
          heardOn = QThread::currentThread();
          if (c.nextThrows) throw std::runtime_error("next failed");
          result = value;
        },
        [&](const std::exception& error) {
          heardOn = QThread::currentThread();
          failure = error.what();
        });
    if (c.ownerGone) owner.reset();
    if (c.futureCancelled) futureContext.reset();
    release.release();
    ASSERT_TRUE(waitFor([&] { return continued.isFinished(); }));

    EXPECT_EQ(result.has_value(), c.heard == Heard::result);
    if (result) {
      EXPECT_EQ(*result, 7);
    }
    EXPECT_EQ(failure.has_value(), c.heard == Heard::failure);
    if (failure) {
      EXPECT_EQ(*failure, c.failure);
    }
    if (c.heard != Heard::nothing) {
      EXPECT_EQ(heardOn, QCoreApplication::instance()->thread());
    }
  }
}

// A future whose promise is dropped unfinished (a picture still loading when its service goes at
// quit) is cancelled: neither the result nor the failure is heard.
TEST(ContinueWhileAlive, AFutureDroppedUnfinishedIsHeardOfByNobody) {
  QObject owner;
  bool heard = false;
  auto promise = std::make_unique<QPromise<int>>();
  promise->start();
  const QFuture<void> continued = pellworth::continueWhileAlive(
      promise->future(), &owner, [&](int) { heard = true; }, [&] { heard = true; });
  promise.reset();
  ASSERT_TRUE(waitFor([&] { return continued.isFinished(); }));
  EXPECT_FALSE(heard);
}

}  // namespace
