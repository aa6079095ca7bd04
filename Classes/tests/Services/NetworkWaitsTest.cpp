#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "Images/ImageCacheService.h"
#include "ParameterNames.h"
#include "RebrickableKitSettingsKeys.h"
#include "Services/CatalogDatabaseService.h"
#include "SilentServer.h"
#include "UserDefaults.h"
#include "Views/Parts/MissingPartsPrintJob.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace pellworth {
namespace {

// Work that waits for a server runs off the shared pool: with more of it hanging on a server that
// never answers than the shared pool has threads, a catalog job there still finishes at once.
struct NetworkWait {
  const char* name;
  // Starts one wait the application's way, against the silent server at `base`.
  std::function<void(QObject* receiver, const QString& base, const QString& folder)> start;
};
void PrintTo(const NetworkWait& wait, std::ostream* os) { *os << wait.name; }

class NetworkWaitsTest : public testing::TestWithParam<NetworkWait> {};

TEST_P(NetworkWaitsTest, LeaveTheSharedPoolFree) {
  test::SilentServer silent;
  QTemporaryDir folder;
  QObject receiver;
  const auto endWaits = qScopeGuard([&] {
    silent.close();
    UserDefaults::standard().remove(RebrickableKitSettingsKeys::kCatalogOrigin);
    for (QThreadPool* pool : sharedPools()) waitForPool(*pool);
  });
  for (int i = 0; i < backgroundPool().maxThreadCount() + 2; ++i)
    GetParam().start(&receiver, silent.baseUrl(), folder.path());
  QTest::qWait(200);  // the waits are under way

  QElapsedTimer clock;
  clock.start();
  qint64 finishedAfter = -1;
  runInBackground(
      &receiver, [] { return 1; }, [&](int) { finishedAfter = clock.elapsed(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return finishedAfter >= 0; }, 3000)) << "the catalog job waited for the server";
  EXPECT_LT(finishedAfter, 100);
}

INSTANTIATE_TEST_SUITE_P(Waits, NetworkWaitsTest,
                         testing::Values(NetworkWait{"CatalogUpdateCheck",
                                                     [](QObject* receiver, const QString& base, const QString& folder) {
                                                       UserDefaults::standard().set(
                                                           RebrickableKitSettingsKeys::kCatalogOrigin, base);
                                                       auto* service = new CatalogDatabaseService(folder, receiver);
                                                       service->checkForUpdates({});
                                                     }},
                                         NetworkWait{"PrintoutPictures",
                                                     [](QObject* receiver, const QString& base, const QString& folder) {
                                                       ImageCacheConfiguration configuration;
                                                       configuration.applicationFolder = folder;
                                                       // Shared by the waits and kept until the process ends: the
                                                       // pictures still wait when the test's objects go.
                                                       static ImageCacheService* const images =
                                                           new ImageCacheService(configuration);
                                                       static int picture = 0;
                                                       prefetchMissingPartsImages(
                                                           receiver, base + QStringLiteral("/set%1.png").arg(++picture),
                                                           {}, *images, [](QImage, QHash<QString, QImage>) {});
                                                     }}),
                         test::NamedCase());

}  // namespace
}  // namespace pellworth
