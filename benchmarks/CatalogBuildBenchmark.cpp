// Builds a catalog database from a folder of the twelve tables (".csv.gz" or ".csv") exactly
// as the application does and prints each phase's time, the total, the file size and the
// peak resident memory. Usage: catalog_build_benchmark <table folder> <output file>
// `catalog_build_benchmark --schema-sql` prints the table script and
// `catalog_build_benchmark --index-sql` the index, full-text and version scripts, so the
// comparison script builds the same schema with the sqlite3 shell.
// `catalog_build_benchmark --cancel-latency <table folder> <output file>` cancels each stage of a
// catalog build once it runs (the download of the largest table from a slow loopback server, its
// decompression, its import, the indexes and the vacuum) and prints how long each took to stop.
// The download and decompression stages need the ".csv.gz" tables.

#include "BenchmarkSupport.h"
#include "CatalogError.h"
#include "RebrickableDatabaseBuilder.h"
#include "RebrickableDownloader.h"
#include "RebrickableKitSettingsKeys.h"
#include "RebrickableSchema.h"
#include "UserDefaults.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace pellworth;

namespace {

// The folder the builder reads: the given one when it holds plain tables, else a temporary
// one with the compressed tables decompressed into it.
QString tableFolder(const QString& source, QTemporaryDir& scratch) {
  bool needsGunzip = false;
  for (const QString& name : RebrickableDownloader::allFiles()) {
    const bool plain = QFile::exists(QDir(source).filePath(name + ".csv"));
    if (!plain && !QFile::exists(QDir(source).filePath(name + ".csv.gz")))
      throw FileSystemError(QStringLiteral("%1 holds neither %2.csv nor %2.csv.gz").arg(source, name));
    needsGunzip = needsGunzip || !plain;
  }
  if (!needsGunzip) return source;
  QElapsedTimer clock;
  clock.start();
  for (const QString& name : RebrickableDownloader::allFiles()) {
    RebrickableDownloader::gunzip(QDir(source).filePath(name + ".csv.gz"),
                                  QDir(scratch.path()).filePath(name + ".csv"));
  }
  std::printf("decompressed tables in %.3f s (not part of the build)\n", double(clock.nsecsElapsed()) / 1e9);
  return scratch.path();
}

QString describe(const RebrickableDatabaseBuilder::BuildPhase& phase) {
  using Kind = RebrickableDatabaseBuilder::BuildPhase::Kind;
  switch (phase.kind) {
    case Kind::importing:
      return phase.tableName.isEmpty() ? QStringLiteral("import done") : QStringLiteral("import ") + phase.tableName;
    case Kind::creatingIndexes: return QStringLiteral("indexes and full-text tables");
    case Kind::vacuuming: return QStringLiteral("vacuum");
    case Kind::complete: return QStringLiteral("complete");
  }
  return {};
}

// Runs one stage with a live token; `begin` (called by the stage, on its own thread, when the
// part to measure starts) cancels the token `delayMs` later. Prints how long the stage took to
// stop after that.
using Stage = std::function<void(const CancellationToken& token, const std::function<void()>& begin)>;

void measureCancel(const char* label, int delayMs, const Stage& stage) {
  const CancellationToken token = CancellationToken::create();
  QElapsedTimer clock;
  clock.start();
  std::atomic<qint64> cancelledAt{-1};
  std::thread canceller;
  const auto begin = [&] {
    if (canceller.joinable()) return;
    canceller = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      cancelledAt = clock.nsecsElapsed();
      token.cancel();
    });
  };
  try {
    stage(token, begin);
    std::printf("  %-34s finished before the cancellation\n", label);
  } catch (const CancelledError&) {
    std::printf("  %-34s stopped %8.1f ms after the cancellation (%d ms in)\n", label,
                double(clock.nsecsElapsed() - cancelledAt) / 1e6, delayMs);
  }
  if (canceller.joinable()) canceller.join();
}

constexpr auto kLargestTable = "inventory_parts";

