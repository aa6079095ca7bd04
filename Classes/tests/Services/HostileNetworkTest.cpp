#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "HTTP/HTTPClient.h"
#include "HostileServer.h"
#include "ImageHost.h"
#include "Images/ImageCacheService.h"
#include "Model/AppSettingsKeys.h"
#include "RebrickableDownloader.h"
#include "RebrickableKitSettingsKeys.h"
#include "Services/LegoInstructionsService.h"
#include "ShortNetworkTimeouts.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "Views/Parts/MissingPartsPrefetch.h"
#include "support/ClosedPictureHost.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <string_view>

namespace pellworth {
namespace {

using Behaviour = test::HostileServer::Behaviour;

// What the paths share: the services they go through, one hostile host per behaviour.
struct Harness {
  QTemporaryDir folder;
  std::unique_ptr<ImageCacheService> images;
  std::map<Behaviour, std::unique_ptr<test::HostileServer>> hosts;
  std::map<Behaviour, std::unique_ptr<UserDefaults>> defaults;  // each host's instructions endpoint
  std::map<Behaviour, std::unique_ptr<LegoInstructionsService>> instructions;
  QObject receiver;

  Harness() {
    ImageCacheConfiguration configuration;
    configuration.applicationFolder = folder.filePath(QStringLiteral("images"));
    images = std::make_unique<ImageCacheService>(configuration);
    for (const Behaviour behaviour : test::HostileServer::kEveryBehaviour) {
      hosts[behaviour] = std::make_unique<test::HostileServer>(behaviour);
      defaults[behaviour] = std::make_unique<UserDefaults>(
          folder.filePath(QStringLiteral("defaults-%1.json").arg(test::HostileServer::name(behaviour))));
      defaults[behaviour]->set(AppSettingsKeys::kInstructionsEndpoint, hosts[behaviour]->baseUrl());
      instructions[behaviour] =
          std::make_unique<LegoInstructionsService>(LegoInstructionsService::Dependencies{{}, defaults[behaviour].get()});
    }
  }
  ~Harness() {
    HttpTransport::cancelAll();  // a path that would still wait is let go
    for (QThreadPool* pool : sharedPools()) waitForPool(*pool);
    for (QThreadPool* pool : images->pools()) waitForPool(*pool);
    HttpTransport::resumeAll();
  }
};

// How a wait ended: the message of its failure, empty when it got an answer.
using Ended = std::function<void(const QString& failure)>;

// Runs a blocking call on a lane; its exception's text is the failure.
template <typename Call>
void onLane(Harness& harness, NetworkLane lane, Call call, Ended ended) {
  runInBackground(
      networkLane(lane), &harness.receiver,
      [call = std::move(call)]() -> QString {
        try {
          call();
          return {};
        } catch (const std::exception& error) {
          return QString::fromUtf8(error.what());
        }
      },
      [ended = std::move(ended)](const QString& failure) { ended(failure); });
}

struct NetworkPath {
  const char* name;
  // Starts the path's wait the application's way against the host of `behaviour`.
  std::function<void(Harness&, Behaviour, Ended)> start;
};

const NetworkPath kPaths[] = {
    {"SetPageInstructions",
     [](Harness& h, Behaviour b, Ended ended) {
       LegoInstructionsService* service = h.instructions[b].get();
       onLane(h, NetworkLane::instructions, [service] { service->instructions(QStringLiteral("6000-1")); },
              std::move(ended));
     }},
    {"PrintMissingPictures",
     [](Harness& h, Behaviour b, Ended ended) {
       QList<PartLine> lines;
       for (int i = 0; i < 3; ++i) {
         PartLine line;
         line.id = QStringLiteral("line%1").arg(i);
         line.imgURL = h.hosts[b]->baseUrl() + QStringLiteral("/parts/%1.png").arg(i);
         lines.append(line);
       }
       auto* prefetch = new MissingPartsPrefetch(*h.images, h.hosts[b]->baseUrl() + QStringLiteral("/set.png"), lines,
                                                 &h.receiver);
       QObject::connect(prefetch, &MissingPartsPrefetch::finished, &h.receiver,
                        [ended](const QImage& set, const QHash<QString, QImage>& parts) {
                          // Every picture stays a placeholder.
                          ended(set.isNull() && parts.isEmpty() ? QStringLiteral("no pictures") : QString());
                        });
     }},
    {"Prices",
     [](Harness& h, Behaviour b, Ended ended) {
       HttpRequest request;  // as the price services ask
       request.url = QUrl(h.hosts[b]->baseUrl() + QStringLiteral("/items/SET/6000-1/price"));
       request.timeoutMs = 60000;
       onLane(h, NetworkLane::prices, [request] { HTTPClient().send<QString>(request, QStringLiteral("bricklink")); },
              std::move(ended));
     }},
    {"CatalogCheck",
     [](Harness& h, Behaviour b, Ended ended) {
       // The download area is read when the downloader is made.
       UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, h.hosts[b]->baseUrl());
       auto downloader = std::make_shared<RebrickableDownloader>(h.folder.filePath(QStringLiteral("tables")));
       test::useClosedPictureHost();
       onLane(h, NetworkLane::catalog, [downloader] { downloader->checkForUpdates(std::nullopt); }, std::move(ended));
     }},
    {"BrowserPictures",
     [](Harness& h, Behaviour b, Ended ended) {
       ImageCacheService* images = h.images.get();
       const QString url = h.hosts[b]->baseUrl() + QStringLiteral("/browser.png");
       images->runAsync([images, url] { return images->thumbnail(url, BackgroundRemovalStrategy::floodFill); })
           .then(&h.receiver, [ended](const QImage& picture) {
             ended(picture.isNull() ? QStringLiteral("no picture") : QString());
           });
     }},
};

struct Cell {
  const NetworkPath* path;
  Behaviour behaviour;
  std::optional<QString> failure;  // set when the wait ended
};

std::vector<Cell> startEveryCell(Harness& harness) {
  std::vector<Cell> cells;
  for (const NetworkPath& path : kPaths) {
    for (const Behaviour behaviour : test::HostileServer::kEveryBehaviour) cells.push_back({&path, behaviour, {}});
  }
  for (Cell& cell : cells) {
    cell.path->start(harness, cell.behaviour, [&cell](const QString& failure) { cell.failure = failure; });
  }
  return cells;
}

std::string describe(const Cell& cell) {
  return std::string(cell.path->name) + " × " + test::HostileServer::name(cell.behaviour);
}

bool allEnded(const std::vector<Cell>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](const Cell& cell) { return cell.failure.has_value(); });
}

