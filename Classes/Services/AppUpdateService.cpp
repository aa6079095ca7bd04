/*
 * Ties the update client to the settings: the client asks for its feed through a callback, and a
 * change of that setting is reported to it. It is started last, once the connection stands.
 */
#include "Services/AppUpdateService.h"

#include "HttpTransport.h"
#include "Model/AppSettingsKeys.h"
#include "UserDefaults.h"

#include <QCoreApplication>

namespace pellworth {

// The client is a child of this object and goes with it. The callback holds `defaults` by
// reference, so `defaults` must outlive the service.
AppUpdateService::AppUpdateService(UserDefaults& defaults, std::shared_ptr<HttpTransport> transport,
                                   QString currentVersion, QObject* parent)
    : QObject(parent),
      updaterController_(new SoftwareUpdater(
          std::move(transport), std::move(currentVersion),
          [&defaults] { return defaults.get<QString>(AppSettingsKeys::kSoftwareUpdateFeedURL).value_or(QString()); },
          this)) {
  connect(&defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
    if (key == AppSettingsKeys::kSoftwareUpdateFeedURL) updaterController_->feedChanged();
  });
  updaterController_->startUpdater();
}

AppUpdateService& AppUpdateService::shared() {
  static auto* service =
      new AppUpdateService(UserDefaults::standard(), HttpTransport::shared(), QCoreApplication::applicationVersion());
  return *service;
}

}  // namespace pellworth
