#pragma once

#include "SoftwareUpdate/SoftwareUpdater.h"

#include <QObject>

namespace pellworth {

class UserDefaults;

// Owns the update client for the life of the process. The feed is the user-defaults text
// "softwareUpdate.feedURL" (empty by default: no checks are possible until one is set).
class AppUpdateService : public QObject {
  Q_OBJECT

 public:
  // An update client over `defaults`, started at once.
  AppUpdateService(UserDefaults& defaults, std::shared_ptr<HttpTransport> transport, QString currentVersion,
                   QObject* parent = nullptr);
  static AppUpdateService& shared();

  SoftwareUpdater* updaterController() const { return updaterController_; }

 private:
  SoftwareUpdater* updaterController_;
};

}  // namespace pellworth