std::string stillWaiting(const std::vector<Cell>& cells) {
  std::string open;
  for (const Cell& cell : cells) {
    if (!cell.failure) open += describe(cell) + "\n";
  }
  return open;
}

// Every path against every way a host can misbehave: each wait ends by its own time-out (here a
// fiftieth of the real one) with a message, and none of them holds up work of another kind.
TEST(HostileNetwork, EveryWaitEndsByItsTimeOutAndHoldsUpNothingElse) {
  const test::ShortNetworkTimeouts timeouts(0.02);
  Harness harness;
  const QString kept = harness.hosts[Behaviour::silence]->baseUrl() + QStringLiteral("/kept.png");
  QFile keptFile(QDir(harness.images->diskCacheFolder()).filePath(ImageCacheService::cacheKey(kept)));
  ASSERT_TRUE(keptFile.open(QIODevice::WriteOnly));
  keptFile.write(test::encodedPicture({40, 30}, Qt::blue));
  keptFile.close();

  std::vector<Cell> cells = startEveryCell(harness);
  const QFuture<QImage> picture = harness.images->runAsync([&harness, kept] { return harness.images->image(kept); });
  bool queried = false;
  runInBackground(
      &harness.receiver, [] { return true; }, [&](bool) { queried = true; });
  ASSERT_TRUE(test::waitFor([&] { return picture.isFinished() && queried; }, 5000));
  EXPECT_FALSE(picture.result().isNull());
  EXPECT_FALSE(allEnded(cells)) << "the kept picture and the query waited for the hostile hosts";

  ASSERT_TRUE(test::waitFor([&] { return allEnded(cells); }, 20000)) << stillWaiting(cells);
  for (const Cell& cell : cells) {
    // A HEAD is answered by a host that only botches bodies; every other wait fails.
    const bool headersSuffice = std::string_view(cell.path->name) == "CatalogCheck" &&
                                cell.behaviour != Behaviour::silence && cell.behaviour != Behaviour::redirectLoop;
    if (!headersSuffice) {
      EXPECT_FALSE(cell.failure->isEmpty()) << describe(cell) << " did not fail";
    }
  }
  for (const auto& [behaviour, host] : harness.hosts) EXPECT_GT(host->requests(), 0) << test::HostileServer::name(behaviour);
}

// With the real time-outs, the waits end at once when quitting cancels every request.
TEST(HostileNetwork, QuittingEndsEveryWaitAtOnce) {
  Harness harness;
  std::vector<Cell> cells = startEveryCell(harness);
  QTest::qWait(300);  // the waits are under way
  const auto resume = qScopeGuard([] { HttpTransport::resumeAll(); });
  HttpTransport::cancelAll();
  ASSERT_TRUE(test::waitFor([&] { return allEnded(cells); }, 2000)) << stillWaiting(cells);
}

}  // namespace
}  // namespace pellworth
