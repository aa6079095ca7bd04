/*
 * Makes thumbnails and background-free pictures on worker threads, looking in memory first, then
 * on disk, and only then loading or computing. Callers that miss the same thumbnail go through
 * coalesced, which lets one generate while the others wait for its result; the full-size path has
 * no such step. Both paths take a slot of processingSemaphore_ before a removal and settle for the
 * original when no slot comes free or the removal yields nothing usable. Making a thumbnail with a
 * strategy can also leave the full-size cut-out under the key and file that the full-size path
 * looks up.
 */
#include "Images/ImageCacheService.h"

#include "Images/ImageCacheTrace.h"
#include "Images/ImageProcessing.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <thread>

namespace pellworth {

namespace {

QString strategyText(std::optional<BackgroundRemovalStrategy> strategy) {
  return strategy ? rawValue(*strategy) : QStringLiteral("none");
}

}  // namespace

QImage ImageCacheService::thumbnail(const QString& url, std::optional<BackgroundRemovalStrategy> strategy) {
  const QString key = thumbnailKey(url, strategy);
  if (QImage cached = thumbnailCache_.object(key); !cached.isNull()) {
    imageCacheTrace(QStringLiteral("thumbnail: memory hit ") + traceURL(url));
    return cached;
  }
  const QString file = QDir(thumbnailDiskURL_).filePath(key);
  if (QImage stored = readImage(file); !stored.isNull()) {
    // A thumbnail read from disk is charged its file size in bytes, while storeThumbnail charges
    // the fixed kThumbnailCost.
    thumbnailCache_.insert(key, stored, QFileInfo(file).size());
    imageCacheTrace(QStringLiteral("thumbnail: disk hit ") + traceURL(url));
    return stored;
  }
  const QImage result =
      coalesced(inFlightThumbnails_, key, QStringLiteral("thumbnail: coalescing ") + traceURL(url), [&] {
        imageCacheTrace(QStringLiteral("thumbnail: generating %1 bg=%2").arg(traceURL(url), strategyText(strategy)));
        return generateThumbnail(url, key, file, strategy);
      });
  if (result.isNull()) imageCacheTrace(QStringLiteral("⚠️ thumbnail: nil result ") + traceURL(url));
  return result;
}

void ImageCacheService::storeThumbnail(const QImage& thumbnail, const QString& key, const QString& file) {
  thumbnailCache_.insert(key, thumbnail, kThumbnailCost);
  writePNG(file, thumbnail);
}

// Tries the cheapest source first: a full-size cut-out already on disk for this strategy only
// needs scaling. Otherwise the original is loaded, and it needs no slot when there is no strategy
// or its corners are already transparent. A null result means the original could not be loaded,
// and nothing is stored then.
QImage ImageCacheService::generateThumbnail(const QString& url, const QString& key, const QString& file,
                                            std::optional<BackgroundRemovalStrategy> strategy) {
  using namespace ImageProcessing;
  if (strategy) {
    const QImage backgroundFree = readImage(QDir(noBGDiskURL_).filePath(backgroundFreeKey(url, *strategy)));
    if (!backgroundFree.isNull()) {
      imageCacheTrace(QStringLiteral("generateThumbnail: noBG disk hit ") + traceURL(url));
      const QImage thumbnail = fittedInto(backgroundFree, kThumbnailBox);
      storeThumbnail(thumbnail, key, file);
      return thumbnail;
    }
  }
  imageCacheTrace(QStringLiteral("generateThumbnail: fetching original ") + traceURL(url));
  const QImage source = loadWithoutMemCache(url);
  if (source.isNull()) {
    imageCacheTrace(QStringLiteral("⚠️ generateThumbnail: original fetch failed ") + traceURL(url));
    return {};
  }
  if (!strategy || hasTransparentCorners(source)) {
    imageCacheTrace(QStringLiteral("generateThumbnail: no processing needed ") + traceURL(url));
    const QImage thumbnail = fittedInto(source, kThumbnailBox);
    storeThumbnail(thumbnail, key, file);
    return thumbnail;
  }
  imageCacheTrace(QStringLiteral("generateThumbnail: waiting for processing semaphore %1 [available: %2, waiting: %3]")
                      .arg(traceURL(url))
                      .arg(processingSemaphore_.availableCount())
                      .arg(processingSemaphore_.waitingCount()));
  if (!acquireProcessingSlot()) {
    imageCacheTrace(QStringLiteral("⚠️ generateThumbnail: timed out waiting for semaphore, skipping bg removal ") +
                    traceURL(url));
    const QImage thumbnail = fittedInto(source, kThumbnailBox);
    storeThumbnail(thumbnail, key, file);
    return thumbnail;
  }
  imageCacheTrace(QStringLiteral("generateThumbnail: processing %1 %2").arg(rawValue(*strategy), traceURL(url)));
  // The thumbnail is cut from a reduced copy and the preview from the full source. When the source
  // already fits the box, both are the same image with the same cacheKey, and one removal serves
  // for both.
  const QImage work = shrunkInto(source, kProcessingBox);
  QImage workResult, fullResult;
  try {
    workResult = configuration_.removeBackground(work, *strategy);
    fullResult = work.cacheKey() == source.cacheKey() ? workResult : configuration_.removeBackground(source, *strategy);
  } catch (...) {
    // Swallowing the exception lets control reach signal() below; otherwise the slot would be lost
    // for good. A throw from the second removal also discards the result of the first.
    workResult = fullResult = QImage();
  }
  // The slot is returned before scaling and PNG writing, so that work does not keep another
  // removal waiting.
  processingSemaphore_.signal();

  QImage chosen = work;
  // The null test is needed besides isMostlyTransparent, which answers false for a null image.
  if (!workResult.isNull() && !isMostlyTransparent(workResult)) {
    chosen = workResult;
  } else {
    imageCacheTrace(QStringLiteral("⚠️ generateThumbnail: bg removal produced empty result, using original ") +
                    traceURL(url));
  }
  const QImage thumbnail = fittedInto(chosen, kThumbnailBox);
  // The full-size result is judged on its own, because it may come from a separate removal: either
  // one can be kept while the other is rejected.
  if (!fullResult.isNull() && !isMostlyTransparent(fullResult)) {
    const QString noBGKey = backgroundFreeKey(url, *strategy);
    storeBackgroundRemovedImage(fullResult, noBGKey);
    writePNG(QDir(noBGDiskURL_).filePath(noBGKey), fullResult);
    imageCacheTrace(QStringLiteral("generateThumbnail: cached full-size noBG for preview ") + traceURL(url));
  }
  storeThumbnail(thumbnail, key, file);
  return thumbnail;
}

// Finds the original for a thumbnail. A disk hit is returned without entering memoryCache_, so
// generating thumbnails from kept files does not push out the full-size pictures held there.
QImage ImageCacheService::loadWithoutMemCache(const QString& url) {
  const QString key = cacheKey(url);
  if (QImage cached = memoryCache_.object(key); !cached.isNull()) {
    imageCacheTrace(QStringLiteral("loadWithoutMemCache: memory hit ") + traceURL(url));
    return cached;
  }
  if (QImage stored = readImage(QDir(diskCacheURL_).filePath(key)); !stored.isNull()) {
    imageCacheTrace(QStringLiteral("loadWithoutMemCache: disk hit ") + traceURL(url));
    return stored;
  }
  if (isFailed(url) && !brickLinkFallbackURL(url)) {
    imageCacheTrace(QStringLiteral("⚠️ loadWithoutMemCache: negative cache hit (no fallback) ") + traceURL(url));
    return {};
  }
  return image(url);
}

// Polls instead of blocking: one try at once, then one after each sleep of 100 ms. The deadline is
// checked before sleeping, so the wait can run past it: with a timeout of 250 ms the last try
// comes at about 300 ms. Each true result must be paired with one processingSemaphore_.signal().
bool ImageCacheService::acquireProcessingSlot() {
  if (processingSemaphore_.tryWait()) return true;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(configuration_.processingSlotTimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (processingSemaphore_.tryWait()) return true;
  }
  return false;
}

QImage ImageCacheService::backgroundRemovedImage(const QString& url, BackgroundRemovalStrategy strategy) {
  return backgroundRemovedImageWithFallbacks(QStringList{url}, strategy);
}

QImage ImageCacheService::backgroundRemovedImageWithFallbacks(const QStringList& urls,
                                                              BackgroundRemovalStrategy strategy) {
  if (urls.isEmpty()) return {};
  // The first URL alone makes the key, so the result is found under it whichever fallback supplied
  // the picture.
  const QString key = backgroundFreeKey(urls.first(), strategy);
  if (QImage cached = noBGCache_.object(key); !cached.isNull()) return cached;
  const QString file = QDir(noBGDiskURL_).filePath(key);
  if (QImage stored = readImage(file); !stored.isNull()) {
    storeBackgroundRemovedImage(stored, key);
    return stored;
  }
  const QImage source = urls.size() == 1 ? image(urls.first()) : imageWithFallbacks(urls);
  if (source.isNull()) return {};
  return processAndCache(source, key, file, strategy);
}

// Gives back a picture for every non-null input: the cut-out if there is one, else the original.
// Only a real cut-out is written to `file`; an original kept in its place is not, so the file
// cannot later pass for a removal that never took place.
QImage ImageCacheService::processAndCache(const QImage& image, const QString& key, const QString& file,
                                          BackgroundRemovalStrategy strategy) {
  using namespace ImageProcessing;
  if (hasTransparentCorners(image)) {
    storeBackgroundRemovedImage(image, key);
    return image;
  }
  if (!acquireProcessingSlot()) {
    imageCacheTrace(QStringLiteral("⚠️ processAndCache: timed out waiting for semaphore, returning original ") +
                    key.left(60));
    storeBackgroundRemovedImage(image, key);
    return image;
  }
  QImage result;
  try {
    result = configuration_.removeBackground(image, strategy);
  } catch (...) {
    result = QImage();
  }
  processingSemaphore_.signal();
  if (result.isNull() || isMostlyTransparent(result)) {
    imageCacheTrace(QStringLiteral("⚠️ processAndCache: bg removal returned nil or empty, caching original ") +
                    key.left(60));
    storeBackgroundRemovedImage(image, key);
    return image;
  }
  storeBackgroundRemovedImage(result, key);
  writePNG(file, result);
  return result;
}

}  // namespace pellworth
