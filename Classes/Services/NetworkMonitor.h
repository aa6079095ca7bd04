#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

// The kind of a network interface, as a path reports it.
enum class NetworkInterfaceType { other, wifi, cellular, wiredEthernet, loopback };

// One report of the machine's network path: whether it can be used, and its interfaces in the
// order the platform gives them.
struct NetworkPath {
  bool isSatisfied = false;
  QList<NetworkInterfaceType> availableInterfaces;
};

// Where path reports come from. start() hands each report to `report`, on a thread of the
// source's choosing; it returns false when the platform offers no reachability backend.
class NetworkPathSource {
 public:
  using Report = std::function<void(const NetworkPath&)>;
  virtual ~NetworkPathSource() = default;
  virtual bool start(Report report) = 0;
  // Ends delivery: no report follows.
  virtual void cancel() = 0;
};

// The reachability backend of QNetworkInformation. A reachability of "unknown" is not
// reported, so the monitor stays at what it knew (at first: nothing).
std::unique_ptr<NetworkPathSource> makeSystemNetworkPathSource();

// Whether the machine has a usable network path and over which kind of interface, for the
// views. Reports are applied on the main thread; each value notifies only when it changes.
//
// Until a first report arrives, isConnected() is true (the application assumes a connection)
// and isReachabilityKnown() is false. Where no backend reports (no network manager, as in a
// container) it stays that way: the application then neither claims nor denies a network.
class NetworkMonitor : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
  Q_PROPERTY(bool isReachabilityKnown READ isReachabilityKnown NOTIFY isReachabilityKnownChanged)

 public:
  // The process's monitor over the system source; created on first use (on the main thread),
  // never destroyed. It publishes its state as the process's NetworkReachability.
  static NetworkMonitor& shared();
  // Mirrors `monitor`'s connection state into NetworkReachability from now on.
  static void publishReachability(NetworkMonitor& monitor);

  // Construct on the main thread; starts the source at once.
  explicit NetworkMonitor(std::unique_ptr<NetworkPathSource> source, QObject* parent = nullptr);
  ~NetworkMonitor() override;

  bool isConnected() const { return isConnected_; }
  // The kind of the first interface of the last path; nothing before a report or for a path
  // without interfaces.
  std::optional<NetworkInterfaceType> connectionType() const { return connectionType_; }
  bool isReachabilityKnown() const { return isReachabilityKnown_; }
  // Whether the source found a backend at all.
  bool hasBackend() const { return hasBackend_; }

 signals:
  void isConnectedChanged(bool connected);
  void connectionTypeChanged();
  void isReachabilityKnownChanged(bool known);

 private:
  void apply(const NetworkPath& path);

  bool isConnected_ = true;
  std::optional<NetworkInterfaceType> connectionType_;
  bool isReachabilityKnown_ = false;
  bool hasBackend_ = false;
  std::unique_ptr<NetworkPathSource> source_;
};

}  // namespace pellworth
