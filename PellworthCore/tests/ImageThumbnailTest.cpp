/*
 * Runs ImageCacheService against pictures served by a test host, with its files in a temporary
 * folder and a probe wrapped around the real background removal. A test registers pictures, builds
 * a service, requests images, then checks the results, the files on disk, the host's hit counts
 * and the probe's record. A second service built in the same test shares folder, host and probe
 * but not the first one's memory cache, so it stands for a restart. The concurrent tests follow a
 * fixed order: set the hold, start threads, wait until removals are running, release, join.
 */
#include "ImageHost.h"
#include "Images/ImageCacheService.h"
#include "Images/ImageProcessing.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <thread>

using namespace pellworth;
using pellworth::test::ImageHost;

namespace {

constexpr auto kFloodFill = BackgroundRemovalStrategy::floodFill;

// A product shot: a dark square on white, so a flood fill has work to do.
QByteArray productPNG(QSize size) {
  // RGB32 carries no alpha, so the corners count as opaque and the service cannot skip the removal
  // as it does for cut-out pictures.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // The margins are a quarter of each side, so the corners stay background and the centre stays
  // subject at every size used. For 1000 × 500 the rectangle starts at (250, 125) and measures 500
  // × 250.
  painter.fillRect(QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2),
                   QColor(20, 60, 160));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray transparentCornerPNG(QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::red);
  // One clear corner pixel is enough to make the picture count as already cut out.
  image.setPixelColor(0, 0, Qt::transparent);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

int alphaAt(const QImage& image, int x, int y) {
  // Converting first makes the alpha readable whatever format the service returns; a picture
  // without an alpha channel reads as 255.
  return qAlpha(image.convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

// Counts removals and can hold them until released.
struct RemovalProbe {
  // Guards the fields below while removals run on several threads. The tests set the hold before
  // starting threads and read the call count after joining them, so they do so without locking.
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  // Counts removals that have entered the remover and not yet passed the hold, not those busy
  // computing. Without a hold it rises and falls under one lock, so waitForRunning would never see
  // it above zero.
  int running = 0;
  bool holding = false;
  std::vector<QSize> sizes;

  std::function<QImage(const QImage&, BackgroundRemovalStrategy)> remover() {
    return [this](const QImage& image, BackgroundRemovalStrategy strategy) {
      {
        // The lock covers the bookkeeping and the hold but ends before the real removal, so
        // released removals can work in parallel.
        std::unique_lock lock(mutex);
        ++calls;
        ++running;
        sizes.push_back(image.size());
        // Wakes waitForRunning, which shares this condition variable with the held removals. That
        // sharing is why notify_all is needed: a single wake-up could reach the wrong kind of
        // waiter.
        changed.notify_all();
        changed.wait(lock, [this] { return !holding; });
        --running;
      }
      return ImageProcessing::removeBackground(image, strategy);
    };
  }
  void release() {
    std::lock_guard lock(mutex);
    holding = false;
    changed.notify_all();
  }
  bool waitForRunning(int count) {
    std::unique_lock lock(mutex);
    // Gives false on timeout, so a service that never reaches the remover fails the test instead
    // of hanging it.
    return changed.wait_for(lock, std::chrono::milliseconds(test::timeBound(5000)), [&] { return running >= count; });
  }
};

class ImageThumbnailTest : public ::testing::Test {
 protected:
  std::unique_ptr<ImageCacheService> makeService(int slotTimeoutMs = 2000) {
    ImageCacheConfiguration c;
    c.applicationFolder = folder_.path();
    c.processingSlotTimeoutMs = slotTimeoutMs;
    // The remover keeps a plain pointer to the probe. This holds because the probe belongs to the
    // fixture, while the services are locals of the test bodies and are destroyed first.
    c.removeBackground = probe_.remover();
    return std::make_unique<ImageCacheService>(c);
  }
  QString fileIn(const QString& folderPath, const QString& key) { return QDir(folderPath).filePath(key); }

  QTemporaryDir folder_;
  ImageHost host_;
  RemovalProbe probe_;
};

}  // namespace

// Fitting enlarges as well as shrinks: 40 × 30 doubles to 80 × 60, and 400 × 100 is divided by
// five to 80 × 20.
TEST_F(ImageThumbnailTest, WithoutStrategyTheSourceIsOnlyFitted) {
  host_.servePicture("/small.png", {40, 30});
  host_.servePicture("/wide.png", {400, 100});
  auto service = makeService();
  const QString small = host_.url("/small.png");
  const QImage thumb = service->thumbnail(small, std::nullopt);
  EXPECT_EQ(thumb.size(), QSize(80, 60));
  EXPECT_EQ(service->thumbnail(host_.url("/wide.png"), std::nullopt).size(), QSize(80, 20));
  EXPECT_EQ(probe_.calls, 0);
  // Same file name as the full picture, in the thumbnail folder, as PNG.
  const QString key = ImageCacheService::cacheKey(small);
  EXPECT_TRUE(QFile::exists(fileIn(service->thumbnailFolder(), key)));
  EXPECT_TRUE(QFile::exists(fileIn(service->diskCacheFolder(), key)));
  EXPECT_EQ(QImage(fileIn(service->thumbnailFolder(), key), "PNG").size(), QSize(80, 60));
  // Equal cache keys mean both images share the same pixel data, so this proves a memory hit
  // rather than a second decode of the same file.
  EXPECT_EQ(service->cachedThumbnail(small, std::nullopt).cacheKey(), thumb.cacheKey());
  // Thumbnails are kept per strategy, so the plain one must not answer a request for a
  // background-free one.
  EXPECT_TRUE(service->cachedThumbnail(small, kFloodFill).isNull());
  EXPECT_EQ(service->memoryUse().thumbnailsCost, 2 * ImageCacheService::kThumbnailCost);

  // A thumbnail does not push full pictures read from disk into the memory cache.
  auto restarted = makeService();
  // No flood-fill thumbnail exists yet, so the restarted service needs the full picture. The
  // single hit checked below shows that it came from disk.
  EXPECT_FALSE(restarted->thumbnail(host_.url("/small.png"), kFloodFill).isNull());
  EXPECT_TRUE(restarted->cachedImage(small).isNull());
  EXPECT_EQ(host_.hits("/small.png"), 1);
}

TEST_F(ImageThumbnailTest, LargeSourceIsShrunkForTheThumbnailAndKeptWholeBackgroundFree) {
  host_.serve("/big.png", {200, productPNG({1000, 500}), "image/png"});
  auto service = makeService();
  const QString url = host_.url("/big.png");
  const QImage thumb = service->thumbnail(url, kFloodFill);
  ASSERT_FALSE(thumb.isNull());
  EXPECT_EQ(thumb.size(), QSize(80, 40));
  EXPECT_EQ(alphaAt(thumb, 0, 0), 0);
  EXPECT_EQ(alphaAt(thumb, 40, 20), 255);
  // The order matters. The thumbnail's removal runs on a copy shrunk to 240 × 120, and the
  // full-size removal follows.
  EXPECT_EQ(probe_.sizes, (std::vector<QSize>{{240, 120}, {1000, 500}}));

  // The thumbnail request alone must leave the full-size result in memory and on disk; nothing has
  // asked for it yet.
  const QImage full = service->cachedBackgroundRemovedImage(url, kFloodFill);
  ASSERT_FALSE(full.isNull());
  EXPECT_EQ(full.size(), QSize(1000, 500));
  const QString noBGFile =
      fileIn(service->backgroundFreeFolder(), ImageCacheService::backgroundFreeKey(url, kFloodFill));
  EXPECT_EQ(QImage(noBGFile, "PNG").size(), QSize(1000, 500));
  // The larger view needs no second removal.
  EXPECT_EQ(service->backgroundRemovedImage(url, kFloodFill).cacheKey(), full.cacheKey());
  EXPECT_EQ(probe_.calls, 2);
}

// 200 × 150 already fits the processing box, so the thumbnail's removal works on the whole picture
// and no second run follows.
TEST_F(ImageThumbnailTest, SmallSourceIsProcessedOnceAsIs) {
  host_.serve("/mid.png", {200, productPNG({200, 150}), "image/png"});
  auto service = makeService();
  EXPECT_EQ(service->thumbnail(host_.url("/mid.png"), kFloodFill).size(), QSize(80, 60));
  EXPECT_EQ(probe_.sizes, (std::vector<QSize>{{200, 150}}));
}

TEST_F(ImageThumbnailTest, TransparentCornersSkipRemoval) {
  host_.serve("/cut.png", {200, transparentCornerPNG({100, 75}), "image/png"});
  auto service = makeService();
  const QString url = host_.url("/cut.png");
  EXPECT_EQ(service->thumbnail(url, kFloodFill).size(), QSize(80, 60));
  const QImage kept = service->backgroundRemovedImage(url, kFloodFill);
  EXPECT_EQ(kept.size(), QSize(100, 75));
  EXPECT_EQ(probe_.calls, 0);
  EXPECT_TRUE(QDir(service->backgroundFreeFolder()).isEmpty());  // memory only
}

TEST_F(ImageThumbnailTest, EmptyRemovalKeepsTheOriginalInMemoryOnly) {
  host_.servePicture("/plain.png", {60, 40}, Qt::white);  // nothing but background
  auto service = makeService();
  const QString url = host_.url("/plain.png");
  const QImage result = service->backgroundRemovedImage(url, kFloodFill);
  ASSERT_FALSE(result.isNull());
  // A flood fill would clear this corner to 0, so 255 shows that the original was kept when the
  // removal left nothing.
  EXPECT_EQ(alphaAt(result, 0, 0), 255);
  EXPECT_TRUE(QDir(service->backgroundFreeFolder()).isEmpty());
  const QImage thumb = service->thumbnail(url, kFloodFill);
  EXPECT_EQ(alphaAt(thumb, 0, 0), 255);
}

TEST_F(ImageThumbnailTest, BackgroundFreeFileOnDiskMakesTheThumbnailWithoutDownloading) {
  auto service = makeService();
  const QString url = host_.url("/never-served.png");
  QImage noBG(160, 120, QImage::Format_ARGB32);
  noBG.fill(Qt::transparent);
  // The service has to exist before this save, since it supplies the folder path. The file name
  // derives from URL and strategy alone, so no download is needed to find it.
  ASSERT_TRUE(
      noBG.save(fileIn(service->backgroundFreeFolder(), ImageCacheService::backgroundFreeKey(url, kFloodFill)), "PNG"));
  EXPECT_EQ(service->thumbnail(url, kFloodFill).size(), QSize(80, 60));
  EXPECT_EQ(host_.totalHits(), 0);
  // Reading the file for a thumbnail does not place the full-size picture in the memory cache.
  EXPECT_TRUE(service->cachedBackgroundRemovedImage(url, kFloodFill).isNull());
}

TEST_F(ImageThumbnailTest, SourceThatCannotBeLoadedStoresNothing) {
  auto service = makeService();
  const QString url = host_.url("/absent.png");
  EXPECT_TRUE(service->thumbnail(url, kFloodFill).isNull());
  // A failed load must leave no file, or a later request would find a thumbnail for a picture that
  // never arrived.
  EXPECT_TRUE(QDir(service->thumbnailFolder()).isEmpty());
  EXPECT_TRUE(service->thumbnail(url, kFloodFill).isNull());
  EXPECT_EQ(host_.hits("/absent.png"), 1);  // the negative cache answers the second time
}

TEST_F(ImageThumbnailTest, ConcurrentRequestsForOneThumbnailShareOneGeneration) {
  host_.serve("/one.png", {200, productPNG({200, 150}), "image/png"});
  auto service = makeService();
  // Holds the first generation open so that the other requests arrive while it is unfinished.
  probe_.holding = true;
  std::vector<QImage> results(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { results[i] = service->thumbnail(host_.url("/one.png"), kFloodFill); });
  ASSERT_TRUE(probe_.waitForRunning(1));
  // Gives the other three threads time to reach the service. If they came after the release, the
  // finished thumbnail could answer them and the sharing would go untested.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  probe_.release();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(probe_.calls, 1);
  for (const QImage& image : results) EXPECT_EQ(image.cacheKey(), results.front().cacheKey());
}

TEST_F(ImageThumbnailTest, FifthRemovalGivesUpOnASlotAndStoresTheUnprocessedThumbnail) {
  for (int i = 0; i < 5; ++i)
    host_.serve("/p" + std::to_string(i) + ".png", {200, productPNG({200, 150}), "image/png"});
  // A short slot timeout keeps the wait of the fifth request brief.
  auto service = makeService(300);
  // Load the sources first so that the generations race only for processing slots.
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(service->image(host_.url("/p" + std::to_string(i) + ".png")).isNull());
  probe_.holding = true;
  // Sized up front, so that each thread writes its own element and the vector never reallocates
  // under them.
  std::vector<QImage> results(5);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back(
        [&, i] { results[i] = service->thumbnail(host_.url("/p" + std::to_string(i) + ".png"), kFloodFill); });
  // All four slots must be taken before the fifth request starts; otherwise it could get one and
  // be processed.
  ASSERT_TRUE(probe_.waitForRunning(4));
  const QString late = host_.url("/p4.png");
  results[4] = service->thumbnail(late, kFloodFill);  // waits 300 ms for a slot, then gives up
  probe_.release();
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(probe_.calls, 4);
  EXPECT_EQ(alphaAt(results[4], 0, 0), 255);  // unprocessed
  for (int i = 0; i < 4; ++i) EXPECT_EQ(alphaAt(results[i], 0, 0), 0) << i;
  // Kept under the strategy's key until the caches are cleared.
  auto restarted = makeService();
  // The restarted service finds the unprocessed thumbnail on disk and serves it although slots are
  // free again, so the call count stays at four.
  EXPECT_EQ(alphaAt(restarted->thumbnail(late, kFloodFill), 0, 0), 255);
  EXPECT_EQ(probe_.calls, 4);
}

TEST_F(ImageThumbnailTest, BackgroundFreeFromAFallbackListIsKeptUnderTheFirstURL) {
  host_.serve("/second.png", {200, productPNG({300, 200}), "image/png"});
  auto service = makeService();
  const QString first = host_.url("/first.png");  // 404
  const QImage result = service->backgroundRemovedImageWithFallbacks({first, host_.url("/second.png")}, kFloodFill);
  ASSERT_FALSE(result.isNull());
  EXPECT_EQ(result.size(), QSize(300, 200));
  EXPECT_EQ(alphaAt(result, 0, 0), 0);
  // The result is found under the first URL although its pixels came from the second, so asking
  // for the first again needs no new walk through the list.
  EXPECT_EQ(service->cachedBackgroundRemovedImage(first, kFloodFill).cacheKey(), result.cacheKey());
  EXPECT_TRUE(
      QFile::exists(fileIn(service->backgroundFreeFolder(), ImageCacheService::backgroundFreeKey(first, kFloodFill))));
  EXPECT_TRUE(service->backgroundRemovedImageWithFallbacks({}, kFloodFill).isNull());
}

// Unlike a thumbnail that missed its slot, the full-size original is not written to disk, so the
// fallback lasts only as long as the memory cache.
TEST_F(ImageThumbnailTest, FullSizeRemovalWithoutASlotKeepsTheOriginalInMemoryOnly) {
  for (int i = 0; i < 5; ++i)
    host_.serve("/q" + std::to_string(i) + ".png", {200, productPNG({200, 150}), "image/png"});
  auto service = makeService(300);
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(service->image(host_.url("/q" + std::to_string(i) + ".png")).isNull());
  probe_.holding = true;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back(
        [&, i] { service->backgroundRemovedImage(host_.url("/q" + std::to_string(i) + ".png"), kFloodFill); });
  }
  ASSERT_TRUE(probe_.waitForRunning(4));
  const QString late = host_.url("/q4.png");
  const QImage kept = service->backgroundRemovedImage(late, kFloodFill);
  probe_.release();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(alphaAt(kept, 0, 0), 255);
  EXPECT_EQ(service->cachedBackgroundRemovedImage(late, kFloodFill).cacheKey(), kept.cacheKey());
  EXPECT_FALSE(
      QFile::exists(fileIn(service->backgroundFreeFolder(), ImageCacheService::backgroundFreeKey(late, kFloodFill))));
  // A later launch tries the removal again.
  auto restarted = makeService();
  // Alpha 0 shows that the removal ran this time: the new service has no kept original in memory,
  // and the hold is lifted.
  EXPECT_EQ(alphaAt(restarted->backgroundRemovedImage(late, kFloodFill), 0, 0), 0);
}
