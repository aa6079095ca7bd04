/*
 * Turns the platform's reachability notices into main-thread state with change signals. The source
 * reads QNetworkInformation, builds a NetworkPath and passes it to the callback given to start();
 * the monitor's callback posts it to the main thread, where apply() compares it with the stored
 * values and emits for those that differ. The shared monitor also mirrors its connection state
 * into NetworkReachability.
 */
#include "Services/NetworkMonitor.h"

#include "AppLogger.h"
#include "Concurrency/ServiceThreads.h"
#include "NetworkReachability.h"

#include <QNetworkInformation>
#include <QPointer>

namespace pellworth {

namespace {

// An unknown medium gives no value rather than `other`, so the path's interface list stays empty
// and the monitor reports no connection type.
std::optional<NetworkInterfaceType> interfaceType(QNetworkInformation::TransportMedium medium) {
  switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet: return NetworkInterfaceType::wiredEthernet;
    case QNetworkInformation::TransportMedium::WiFi: return NetworkInterfaceType::wifi;
    case QNetworkInformation::TransportMedium::Cellular: return NetworkInterfaceType::cellular;
    case QNetworkInformation::TransportMedium::Bluetooth: return NetworkInterfaceType::other;
    case QNetworkInformation::TransportMedium::Unknown: break;
  }
  return std::nullopt;
}

class SystemNetworkPathSource : public NetworkPathSource {
 public:
  ~SystemNetworkPathSource() override { cancel(); }

  bool start(Report report) override {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return false;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return false;
    report_ = std::move(report);
    // The lambda holds a plain `this`, while the connections' context object is `information`.
    // Destroying the source therefore doesn't end them by itself; the cancel() in the destructor
    // does.
    auto forward = [this] { reportCurrent(); };
    connections_ = {
        QObject::connect(information, &QNetworkInformation::reachabilityChanged, information, forward),
        QObject::connect(information, &QNetworkInformation::transportMediumChanged, information, forward),
    };
    // The two signals tell only of changes, so the present state is reported once here. report_
    // has to be set by then, as reportCurrent() calls it.
    reportCurrent();
    return true;
  }

  void cancel() override {
    for (const auto& connection : connections_) QObject::disconnect(connection);
    connections_.clear();
  }

 private:
  void reportCurrent() {
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (!information || information->reachability() == QNetworkInformation::Reachability::Unknown) return;
    NetworkPath path;
    // Only Online counts as satisfied: Local and Site reach some network but not the internet, and
    // give false just as Disconnected does.
    path.isSatisfied = information->reachability() == QNetworkInformation::Reachability::Online;
    if (const auto type = interfaceType(information->transportMedium())) path.availableInterfaces.append(*type);
    report_(path);
  }

  Report report_;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace

std::unique_ptr<NetworkPathSource> makeSystemNetworkPathSource() { return std::make_unique<SystemNetworkPathSource>(); }

NetworkMonitor& NetworkMonitor::shared() {
  static NetworkMonitor* const instance = [] {
    auto* made = new NetworkMonitor(makeSystemNetworkPathSource());
    publishReachability(*made);
    return made;
  }();
  return *instance;
}

void NetworkMonitor::publishReachability(NetworkMonitor& monitor) {
  // The signal fires only on a change, so the present value is written first; without this,
  // NetworkReachability would miss a state that never changes.
  NetworkReachability::setKnownOffline(!monitor.isConnected());
  connect(&monitor, &NetworkMonitor::isConnectedChanged, &monitor,
          [](bool connected) { NetworkReachability::setKnownOffline(!connected); });
}

NetworkMonitor::NetworkMonitor(std::unique_ptr<NetworkPathSource> source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {
  // The report may come on any thread; it only schedules the update, and holds the monitor
  // weakly, so a report after the monitor is gone changes nothing.
  QPointer<NetworkMonitor> weak(this);
  hasBackend_ =
      source_->start([weak](const NetworkPath& path) { postToMainThread(weak, [weak, path] { weak->apply(path); }); });
  if (!hasBackend_) {
    qCInfo(AppLogger::general(), "No network reachability backend; the connection state is unknown");
  }
}

NetworkMonitor::~NetworkMonitor() { source_->cancel(); }

void NetworkMonitor::apply(const NetworkPath& path) {
  // isConnected_ starts true, so a first report of a satisfied path emits only the "known" signal
  // here, while a first offline report emits isReachabilityKnownChanged(true) and then
  // isConnectedChanged(false).
  if (!isReachabilityKnown_) {
    isReachabilityKnown_ = true;
    emit isReachabilityKnownChanged(true);
  }
  if (isConnected_ != path.isSatisfied) {
    isConnected_ = path.isSatisfied;
    emit isConnectedChanged(isConnected_);
  }
  // A path without interfaces leaves this empty, which clears an earlier type: going from wifi to
  // no interface emits connectionTypeChanged().
  std::optional<NetworkInterfaceType> type;
  if (!path.availableInterfaces.isEmpty()) type = path.availableInterfaces.first();
  if (connectionType_ != type) {
    connectionType_ = type;
    emit connectionTypeChanged();
  }
}

}  // namespace pellworth
