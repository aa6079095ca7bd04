/*
 * Runs an update check against a loopback server that serves a small appcast, and follows the menu
 * item's enabled state throughout. The item is enabled once the feed setting holds a URL, disabled
 * while a check runs, and disabled again when the setting is removed.
 */
#include "HttpTransport.h"
#include "LoopbackServer.h"
#include "Model/AppSettingsKeys.h"
#include "Services/AppUpdateService.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/CheckForUpdatesViewModel.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace pellworth;

namespace {

TEST(AppUpdateService, TheCheckItemFollowsTheFeedSettingAndARunningCheck) {
  test::LoopbackServer server;
  server.server().Get("/appcast.xml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"(<rss version="2.0"><channel><item><title>v2</title>
      <enclosure url="https://example.invalid/2.0" version="2.0"/></item></channel></rss>)",
                         "application/rss+xml");
  });
  QTemporaryDir dir;
  UserDefaults defaults(dir.filePath(QStringLiteral("UserDefaults.json")));
  AppUpdateService service(defaults, HttpTransport::shared(), QStringLiteral("1.0"));
  CheckForUpdatesViewModel item(service.updaterController());
  EXPECT_FALSE(item.canCheckForUpdates());  // empty feed by default

  // The service and the item already exist here, so the new setting has to reach them without a
  // restart.
  defaults.set(AppSettingsKeys::kSoftwareUpdateFeedURL, server.url(QStringLiteral("/appcast.xml")).toString());
  EXPECT_TRUE(item.canCheckForUpdates());

  // The spy must exist before the check starts, since it records only signals emitted after its
  // creation.
  QSignalSpy finished(service.updaterController(), &SoftwareUpdater::updateCheckFinished);
  item.checkForUpdates();
  EXPECT_FALSE(item.canCheckForUpdates());
  ASSERT_TRUE(finished.wait(test::timeBound(5000)));
  EXPECT_TRUE(item.canCheckForUpdates());
  // The feed offers 2.0 to a service built as 1.0.
  EXPECT_EQ(finished.first().first().value<UpdateCheckResult>().outcome, UpdateCheckResult::Outcome::updateAvailable);

  defaults.remove(AppSettingsKeys::kSoftwareUpdateFeedURL);
  EXPECT_FALSE(item.canCheckForUpdates());
}

}  // namespace
