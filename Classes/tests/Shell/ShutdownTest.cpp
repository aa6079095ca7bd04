/*
 * Checks that quitting ends the work on the background pools before the services that work uses
 * are destroyed. Each test builds an application over the shell fixture, starts work, waits until
 * it is under way and then quits, with a releaseServices callback that notes that the release took
 * place. The first test calls shutDown() directly and takes a snapshot at the release; the second
 * goes through the quit command and the event loop. Scope guards put the static quitting and
 * transport state back, because other tests in the same process share it.
 */
#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "EventuallyAssertions.h"
#include "HttpTransport.h"
#include "Images/ImageCacheService.h"
#include "LoopbackServer.h"
#include "Model/PersistenceController.h"
#include "PoolFutures.h"
#include "Services/CatalogSyncService.h"
#include "Services/KeychainService.h"
#include "Services/ServiceTestSupport.h"
#include "SilentServer.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/MainWindow.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace pellworth;

namespace {

// Holds workers until it opens.
class Gate {
 public:
  void open() {
    {
      // Changing the flag under the mutex keeps a waiter from testing it and then missing the
      // notification. The gate never closes again, so a wait() that comes after open() returns at
      // once.
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // The predicate sends a thread that woke without a notification back to sleep.
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Quitting while a catalog query, a picture download and a booklet lookup from servers that never
// answer and a set sync are under way: the query and the sync go on only once the window has
// closed, so they run while the application quits. Every one of them ends before the services they use are released;
// released first, the store would be written after its destruction.
TEST(Shutdown, QuittingWithWorkInFlightReleasesTheServicesOnlyOnceThePoolsAreIdle) {
  // Declared before everything else so that it runs last, when the application and the services
  // are gone, also if an ASSERT leaves the test early.
  const auto resume = qScopeGuard([] {
    KeychainService::setQuitting(false);
    HttpTransport::resumeAll();
  });
  test::ShellFixture shell;

  std::atomic<bool> requested{false};
  std::atomic<bool> serverReleased{false};
  test::LoopbackServer server;
  server.server().Get("/hang.png", [&](const httplib::Request&, httplib::Response& response) {
    requested = true;
    // Holds the answer back for up to 30000 ms, looking at the flag every 20 ms so that the
    // handler ends soon after the test lets go of it.
    for (int waited = 0; !serverReleased && waited < 30000; waited += 20)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    response.status = 404;
  });
  // Declared after the server, so the flag is set while the server still exists and a handler in
  // its loop can leave before the teardown.
  const auto releaseServer = qScopeGuard([&] { serverReleased = true; });
  test::SilentServer silent;

  auto persistence = std::make_unique<PersistenceController>(shell.folder.filePath(QStringLiteral("Pellworth.sqlite")));
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = shell.folder.path();
  configuration.transport = std::make_shared<CurlHttpTransport>();
  auto images = std::make_unique<ImageCacheService>(configuration);
  Gate gate;
  auto sync = std::make_unique<CatalogSyncService>(
      *persistence, CatalogSyncService::Dependencies{[&] { return shell.openCatalog; }, {}, {}});

  // What was true at the moment of the release. Reading the flags after shutDown() would not do:
  // work that ended just too late would look finished by then.
  struct AtRelease {
    bool ran = false;
    bool poolsIdle = false;
    bool queryDone = false;
    bool imageDone = false;
    bool syncDone = false;
    bool lookupDone = false;
  } atRelease;
  std::atomic<bool> queryDone{false};
  std::atomic<bool> lookupStarted{false};
  std::atomic<bool> lookupDone{false};
  QFuture<QImage> image;
  QFuture<ObjectID> synced;

  TolvanMacApp::Services services = shell.services();
  // Dereferences images, so the pools can be asked for only until releaseServices has reset it.
  services.workerPools = [&] { return sharedPools() << images->pools(); };
  services.releaseServices = [&] {
    // The pools are collected and counted before the resets, since images->pools() needs a living
    // service.
    const QList<QThreadPool*> pools = sharedPools() << images->pools();
    atRelease = {
        true,
        std::all_of(pools.begin(), pools.end(), [](QThreadPool* pool) { return pool->activeThreadCount() == 0; }),
        queryDone,
        image.isFinished(),
        synced.isFinished(),
        lookupDone};
    // The sync service was built over *persistence, so it goes first and the store goes last.
    sync.reset();
    images.reset();
    persistence.reset();
  };
  TolvanMacApp app(services);
  app.start();
  MainWindow* window = app.frontmostMainWindow();
  ASSERT_NE(window, nullptr);
  // The query and the sync wait at the gate, so neither can finish before the quit has destroyed
  // the window. The gate is declared before the application and outlives this connection.
  QObject::connect(window, &QObject::destroyed, [&gate] { gate.open(); });

  bool applied = false;
  RequestSlot query(window);
  // The slot belongs to the window, which is already gone when the gate lets the query run, so the
  // second callable must not be called and applied stays false.
  query.run(
      [&gate, &queryDone, catalog = shell.openCatalog] {
        gate.wait();
        const auto rows = catalog->searchSets(QStringLiteral("police"), 10);
        queryDone = true;
        return rows.size();
      },
      [&applied](qsizetype) { applied = true; });
  image = images->runAsync(
      [&images, &server] { return images->image(server.url(QStringLiteral("/hang.png")).toString()); });
  synced = test::runOnPool(servicePool(), [&gate, &sync] {
    gate.wait();
    return sync->syncSet(QStringLiteral("6000-1"));
  });
  runInBackground(
      networkLane(NetworkLane::instructions), window,
      [&silent, &lookupStarted, &lookupDone] {
        HttpRequest request;
        request.url = QUrl(silent.baseUrl());
        lookupStarted = true;
        // Nothing answers this request; lookupDone, set on the next line, shows that send() came
        // back all the same.
        CurlHttpTransport().send(request);
        lookupDone = true;
      },
      [] {});
  // Without this wait the quit could come before the network work began, and the test would pass
  // without having cancelled a thing.
  ASSERT_EVENTUALLY(requested.load() && lookupStarted.load());

  QElapsedTimer clock;
  clock.start();
  app.shutDown();
  EXPECT_LT(clock.elapsed(), TolvanMacApp::kShutdownDrainMs) << "the hanging download was cancelled, not outwaited";

  ASSERT_TRUE(atRelease.ran) << "the services were released";
  EXPECT_TRUE(atRelease.poolsIdle);
  EXPECT_TRUE(atRelease.queryDone);
  EXPECT_TRUE(atRelease.imageDone);
  EXPECT_TRUE(atRelease.syncDone);
  EXPECT_TRUE(atRelease.lookupDone);
  EXPECT_TRUE(image.result().isNull());
  EXPECT_FALSE(synced.result().isNull()) << "the sync wrote the store before it closed";
  EXPECT_FALSE(applied) << "a closed window takes no result";
  EXPECT_EQ(app.mainWindows().size(), 0);
}

// Ctrl+Q while a worker waits for a keyring that never answers: the wait ends with the keyring's
// error and the services are released, instead of the exit waiting out the keyring.
TEST(Shutdown, QuittingWhileTheKeyringHangsEndsItsWaits) {
  const auto restore = qScopeGuard([] {
    KeychainService::setQuitting(false);
    HttpTransport::resumeAll();
  });
  test::ShellFixture shell;
  QObject neverStarted;
  // The starter only gives the job a new parent and never starts it, so the job cannot finish. The
  // parent's list of children then tells when load() has handed a job over.
  KeychainService keychain(
      QStringLiteral("app.tolvan.Pellworth.tests.hanging"),
      [&neverStarted](QKeychain::Job* job) { job->setParent(&neverStarted); }, 600'000);
  bool released = false;
  TolvanMacApp::Services services = shell.services();
  services.workerPools = [] { return sharedPools(); };
  services.releaseServices = [&released] { released = true; };
  TolvanMacApp app(services);
  app.start();
  QFuture<std::optional<QString>> secret =
      test::runOnPool(servicePool(), [&keychain] { return keychain.load(QStringLiteral("pricing.x.y.api_key")); });
  ASSERT_EVENTUALLY(!neverStarted.children().isEmpty());

  // Posted, so that it triggers inside exec(): a quit asked for before the event loop runs would
  // have no loop to end.
  postToMainThread(app.commands()->quit, [quit = app.commands()->quit] { quit->trigger(); });
  QTimer stuck;
  stuck.setSingleShot(true);
  // A quit that hangs ends the loop after 5000 ms with code 99, which fails the check for 0
  // instead of blocking the whole run.
  QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  stuck.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  // A Quit event left in the queue would end the next event loop of this process as soon as it
  // started.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
  app.shutDown();

  EXPECT_TRUE(released) << "the exit waited for the keyring";
  ASSERT_TRUE(secret.isFinished());
  EXPECT_THROW(test::takeFinished(secret), KeychainService::KeychainError);
}

}  // namespace
