// Thumbnails and background-free pictures made from cached product photos, per strategy:
// pictures per second through the service's worker pool, how many got their background
// removed, and peak memory against the memory-cache limits.
//
//   image_pipeline_benchmark [count=500] [single]   ("single": only the one-thread removal times)

#include "BenchmarkSupport.h"
#include "Images/ImageCacheService.h"
#include "Images/ImageProcessing.h"
#include "ProductPhoto.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureSynchronizer>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

using namespace pellworth;

namespace {

// Finds the first line of /proc/self/status that starts with the field and reads the number after
// it. The field is passed with its colon, which is cut off with the name; std::stol skips the
// blanks and stops at the unit, so "VmHWM:   204800 kB" gives 204800. The result is -1 when no
// line matches, as on a system without /proc.
long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// On Linux, writing 5 here sets the peak (VmHWM) back to the present resident size. Otherwise each
// phase would report the highest peak of all phases before it. The stream is flushed as it closes
// on return, so the reset is done before the caller reads on.
void resetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// main stores photo i under the cache key of this address and runPhase asks for the same address,
// so both must build it here.
QString urlOf(int i) { return QStringLiteral("https://cdn.rebrickable.com/media/sets/bench-%1.jpg").arg(i); }

bool processed(const QImage& image) { return !image.isNull() && ImageProcessing::hasTransparentCorners(image); }

struct Phase {
  const char* name;
  // Empty means a thumbnail with its background left alone. A full-size phase must name a
  // strategy, because runPhase dereferences it there.
  std::optional<BackgroundRemovalStrategy> strategy;
  bool fullSize;
};

void runPhase(const Phase& phase, const QString& folder, int count) {
  // Drops what an earlier phase derived, while the cached originals stay. If these names stopped
  // matching the service's folders, nothing would be removed and later phases could time finished
  // files.
  for (const char* name : {"ImageCacheThumbs-v3", "ImageCacheNoBG-v3"})
    QDir(QDir(folder).filePath(name)).removeRecursively();
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = folder;
  ImageCacheService service(configuration);
  resetPeakMemory();
  // The base for the printed growth: a start of 100 MiB and a peak of 260 MiB print as 260.0
  // (+160.0).
  const long startRSS = statusKiB("VmRSS:");

  QElapsedTimer timer;
  timer.start();
  // Results are counted and dropped at once, so that only the service holds pictures.
  std::atomic<int> made = 0, removed = 0;
  QList<QFuture<QImage>> futures;
  for (int i = 0; i < count; ++i) {
    const QString url = urlOf(i);
    const auto strategy = phase.strategy;
    const bool fullSize = phase.fullSize;
    // The address, strategy and size flag are copied because they end with the loop turn, before
    // the task may run. The counters are shared between workers, hence atomic.
    futures << service.runAsync([&, url, strategy, fullSize] {
      const QImage image = fullSize ? service.backgroundRemovedImage(url, *strategy) : service.thumbnail(url, strategy);
      // Adds 1 only for a picture that was made, so failures lower the printed rate.
      made += !image.isNull();
      removed += processed(image);
      return QImage();
    });
  }
  // The futures finish on the main thread's queue: turn it, never block on them here.
  benchmark::turnLoopUntil(
      [&] { return std::all_of(futures.begin(), futures.end(), [](const auto& f) { return f.isFinished(); }); },
      600000);
  const double seconds = timer.nsecsElapsed() / 1e9;
  const auto use = service.memoryUse();
  std::printf("%-34s %5d pictures %7.2f s %8.1f /s  background removed %4d  peak RSS %6.1f MiB (+%.1f)\n", phase.name,
              made.load(), seconds, made / seconds, removed.load(), statusKiB("VmHWM:") / 1024.0,
              (statusKiB("VmHWM:") - startRSS) / 1024.0);
  benchmark::tableRow(QStringLiteral("%1 pictures: %2").arg(count).arg(QString::fromUtf8(phase.name)),
                      seconds * 1000.0);
  // The limits 50, 20 and 30 are plain text here, not read from the configuration, and must be
  // changed along with it.
  std::printf(
      "    memory caches: full %d (%.1f of 50 MiB), thumbnails %d (%.1f of 20 MiB), background-free %d (%.1f of 30 "
      "MiB)\n",
      use.images, use.imagesCost / 1048576.0, use.thumbnails, use.thumbnailsCost / 1048576.0, use.backgroundFree,
      use.backgroundFreeCost / 1048576.0);
}

void timeSingle(const char* label, const QImage& image, BackgroundRemovalStrategy strategy) {
  QElapsedTimer timer;
  timer.start();
  int runs = 0;
  while (timer.elapsed() < 1500) {
    (void)ImageProcessing::removeBackground(image, strategy);
    ++runs;
  }
  std::printf("  %-28s %7.1f ms each (one thread)\n", label, timer.nsecsElapsed() / 1e6 / runs);
  benchmark::tableRow(QStringLiteral("one removal: ") + QString::fromUtf8(label), timer.nsecsElapsed() / 1e6 / runs);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");  // shows no window; runs without a display
  QGuiApplication app(argc, argv);
  // Declared after the application, so it is destroyed before it.
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  // Text that is not a number reads as 0 and becomes 1, not 500.
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  QTemporaryDir folder;
  {
    ImageCacheConfiguration configuration;
    configuration.applicationFolder = folder.path();
    ImageCacheService layout(configuration);  // makes the folders
    for (int i = 0; i < count; ++i) {
      QFile file(QDir(layout.diskCacheFolder()).filePath(ImageCacheService::cacheKey(urlOf(i))));
      file.open(QIODevice::WriteOnly);
      file.write(benchmark::productPhotoJPEG(i));
    }
  }
  std::printf("%d cached 800x600 JPEG product photos, %d processing slots, pool of 16 threads, %d cores\n\n", count,
              ImageCacheService::kProcessingLimit, QThread::idealThreadCount());

  const QImage sample = QImage::fromData(benchmark::productPhotoJPEG(1));
  const QImage work = ImageProcessing::shrunkInto(sample, ImageProcessing::kProcessingBox);
  std::printf("single removals:\n");
  timeSingle("floodFill 800x600", sample, BackgroundRemovalStrategy::floodFill);
  timeSingle("floodFill 240x180", work, BackgroundRemovalStrategy::floodFill);
  timeSingle("vision (graph cut) 800x600", sample, BackgroundRemovalStrategy::vision);
  timeSingle("vision (graph cut) 240x180", work, BackgroundRemovalStrategy::vision);
  // Without slots or time-outs: how many of the photos each strategy frees of their background.
  for (const auto strategy : {BackgroundRemovalStrategy::floodFill, BackgroundRemovalStrategy::vision}) {
    const int sampled = std::min(count, 100);
    int freed = 0;
    for (int i = 0; i < sampled; ++i) {
      const QImage result =
          ImageProcessing::removeBackground(QImage::fromData(benchmark::productPhotoJPEG(i)), strategy);
      // Clear corners alone would also count a picture whose product was erased too, so mostly
      // transparent results are left out. The phases' own count has no such test and can be
      // higher.
      freed += processed(result) && !ImageProcessing::isMostlyTransparent(result);
    }
    std::printf("  %-28s %d of %d photos freed of their background\n", qPrintable(rawValue(strategy)), freed, sampled);
  }
  std::printf("\n");
  // The word is recognised only as the second argument, after a count.
  if (argc > 2 && std::string(argv[2]) == "single") return 0;

  const Phase phases[] = {{"thumbnails, no removal", std::nullopt, false},
                          {"thumbnails, floodFill", BackgroundRemovalStrategy::floodFill, false},
                          {"thumbnails, vision", BackgroundRemovalStrategy::vision, false},
                          {"background-free full size, floodFill", BackgroundRemovalStrategy::floodFill, true},
                          {"background-free full size, vision", BackgroundRemovalStrategy::vision, true}};
  for (const Phase& phase : phases) runPhase(phase, folder.path(), count);
  return 0;
}
