// Measures how long work of one kind waits while hosts of another kind hang: a catalog check, a
// price load and a picture already on disk with building-instruction lookups and picture downloads
// hanging on a silent loopback server; how long the printout's pictures keep Print Missing waiting
// on a silent host; and when one picture download on a silent and on a trickling host ends. The
// time-outs are the real ones, so a run takes about 35 s. With `settings`, it measures instead the
// Settings window made and shown for the first time while booklet lookups hang (70, or the number
// given).
//
//   network_waits_benchmark [settings [lookups]]

#include "../tests/support/HostileServer.h"
#include "../tests/support/SilentServer.h"
#include "BenchmarkSupport.h"
#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "Images/ImageCacheService.h"
#include "Model/AppSettingsKeys.h"
#include "RebrickableKitSettingsKeys.h"
#include "Services/CatalogDatabaseService.h"
#include "Services/LegoInstructionsService.h"
#include "UserDefaults.h"
#include "Views/Parts/MissingPartsPrefetch.h"
#include "Views/Settings/SettingsView.h"

#include <httplib.h>

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>

using namespace pellworth;

namespace {

// Turns the event loop until `done`, and gives the longest time the main thread spent between two
// turns (a block of the window, were there one) with its own processor time in it.
template <typename Done>
double turnUntil(Done done, int timeoutMs, benchmark::Block* longestTurn = nullptr, double* longestEndedMs = nullptr) {
  QElapsedTimer clock, turn;
  clock.start();
  turn.start();
  double busy = benchmark::threadProcessorMs();
  benchmark::Block longest;
  double longestEnded = 0;
  QTimer wake;
  wake.start(1);
  while (!done() && clock.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const double busyNow = benchmark::threadProcessorMs();
    if (benchmark::milliseconds(turn) > longest.ms) {
      longest = {benchmark::milliseconds(turn), busyNow - busy};
      longestEnded = benchmark::milliseconds(clock);
    }
    turn.restart();
    busy = busyNow;
  }
  if (longestTurn) *longestTurn = longest;
  if (longestEndedMs) *longestEndedMs = longestEnded;
  return benchmark::milliseconds(clock);
}

QByteArray picture() {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void keep(ImageCacheService& images, const QString& url) {
  QFile file(QDir(images.diskCacheFolder()).filePath(ImageCacheService::cacheKey(url)));
  file.open(QIODevice::WriteOnly);
  file.write(picture());
}

void drain(const QList<QThreadPool*>& pools) {
  for (QThreadPool* pool : pools) waitForPool(*pool);
}

// Starts `count` booklet lookups of sets numbered from `first` on the lookups' lane.
void startLookups(LegoInstructionsService& instructions, QObject& receiver, int count, int first) {
  for (int i = 0; i < count; ++i) {
    runInBackground(
        networkLane(NetworkLane::instructions), &receiver,
        [&instructions, number = QStringLiteral("%1-1").arg(first + i)] {
          try {
            instructions.instructions(number);
          } catch (const std::exception&) {
          }
        },
        [] {});
  }
}

// A catalog check, a price load and a kept picture while `lookups` lookups and `downloads`
// picture downloads hang.
void measureLanes(const QString& folder, int lookups, int downloads) {
  test::SilentServer silent;
  UserDefaults defaults(folder + QStringLiteral("/defaults-%1.json").arg(lookups));
  defaults.set(AppSettingsKeys::kInstructionsEndpoint, silent.baseUrl());
  LegoInstructionsService instructions({{}, &defaults});
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = folder + QStringLiteral("/images-%1").arg(lookups);
  ImageCacheService images(configuration);
  const QString kept = silent.baseUrl() + QStringLiteral("/kept.png");
  keep(images, kept);
  httplib::Server catalogHost;
  catalogHost.Get(R"(/.*)", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT");
  });
  const int port = catalogHost.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { catalogHost.listen_after_bind(); });
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin,
                               QStringLiteral("http://127.0.0.1:%1").arg(port));

  QObject receiver;
  startLookups(instructions, receiver, lookups, 30000);
  for (int i = 0; i < downloads; ++i) {
    const QString url = silent.baseUrl() + QStringLiteral("/hanging%1.png").arg(i);
    (void)images.runAsync([&images, url] { return images.image(url); });
  }
  turnUntil([] { return false; }, 300);

  CatalogDatabaseService catalog(folder + QStringLiteral("/catalog-%1").arg(lookups));
  QElapsedTimer clock;
  clock.start();
  double checked = -1, priced = -1, drawn = -1;
  catalog.checkForUpdates([&](std::optional<bool>) { checked = benchmark::milliseconds(clock); });
  runInBackground(
      networkLane(NetworkLane::prices), &receiver, [&] { return benchmark::milliseconds(clock); },
      [&](double started) { priced = started; });
  const QFuture<QImage> keptPicture = images.runAsync([&] {
    drawn = benchmark::milliseconds(clock);
    return images.image(kept);
  });
  turnUntil([&] { return checked >= 0 && priced >= 0 && keptPicture.isFinished(); }, 120000);
  std::printf(
      "%3d lookups and %2d picture downloads hanging: catalog check answered after %.1f ms, price load "
      "started after %.1f ms, kept picture decode started after %.1f ms\n",
      lookups, downloads, checked, priced, drawn);
  std::fflush(stdout);

  silent.close();
  UserDefaults::standard().remove(RebrickableKitSettingsKeys::kCatalogOrigin);
  drain(sharedPools());
  drain(images.pools());
  catalogHost.stop();
  serving.join();
}

