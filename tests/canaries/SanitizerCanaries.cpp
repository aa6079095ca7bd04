// Deliberate faults, one per test, that scripts/sanitize.sh runs each in a process of its own
// before the test suite and expects its sanitizer to report. A suppression rule or a hand-off mark
// that hid one of them would hide the same fault in our own code, so the run fails then. The
// program is never part of the test suite: ctest does not know it, and every test "passes" as far
// as GoogleTest can tell.

#include "Concurrency/ServiceThreads.h"
#include "HttpTransport.h"
#include "LoopbackServer.h"
#include "PoolFutures.h"
#include "ServiceTestSupport.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPromise>
#include <QResizeEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pellworth {
namespace {

// Runs `write` on the service pool and on this thread at once, with nothing ordering the two; the
// wait at the end orders only what follows it.
template <typename Write>
void writeOnBothSides(Write write) {
  QFuture<void> worker = test::runOnPool(servicePool(), write);
  write();
  test::await(worker);
}

TEST(ThreadSanitizerCanary, IntWrittenByThePoolAndTheMainThread) {
  int count = 0;
  writeOnBothSides([&count] { ++count; });
}

// Qt's inline move assignment is compiled into our code: a rule that names it hides this race.
TEST(ThreadSanitizerCanary, QStringAssignedByThePoolAndTheMainThread) {
  QString text;
  writeOnBothSides([&text] { text = QString::number(1); });
}

// An icon engine of ours, which Qt Gui calls from QIcon::pixmap: a rule that names Qt Gui hides
// every race in code that Qt Gui calls (engines, delegates, accessibility).
class CountingIconEngine final : public QIconEngine {
 public:
  explicit CountingIconEngine(int& paints) : paints_(paints) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    ++paints_;
    painter->fillRect(rect, Qt::black);
  }
  QIconEngine* clone() const override { return new CountingIconEngine(paints_); }

 private:
  int& paints_;
};

TEST(ThreadSanitizerCanary, RaceInCodeThatQtGuiCalls) {
  int paints = 0;
  const QIcon icon(new CountingIconEngine(paints));
  QFuture<void> worker = test::runOnPool(servicePool(), [&paints] { ++paints; });
  EXPECT_FALSE(icon.pixmap(QSize(16, 16)).isNull());
  test::await(worker);
}

// A widget of ours, whose resize event Qt Widgets delivers (QWidget::event): a rule that names Qt
// Widgets hides every race in code that Qt Widgets calls (event handlers, views, delegates).
class ResizeCountingWidget final : public QWidget {
 public:
  explicit ResizeCountingWidget(int& resizes) : resizes_(resizes) {}

 protected:
  void resizeEvent(QResizeEvent*) override { ++resizes_; }

 private:
  int& resizes_;
};

TEST(ThreadSanitizerCanary, RaceInCodeThatQtWidgetsCalls) {
  int resizes = 0;
  ResizeCountingWidget widget(resizes);
  QFuture<void> worker = test::runOnPool(servicePool(), [&resizes] { ++resizes; });
  QResizeEvent resize(QSize(20, 20), QSize(10, 10));
  QCoreApplication::sendEvent(&widget, &resize);
  test::await(worker);
}

// A timer's call, which Qt's event loop makes through GLib's dispatcher: a rule that names GLib
// hides every race in code that the main thread's event loop runs.
TEST(ThreadSanitizerCanary, RaceInCodeTheEventLoopCalls) {
  // Apart: the sanitizer keeps the last few accesses of each eight bytes, and the wait's many reads
  // of `called` would push the worker's write of `calls` out.
  struct {
    alignas(64) int calls = 0;
    alignas(64) bool called = false;
  } shared;
  QTimer::singleShot(0, [&shared] {
    ++shared.calls;
    shared.called = true;
  });
  QFuture<void> worker = test::runOnPool(servicePool(), [&shared] { ++shared.calls; });
  EXPECT_TRUE(QTest::qWaitFor([&shared] { return shared.called; }, 5000));
  test::await(worker);
}

// An exception of ours freed by its last exception_ptr: its destructor runs below libstdc++'s
// exception_ptr::_M_release, so a rule naming that frame hides every race in what our exception
// types' destructors do and destroy.
TEST(ThreadSanitizerCanary, RaceInAnExceptionsDestructor) {
  struct Failure : std::exception {
    explicit Failure(int& destroyed) : destroyed(&destroyed) {}
    Failure(const Failure&) = default;
    ~Failure() override { ++*destroyed; }
    int* destroyed;
  };
  int destroyed = 0;
  std::exception_ptr error = std::make_exception_ptr(Failure(destroyed));
  QFuture<void> worker = test::runOnPool(servicePool(), [&destroyed] { ++destroyed; });
  error = nullptr;
  test::await(worker);
}