// The download and the decompression of the largest table: served by a loopback server at about
// 4 MB/s, so the transfer lasts a few seconds, then unpacked from the folder's own copy.
void measureTransferStages(const QString& compressedFolder) {
  const QString source = QDir(compressedFolder).filePath(QString::fromLatin1(kLargestTable) + ".csv.gz");
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    std::printf("  download and decompression need %s\n", qPrintable(source));
    return;
  }
  const auto bytes = std::make_shared<QByteArray>(file.readAll());
  httplib::Server server;
  server.Get(R"(/media/downloads/.*)", [bytes](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(size_t(bytes->size()), "application/gzip",
                                  [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                    constexpr size_t kChunk = 40 * 1024;
                                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                    return sink.write(bytes->constData() + offset, std::min(length, kChunk));
                                  });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&server] { server.listen_after_bind(); });
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin,
                               QStringLiteral("http://127.0.0.1:%1").arg(port));

  QTemporaryDir scratch;
  measureCancel("download inventory_parts", 500, [&](const CancellationToken& token, const auto& begin) {
    begin();
    RebrickableDownloader(scratch.path()).download(QString::fromLatin1(kLargestTable), token);
  });
  server.stop();
  serving.join();

  QElapsedTimer whole;
  whole.start();
  const QString unpacked = scratch.filePath(QStringLiteral("unpacked.csv"));
  RebrickableDownloader::gunzip(source, unpacked);
  const int wholeMs = int(whole.elapsed());
  measureCancel("decompress inventory_parts", wholeMs / 4, [&](const CancellationToken& token, const auto& begin) {
    begin();
    RebrickableDownloader::gunzip(source, unpacked, RebrickableDownloader::kMaxTableBytes, token);
  });
  std::printf("  (the whole decompression takes %d ms)\n", wholeMs);
}

int cancelLatency(const QString& compressedFolder, const QString& folder, const QString& output) {
  measureTransferStages(compressedFolder);
  using Phase = RebrickableDatabaseBuilder::BuildPhase;
  // The index stage is cancelled at several points: its indexes, its full-text tables, and the
  // query tables, whose lines are sorted in memory.
  const struct {
    const char* label;
    std::function<bool(const Phase&)> matches;
    QList<int> delaysMs;
  } stages[] = {
      {"import inventory_parts",
       [](const Phase& p) { return p.kind == Phase::Kind::importing && p.tableName == kLargestTable; },
       {500}},
      {"indexes and full-text tables",
       [](const Phase& p) { return p.kind == Phase::Kind::creatingIndexes; },
       {500, 1500, 2500, 3500, 4500}},
      {"vacuum", [](const Phase& p) { return p.kind == Phase::Kind::vacuuming; }, {150, 400}},
  };
  for (const auto& stage : stages) {
    for (const int delayMs : stage.delaysMs) {
      measureCancel(stage.label, delayMs, [&](const CancellationToken& token, const auto& begin) {
        RebrickableDatabaseBuilder::build(
            folder, output,
            [&](const Phase& phase) {
              if (stage.matches(phase)) begin();
            },
            token);
      });
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The download stage stores its origin in the user defaults: never in the user's own.
  QTemporaryDir profile;
  benchmark::useTemporaryProfile(profile.path());
  QCoreApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  if (argc == 2 && QByteArrayView(argv[1]) == "--schema-sql") {
    std::printf("%s\n", qPrintable(RebrickableSchema::kTablesScript));
    return 0;
  }
  if (argc == 2 && QByteArrayView(argv[1]) == "--index-sql") {
    for (const QString& script : {RebrickableSchema::kIndexesScript, RebrickableSchema::kSetsFullTextScript,
                                  RebrickableSchema::kPartsFullTextScript, RebrickableSchema::kMinifigsFullTextScript,
                                  RebrickableSchema::versionStatement() + ';'})
      std::printf("%s\n", qPrintable(script));
    return 0;
  }
  if (argc == 4 && QByteArrayView(argv[1]) == "--cancel-latency") {
    QTemporaryDir scratch;
    const QString source = QString::fromLocal8Bit(argv[2]);
    return cancelLatency(source, tableFolder(source, scratch), QString::fromLocal8Bit(argv[3]));
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <table folder> <output file>\n", argv[0]);
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  try {
    QTemporaryDir scratch;
    const QString folder = tableFolder(source, scratch);

    QElapsedTimer clock;
    clock.start();
    qint64 phaseStart = 0;
    QString current;
    qint64 fileSize = 0;
    RebrickableDatabaseBuilder::build(folder, output, [&](const RebrickableDatabaseBuilder::BuildPhase& phase) {
      const qint64 now = clock.nsecsElapsed();
      if (!current.isEmpty()) {
        std::printf("  %-34s %8.3f s\n", qPrintable(current), double(now - phaseStart) / 1e9);
        benchmark::tableRow(current, double(now - phaseStart) / 1e6);
      }
      current = describe(phase);
      phaseStart = now;
      if (phase.kind == RebrickableDatabaseBuilder::BuildPhase::Kind::complete) fileSize = phase.fileSize;
    });
    std::printf("total build time: %.3f s\n", double(clock.nsecsElapsed()) / 1e9);
    benchmark::tableRow(QStringLiteral("total build"), double(clock.nsecsElapsed()) / 1e6);
    std::printf("file size: %lld bytes (%.1f MiB)\n", static_cast<long long>(fileSize), double(fileSize) / 1048576.0);
    std::printf("peak resident memory: %.1f MiB\n", benchmark::peakResidentMiB());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "build failed: %s\n", error.what());
    return 1;
  }
  return 0;
}
