/*
 * Runs a NetworkMonitor on a fake path source and checks the values it holds, signals and
 * publishes. The monitor starts the source when it is built, and the fake keeps the callback it is
 * given in a record the fixture shares. The tests then call that callback from a second thread and
 * run the event loop, because a report takes effect only once the queued update is processed. The
 * last tests cover a source that cannot start and the real one of the system.
 */
#include "NetworkReachability.h"
#include "Services/NetworkMonitor.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>

#include <thread>

using namespace pellworth;

namespace {

// Reports from a thread of its own, as a platform monitor does.
class FakePathSource : public NetworkPathSource {
 public:
  // Held jointly by the test and the source, because the monitor owns the source: the test can
  // still read the cancelled flag after the monitor has destroyed it.
  struct Shared {
    Report report;
    bool cancelled = false;
  };
  explicit FakePathSource(std::shared_ptr<Shared> shared, bool hasBackend = true)
      : shared_(std::move(shared)), hasBackend_(hasBackend) {}
  bool start(Report report) override {
    // The callback is not kept in this case, so a test without a backend has nothing to deliver
    // through.
    if (!hasBackend_) return false;
    shared_->report = std::move(report);
    return true;
  }
  void cancel() override { shared_->cancelled = true; }

 private:
  std::shared_ptr<Shared> shared_;
  bool hasBackend_;
};

class NetworkMonitorTest : public testing::Test {
 protected:
  std::shared_ptr<FakePathSource::Shared> source_ = std::make_shared<FakePathSource::Shared>();
  // Must stay below source_, which its initializer passes on; members are initialized in the order
  // they are declared.
  std::unique_ptr<NetworkMonitor> monitor_ =
      std::make_unique<NetworkMonitor>(std::make_unique<FakePathSource>(source_));

  void deliver(NetworkPath path) {
    // Joining first means the report has been made before the events are processed, and that path
    // outlives the thread that refers to it.
    std::thread([&] { source_->report(path); }).join();
    QCoreApplication::processEvents();
  }
};

using Type = NetworkInterfaceType;

TEST_F(NetworkMonitorTest, StartsAssumingAConnectionOfUnknownKind) {
  EXPECT_TRUE(monitor_->isConnected());
  EXPECT_EQ(monitor_->connectionType(), std::nullopt);
  EXPECT_FALSE(monitor_->isReachabilityKnown());
  EXPECT_TRUE(monitor_->hasBackend());
}

TEST_F(NetworkMonitorTest, AppliesEachReportOnTheMainThread) {
  const struct {
    NetworkPath path;
    bool connected;
    std::optional<Type> type;
  } cases[] = {
      {{false, {Type::wifi}}, false, Type::wifi},                              // unusable path keeps its kind
      {{true, {Type::wiredEthernet, Type::wifi}}, true, Type::wiredEthernet},  // the first interface counts
      {{true, {Type::wifi, Type::wiredEthernet}}, true, Type::wifi},
      {{true, {}}, true, std::nullopt},
  };
  // All cases share one monitor, so each report also has to replace what the one before it left,
  // such as wifi giving way to wiredEthernet.
  for (const auto& c : cases) {
    deliver(c.path);
    EXPECT_EQ(monitor_->isConnected(), c.connected);
    EXPECT_EQ(monitor_->connectionType(), c.type);
    EXPECT_TRUE(monitor_->isReachabilityKnown());
  }
}

TEST_F(NetworkMonitorTest, NotifiesOnlyTheValuesThatChanged) {
  // Brings the monitor from the unknown kind to wifi before the spies exist, so that this first
  // change is not counted.
  deliver({true, {Type::wifi}});
  QSignalSpy connected(monitor_.get(), &NetworkMonitor::isConnectedChanged);
  QSignalSpy kind(monitor_.get(), &NetworkMonitor::connectionTypeChanged);

  deliver({true, {Type::wifi}});
  EXPECT_EQ(connected.count(), 0);
  EXPECT_EQ(kind.count(), 0);

  deliver({true, {Type::cellular}});
  EXPECT_EQ(connected.count(), 0);
  EXPECT_EQ(kind.count(), 1);

  deliver({false, {Type::cellular}});
  EXPECT_EQ(connected.count(), 1);
  // The spies keep adding up: this 1 is still the change from wifi to cellular.
  EXPECT_EQ(kind.count(), 1);
}

TEST_F(NetworkMonitorTest, AReportArrivingAfterTheMonitorIsGoneChangesNothing) {
  auto report = source_->report;
  // No events are processed between the report and the reset, so the update is still pending when
  // the monitor goes.
  std::thread([&] { report({false, {}}); }).join();
  monitor_.reset();
  EXPECT_TRUE(source_->cancelled);
  QCoreApplication::processEvents();  // the queued update finds no monitor
}

// Picture downloads on worker threads learn from the published state that the network is gone.
TEST_F(NetworkMonitorTest, APublishingMonitorTellsEveryThreadWhetherTheMachineIsOffline) {
  // The offline state is shared by the whole process and would otherwise reach later tests, even
  // when this one fails.
  const auto reset = qScopeGuard([] { NetworkReachability::setKnownOffline(false); });
  NetworkMonitor::publishReachability(*monitor_);
  EXPECT_FALSE(NetworkReachability::isKnownOffline()) << "a connection is assumed until a report";
  deliver({false, {}});
  EXPECT_TRUE(NetworkReachability::isKnownOffline());
  deliver({true, {Type::wifi}});
  EXPECT_FALSE(NetworkReachability::isKnownOffline());
}

TEST(NetworkMonitorWithoutBackend, StaysUnknownAndAssumesAConnection) {
  auto shared = std::make_shared<FakePathSource::Shared>();
  NetworkMonitor monitor(std::make_unique<FakePathSource>(shared, false));
  QCoreApplication::processEvents();
  EXPECT_FALSE(monitor.hasBackend());
  EXPECT_FALSE(monitor.isReachabilityKnown());
  EXPECT_TRUE(monitor.isConnected());
  EXPECT_EQ(monitor.connectionType(), std::nullopt);
}

// Whatever this machine offers, the system source must either report honestly or say it has
// no backend, and never claim to know reachability without one.
TEST(NetworkMonitorSystemSource, IsConsistentWithWhatLoaded) {
  NetworkMonitor monitor(makeSystemNetworkPathSource());
  QCoreApplication::processEvents();
  // What loads depends on the machine, so only the case without a backend has fixed values to
  // check.
  if (!monitor.hasBackend()) {
    EXPECT_FALSE(monitor.isReachabilityKnown());
    EXPECT_TRUE(monitor.isConnected());
  }
}

}  // namespace