// A worker reads an exception object that the main thread's last exception_ptr to it then frees
// (libstdc++ frees it), with nothing ordering the two: a use after free.
TEST(ThreadSanitizerCanary, AWorkerReadsAnExceptionThatTheLastExceptionPtrThenFrees) {
  struct Failure : std::exception {
    int code = 7;
  };
  std::exception_ptr error = std::make_exception_ptr(Failure());
  const Failure* failure = nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const Failure& caught) {
    failure = &caught;
  }
  std::atomic<bool> read{false};
  volatile int seen = 0;
  std::thread worker([failure, &read, &seen] {
    seen = failure->code;
    read.store(true, std::memory_order_relaxed);
  });
  // Relaxed: nothing the sanitizer sees orders the worker's read before the free.
  while (!read.load(std::memory_order_relaxed)) std::this_thread::yield();
  error = nullptr;
  worker.join();
}

// A callback of ours that GLib calls itself (an idle source's), with GLib's frame below it: a rule
// that names GLib hides every race in such code. No code of ours hands GLib a callback today.
TEST(ThreadSanitizerCanary, RaceInACallbackGLibCalls) {
  struct Shared {
    alignas(64) int calls = 0;
    alignas(64) bool called = false;
  } shared;
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* callbackShared = static_cast<Shared*>(data);
        ++callbackShared->calls;
        callbackShared->called = true;
        return G_SOURCE_REMOVE;
      },
      &shared);
  QFuture<void> worker = test::runOnPool(servicePool(), [&shared] { ++shared.calls; });
  EXPECT_TRUE(QTest::qWaitFor([&shared] { return shared.called; }, 5000));
  test::await(worker);
}

// A D-Bus marshalling operator of ours, which Qt D-Bus calls (QDBusMetaType::marshall): a rule that
// names Qt D-Bus hides every race in such code.
struct CountedOnTheBus {
  int* marshalled = nullptr;
};

QDBusArgument& operator<<(QDBusArgument& argument, const CountedOnTheBus& value) {
  ++*value.marshalled;
  argument.beginStructure();
  argument << 0;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, CountedOnTheBus&) { return argument; }

}  // namespace
}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::CountedOnTheBus)

namespace pellworth {
namespace {

TEST(ThreadSanitizerCanary, RaceInCodeThatQtDBusCalls) {
  int marshalled = 0;
  qDBusRegisterMetaType<CountedOnTheBus>();
  const CountedOnTheBus value{&marshalled};
  QFuture<void> worker = test::runOnPool(servicePool(), [&marshalled] { ++marshalled; });
  QDBusArgument argument;  // a message of its own, never sent: no bus needed
  EXPECT_TRUE(QDBusMetaType::marshall(argument, QMetaType::fromType<CountedOnTheBus>(), &value));
  test::await(worker);
}

// Our bytes, appended to a D-Bus message on a worker (libdbus copies them in) while this thread
// writes them in place: a rule that leaves out or names libdbus hides every race on what our code
// sends over the bus, as `called_from_lib:libdbus-1.so` did.
TEST(ThreadSanitizerCanary, OurBytesWrittenWhileLibdbusCopiesThem) {
  QByteArray bytes(64, 'a');
  char* const inPlace = bytes.data();
  QFuture<void> worker = test::runOnPool(servicePool(), [&bytes] {
    QDBusArgument message;
    message << bytes;
  });
  inPlace[0] = 'b';
  test::await(worker);
}

// The tests' await orders the test after the work it awaited, not after other work that happened
// to finish before: here a write on another pool's thread that nothing waited for.
TEST(ThreadSanitizerCanary, AwaitOrdersOnlyTheAwaitedWork) {
  int written = 0;
  const QFuture<void> unawaited = test::runOnPool(networkLane(NetworkLane::updates), [&written] { written = 1; });
  while (!unawaited.isFinished()) QThread::yieldCurrentThread();  // seen inside Qt, out of sight
  test::await(test::runOnPool(backgroundPool(), [] {}));
  written = 2;
}

// A loopback server's handler, which cpp-httplib calls on a thread of its own, and a thread of the
// test write the same `int`: a rule that names the library hides every race in the tests' handlers.
TEST(ThreadSanitizerCanary, RaceInALoopbackServersHandler) {
  int count = 0;
  test::LoopbackServer server;
  server.server().Get("/", [&count](const httplib::Request&, httplib::Response& response) {
    ++count;
    response.set_content("x", "text/plain");
  });
  std::thread writer([&count] { ++count; });
  HttpRequest request;
  request.url = server.url(QStringLiteral("/"));
  EXPECT_TRUE(CurlHttpTransport().send(request).ok());
  writer.join();
}

// Adds one to `count` when the last copy goes: a stand-in for what a functor of ours captures.
std::shared_ptr<int> writesWhenDropped(int& count) {
  return std::shared_ptr<int>(&count, [](int* dropped) { ++*dropped; });
}

// Qt destroys a queued functor, and what it captured, inside its event's destructor: a rule that
// names the destructor (or the slot object's release) hides every race in our captures' destructors.
TEST(ThreadSanitizerCanary, WhatAQueuedFunctorCapturedIsDestroyedAfterTheCall) {
  int count = 0;
  QObject receiver;
  QMetaObject::invokeMethod(
      &receiver, [dropped = writesWhenDropped(count)] {}, Qt::QueuedConnection);
  QFuture<void> worker = test::runOnPool(servicePool(), [&count] { ++count; });
  QCoreApplication::processEvents();
  test::await(worker);
}

// An event of ours that its receiver's end drops unrun, inside QCoreApplication::removePostedEvents.
class WritesWhenDestroyedEvent final : public QEvent {
 public:
  explicit WritesWhenDestroyedEvent(int& count) : QEvent(QEvent::User), count_(count) {}
  ~WritesWhenDestroyedEvent() override { ++count_; }