QList<PartLine> linesAt(const QString& base, int count) {
  QList<PartLine> lines;
  for (int i = 0; i < count; ++i) {
    PartLine line;
    line.id = QString::number(i);
    line.imgURL = base + QStringLiteral("/parts/%1.png").arg(i);
    lines.append(line);
  }
  return lines;
}

// Print Missing's pictures on a silent host, and one download on a silent and a trickling host.
void measureWaits(const QString& folder) {
  test::SilentServer silent;
  test::HostileServer trickling(test::HostileServer::Behaviour::trickle, std::chrono::milliseconds(1000));
  struct Run {
    const char* label;
    std::unique_ptr<ImageCacheService> images;
    std::unique_ptr<MissingPartsPrefetch> prefetch;
    QFuture<QImage> download;
    double endedMs = -1;
  };
  std::vector<Run> runs;
  const auto service = [&](const QString& name) {
    ImageCacheConfiguration configuration;
    configuration.applicationFolder = folder + u'/' + name;
    return std::make_unique<ImageCacheService>(configuration);
  };
  runs.push_back({"Print Missing, 40 lines, silent host", service(QStringLiteral("p40")), nullptr, {}, -1});
  runs.push_back({"Print Missing, 1,000 lines, silent host", service(QStringLiteral("p1000")), nullptr, {}, -1});
  runs.push_back({"one picture, silent host", service(QStringLiteral("silent")), nullptr, {}, -1});
  runs.push_back({"one picture, one byte a second", service(QStringLiteral("trickle")), nullptr, {}, -1});

  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 2; ++i) {
    Run& run = runs[std::size_t(i)];
    run.prefetch = std::make_unique<MissingPartsPrefetch>(*run.images, silent.baseUrl() + QStringLiteral("/set.png"),
                                                          linesAt(silent.baseUrl(), i == 0 ? 40 : 1000));
    QObject::connect(run.prefetch.get(), &MissingPartsPrefetch::finished,
                     [&run, &clock] { run.endedMs = benchmark::milliseconds(clock); });
  }
  for (int i = 2; i < 4; ++i) {
    Run& run = runs[std::size_t(i)];
    const QString url = (i == 2 ? silent.baseUrl() : trickling.baseUrl()) + QStringLiteral("/one.png");
    ImageCacheService* images = run.images.get();
    run.download = images->runAsync([images, url] { return images->image(url); });
  }
  benchmark::Block longestTurn;
  double longestEndedMs = 0;
  turnUntil(
      [&] {
        for (Run& run : runs) {
          if (run.endedMs < 0 && run.download.isValid() && run.download.isFinished())
            run.endedMs = benchmark::milliseconds(clock);
        }
        return std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.endedMs >= 0; });
      },
      120000, &longestTurn, &longestEndedMs);
  for (const Run& run : runs) std::printf("%-45s ended after %.2f s\n", run.label, run.endedMs / 1000);
  std::printf(
      "longest main-thread turn meanwhile: %.1f ms, %.1f ms of it the main thread's own processor time, "
      "ended after %.2f s\n",
      longestTurn.ms, longestTurn.busyMs, longestEndedMs / 1000);
  silent.close();
  for (Run& run : runs) run.prefetch.reset();
}

}  // namespace

// Settings made and shown for the first time while `lookups` booklet lookups hang on a silent host:
// the main thread's longest block until the window has painted, and when it was.
void measureSettings(const QString& folder, int lookups) {
  test::SilentServer silent;
  UserDefaults defaults(folder + QStringLiteral("/defaults-settings.json"));
  defaults.set(AppSettingsKeys::kInstructionsEndpoint, silent.baseUrl());
  LegoInstructionsService instructions({{}, &defaults});
  QObject receiver;
  startLookups(instructions, receiver, lookups, 40000);
  turnUntil([] { return false; }, 300);
  benchmark::Block longest;
  double endedMs = 0;
  QElapsedTimer clock;
  clock.start();
  const double busyBefore = benchmark::threadProcessorMs();
  SettingsView settings;
  settings.show();
  const double madeMs = benchmark::milliseconds(clock);
  const double madeBusyMs = benchmark::threadProcessorMs() - busyBefore;
  turnUntil([] { return false; }, 1000, &longest, &endedMs);
  std::printf("settings made and shown in %.1f ms (busy %.1f ms) with %d lookups hanging; longest turn after it %.1f ms "
              "(busy %.1f ms), %.1f ms after it was shown\n",
              madeMs, madeBusyMs, lookups, longest.ms, longest.busyMs, endedMs);
  std::fflush(stdout);
  silent.close();
  (void)waitForPool(networkLane(NetworkLane::instructions), 120000);
}

int main(int argc, char** argv) {
  QTemporaryDir home;
  benchmark::useTemporaryProfile(home.path());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  std::printf("load: %s\n", qPrintable(QString::fromLocal8Bit([] {
                QFile load(QStringLiteral("/proc/loadavg"));
                load.open(QIODevice::ReadOnly);
                return load.readAll().trimmed();
              }())));
  if (argc > 1 && QByteArray(argv[1]) == "settings") {
    measureSettings(home.path(), argc > 2 ? QByteArray(argv[2]).toInt() : 70);
    return 0;
  }
  measureLanes(home.path(), 64, 64);
  measureLanes(home.path(), 256, 64);
  measureLanes(home.path(), 0, 24);
  measureWaits(home.path());
  return 0;
}
