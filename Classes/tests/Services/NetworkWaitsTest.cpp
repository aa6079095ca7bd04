#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "ImageHost.h"
#include "Images/ImageCacheService.h"
#include "LoopbackServer.h"
#include "Model/AppSettingsKeys.h"
#include "RebrickableKitSettingsKeys.h"
#include "Services/CatalogDatabaseService.h"
#include "Services/LegoInstructionsService.h"
#include "SilentServer.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "support/ClosedPictureHost.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace pellworth {
namespace {

// Every wait for a server hangs here, and the waits still under way at the end are let go at once.
struct HangingWaits {
  test::SilentServer silent;
  QObject receiver;

  ~HangingWaits() {
    silent.close();  // resets every connection: the waits end
    for (QThreadPool* pool : sharedPools()) waitForPool(*pool);
  }
};

// Building-instruction lookups and picture downloads hanging on a silent host hold none of the
// threads that a catalog check, a price load, a picture already on disk or a catalog query need.
TEST(NetworkWaits, OneKindOfWaitNeverHoldsUpAnother) {
  // Declared first, so that they go last: no lookup still queued may find the public endpoint.
  const auto restore = qScopeGuard([] {
    UserDefaults::standard().remove(AppSettingsKeys::kInstructionsEndpoint);
    test::useClosedPictureHost();
  });
  QTemporaryDir folder;
  LegoInstructionsService lookups;
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = folder.path();
  ImageCacheService images(configuration);
  HangingWaits waits;  // let go first, before the services above

  UserDefaults::standard().set(AppSettingsKeys::kInstructionsEndpoint, waits.silent.baseUrl());
  test::LoopbackServer catalogHost;
  catalogHost.server().Get(R"(/.*)", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT");
  });
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, catalogHost.baseUrl());
  const QString kept = waits.silent.baseUrl() + QStringLiteral("/kept.png");
  QFile keptFile(QDir(images.diskCacheFolder()).filePath(ImageCacheService::cacheKey(kept)));
  ASSERT_TRUE(keptFile.open(QIODevice::WriteOnly));
  keptFile.write(test::encodedPicture({40, 30}, Qt::blue));
  keptFile.close();

  std::atomic<int> lookupsEnded{0};
  for (int i = 0; i < 256; ++i) {
    runInBackground(
        networkLane(NetworkLane::instructions), &waits.receiver,
        [&lookups, &lookupsEnded, number = QStringLiteral("%1-1").arg(20000 + i)] {
          try {
            lookups.instructions(number);
          } catch (const std::exception&) {
          }
          ++lookupsEnded;
        },
        [] {});
  }
  QList<QFuture<QImage>> downloads;
  for (int i = 0; i < 64; ++i) {
    const QString url = waits.silent.baseUrl() + QStringLiteral("/hanging%1.png").arg(i);
    downloads.append(images.runAsync([&images, url] { return images.image(url); }));
  }
  QTest::qWait(300);  // the waits are under way

  auto* catalog = new CatalogDatabaseService(folder.filePath(QStringLiteral("catalog")), &waits.receiver);
  bool checked = false;
  catalog->checkForUpdates([&](std::optional<bool> hasUpdates) { checked = hasUpdates.has_value(); });
  bool pricesLoaded = false;
  runInBackground(
      networkLane(NetworkLane::prices), &waits.receiver, [] { return true; },
      [&](bool loaded) { pricesLoaded = loaded; });
  const QFuture<QImage> picture = images.runAsync([&images, kept] { return images.image(kept); });
  bool queried = false;
  runInBackground(
      &waits.receiver, [] { return true; }, [&](bool) { queried = true; });

  // Each would wait for tens of seconds behind the hanging waits if it shared their threads.
  EXPECT_TRUE(test::waitFor([&] { return checked; }, 5000)) << "the catalog check waited";
  EXPECT_TRUE(test::waitFor([&] { return pricesLoaded; }, 5000)) << "the price load waited";
  EXPECT_TRUE(test::waitFor([&] { return picture.isFinished(); }, 5000)) << "the kept picture waited";
  EXPECT_TRUE(test::waitFor([&] { return queried; }, 5000)) << "the catalog query waited";
  if (picture.isFinished()) {
    EXPECT_FALSE(picture.result().isNull());
  }
  EXPECT_EQ(lookupsEnded.load(), 0) << "the lookups still hang";
  EXPECT_TRUE(std::none_of(downloads.begin(), downloads.end(), [](const auto& d) { return d.isFinished(); }))
      << "the downloads still hang";
}

}  // namespace
}  // namespace pellworth