 private:
  int& count_;
};

TEST(ThreadSanitizerCanary, AnEventDroppedWithItsReceiver) {
  int count = 0;
  auto* receiver = new QObject;
  QCoreApplication::postEvent(receiver, new WritesWhenDestroyedEvent(count));
  QFuture<void> worker = test::runOnPool(servicePool(), [&count] { ++count; });
  delete receiver;
  test::await(worker);
}

// invokeMethod on the receiver's own thread, without Qt::QueuedConnection, calls the functor at once
// inside QMetaObject::invokeMethodImpl.
TEST(ThreadSanitizerCanary, AFunctorThatInvokeMethodCallsAtOnce) {
  int count = 0;
  QObject receiver;
  QFuture<void> worker = test::runOnPool(servicePool(), [&count] { ++count; });
  QMetaObject::invokeMethod(&receiver, [&count] { ++count; });
  test::await(worker);
}

// Qt runs a future's continuation inside QFutureInterfaceBase::runContinuation: a rule that names it
// hides every race in our continuations.
TEST(ThreadSanitizerCanary, RaceInAFuturesContinuation) {
  int count = 0;
  QPromise<void> promise;
  promise.start();
  promise.future().then([&count] { ++count; });
  QFuture<void> worker = test::runOnPool(servicePool(), [&count] { ++count; });
  promise.finish();  // runs the continuation here
  test::await(worker);
}

// Adds one to `count` when destroyed, unless it was moved from.
class WritesWhenDestroyed {
 public:
  explicit WritesWhenDestroyed(int& count) : count_(&count) {}
  WritesWhenDestroyed(WritesWhenDestroyed&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
  WritesWhenDestroyed(const WritesWhenDestroyed&) = delete;
  WritesWhenDestroyed& operator=(const WritesWhenDestroyed&) = delete;
  WritesWhenDestroyed& operator=(WritesWhenDestroyed&&) = delete;
  ~WritesWhenDestroyed() {
    if (count_) ++*count_;
  }

 private:
  int* count_;
};

// A future's results (of types of ours) are destroyed with its last reference, inside
// ~QFutureInterface and QtPrivate::ResultStoreBase::clear: a rule that names either hides every race
// in our result types' destructors.
TEST(ThreadSanitizerCanary, AResultDestroyedWithItsFuture) {
  int count = 0;
  QFuture<void> worker;
  {
    QPromise<WritesWhenDestroyed> promise;
    promise.start();
    promise.addResult(WritesWhenDestroyed(count));
    promise.finish();
    worker = test::runOnPool(servicePool(), [&count] { ++count; });
  }  // the last reference: the result is destroyed here
  test::await(worker);
}

TEST(AddressSanitizerCanary, UseAfterFree) {
  std::vector<int> values{1, 2, 3};
  // Kept in a volatile so the optimiser does not warn of the use after free this canary plants.
  const int* volatile first = values.data();
  values.assign(1000, 0);  // a larger buffer; the first one is freed
  EXPECT_EQ(*first, 1);
}

TEST(AddressSanitizerCanary, NullPassedToMemcmp) {
  // The same call as the one Qt's list comparison makes, here in our own file: the rule for Qt's
  // header must not hide it.
  const char bytes[] = "x";
  const char* volatile none = nullptr;
  volatile std::size_t length = 0;
  EXPECT_EQ(std::memcmp(bytes, none, length), 0);
}

TEST(AddressSanitizerCanary, Leak) {
  // Made and dropped on a thread that ends, so no stack of a live thread keeps its address.
  std::thread([] { new std::string(100, 'x'); }).join();
}

}  // namespace
}  // namespace pellworth
