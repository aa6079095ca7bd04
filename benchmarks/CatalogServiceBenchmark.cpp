// Runs the application's whole catalog update once, as a user's "rebuild" would: the catalog
// service downloads the twelve tables from a loopback web server (or a file:// folder), builds
// the database, swaps it in and reopens it. Prints the time of each stage, the end-to-end time,
// the main thread's longest block while it ran, the peak resident memory and the file size.
// Runs in a temporary profile; nothing of the user's is read or written.
//
// Usage: catalog_service_benchmark [--file] [--replace <catalog>] <folder of the twelve .csv.gz tables>
//        catalog_service_benchmark --file-origin <folder>
// --replace starts from a copy of that catalog as the open one, so the run replaces an existing
// catalog as a user's update does (the swap lets the old one go).
// --file-origin serves a prepared folder as the file:// origin: its media/downloads holds the
// twelve tables, whose part images may already point under the folder's media/parts/, so that
// the build keeps them relative to the origin's image base as a build from the public origin
// does (catalog_build_benchmark.sh prepares such a folder).

#include "BenchmarkSupport.h"
#include "RebrickableKitSettingsKeys.h"
#include "Services/CatalogDatabaseService.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <cstdio>
#include <thread>

using namespace pellworth;

namespace {

// The first word of a status ("Downloading", "Importing", …): the stage it belongs to.
QString stageOf(const CatalogDatabaseService::State& state) {
  if (!state.isWorking()) return QStringLiteral("end");
  return state.status().section(u' ', 0, 0).remove(QStringLiteral("..."));
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir profile;
  benchmark::useTemporaryProfile(profile.path());
  QCoreApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;

  QStringList arguments = app.arguments().mid(1);
  QString replaced;
  if (const qsizetype at = arguments.indexOf(QStringLiteral("--replace")); at >= 0 && at + 1 < arguments.size()) {
    replaced = arguments.takeAt(at + 1);
    arguments.removeAt(at);
  }
  const bool preparedOrigin = arguments.size() == 2 && arguments[0] == QStringLiteral("--file-origin");
  const bool fromFolder = preparedOrigin || arguments.removeAll(QStringLiteral("--file")) > 0;
  const QString tables =
      QFileInfo(preparedOrigin ? QDir(arguments[1]).filePath(QStringLiteral("media/downloads")) : arguments.value(0))
          .absoluteFilePath();
  if ((!preparedOrigin && arguments.size() != 1) || !QFileInfo::exists(QDir(tables).filePath("sets.csv.gz"))) {
    std::fprintf(stderr, "usage: %s [--file] <folder of the twelve .csv.gz tables>\n       %s --file-origin <folder>\n",
                 argv[0], argv[0]);
    return 2;
  }

  // The published layout, <origin>/media/downloads/<table>.csv.gz, over the given folder.
  QString origin = profile.filePath(QStringLiteral("origin"));
  if (preparedOrigin) {
    origin = QFileInfo(arguments[1]).absoluteFilePath();
  } else {
    QDir().mkpath(origin + QStringLiteral("/media"));
    QFile::link(tables, origin + QStringLiteral("/media/downloads"));
  }
  httplib::Server server;
  std::thread serving;
  QString originURL = QUrl::fromLocalFile(origin).toString();
  if (!fromFolder) {
    server.set_mount_point("/media/downloads", QFile::encodeName(tables).toStdString());
    const int port = server.bind_to_any_port("127.0.0.1");
    serving = std::thread([&server] { server.listen_after_bind(); });
    originURL = QStringLiteral("http://127.0.0.1:%1").arg(port);
  }
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, originURL);
  std::printf("catalog tables from %s via %s\n", qUtf8Printable(tables), qUtf8Printable(originURL));

  CatalogDatabaseService& service = CatalogDatabaseService::shared();
  if (!replaced.isEmpty()) {
    if (!QFile::copy(replaced, service.catalogPath())) {
      std::fprintf(stderr, "cannot copy %s\n", qUtf8Printable(replaced));
      return 2;
    }
    const auto open = RebrickableCatalog::shared();
    std::printf("replacing a catalog of %d sets\n", open ? open->setCount() : 0);
  }
  QElapsedTimer clock;
  clock.start();

  benchmark::MainThreadHeartbeat heartbeat;
  double longestBlock = 0;

  // Stage times from the service's own reports, as the status bar shows them, each with the main
  // thread's longest block while it ran.
  QString stage;
  qint64 stageStart = 0;
  QObject::connect(&service, &CatalogDatabaseService::stateChanged, [&](const CatalogDatabaseService::State& state) {
    const QString next = stageOf(state);
    if (next == stage) return;
    const qint64 now = clock.elapsed();
    const benchmark::Block block = heartbeat.takeLongestBlock();
    longestBlock = std::max(longestBlock, block.ms);
    if (!stage.isEmpty()) {
      std::printf("  %-12s %8.1f s   longest main-thread block %6.1f ms (busy %5.1f ms)\n", qUtf8Printable(stage),
                  double(now - stageStart) / 1000.0, block.ms, block.busyMs);
      benchmark::tableRow(QStringLiteral("stage: ") + stage, double(now - stageStart), block);
    }
    stage = next;
    stageStart = now;
  });

  QObject::connect(&service, &CatalogDatabaseService::stateChanged, &app,
                   [&](const CatalogDatabaseService::State& state) {
                     if (!state.isWorking()) app.quit();
                   });
  service.startBuild();
  app.exec();
  const double seconds = double(clock.elapsed()) / 1000.0;

  if (!fromFolder) {
    server.stop();
    serving.join();
  }
  const auto catalog = RebrickableCatalog::shared();
  const CatalogDatabaseService::State& end = service.state();
  std::printf("end state: %s\n", end.kind() == CatalogDatabaseService::State::Kind::completed
                                     ? "completed"
                                     : qUtf8Printable(QStringLiteral("failed: ") + end.message()));
  std::printf("end to end (download, build, swap, reopen): %.1f s\n", seconds);
  benchmark::tableRow(QStringLiteral("end to end (download, build, swap, reopen)"), seconds * 1000.0);
  std::printf("longest main-thread block: %.1f ms\n", std::max(longestBlock, heartbeat.takeLongestGapMs()));
  std::printf("peak resident memory: %.0f MiB\n", benchmark::peakResidentMiB());
  // What the build leaves behind, once the allocator's delay for giving emptied pages back is over.
  benchmark::turnLoopFor(3000);
  std::printf("resident memory 3 s after the end: %.0f MiB\n", benchmark::residentMiB());
  std::printf("catalog: %d sets, %.1f MiB\n", catalog ? catalog->setCount() : 0,
              double(service.catalogFileSize().value_or(0)) / (1024.0 * 1024.0));
  return end.kind() == CatalogDatabaseService::State::Kind::completed ? 0 : 1;
}
