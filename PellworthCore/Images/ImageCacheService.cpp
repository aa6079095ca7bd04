/*
 * Holds the cache's storage and decides on which threads picture work runs. runAsync() passes work
 * to start(), which first tries it in disk-only mode on one pool; work that throws NeedsNetwork is
 * repeated on the download pool, where it may wait. There coalesced() lets callers share one run
 * per key. The disk-only flag is thread-local, so it belongs to the running thread and not to the
 * service, while mutex_ guards the failure and in-flight tables.
 */
#include "Images/ImageCacheService.h"

#include "Concurrency/MainThreadFutures.h"
#include "Concurrency/ServiceThreads.h"
#include "Images/ImageCacheTrace.h"
#include "Images/ImageDecoders.h"
#include "Images/ImageProcessing.h"
#include "Log.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <exception>
#include <mutex>

namespace pellworth {

namespace {

// The constructor picks folders by position in this list, so reordering it would mix up their
// contents.
const char* const kFolderBaseNames[] = {"ImageCache", "ImageCache404", "ImageCacheThumbs", "ImageCacheNoBG"};

QString versionedFolder(const QString& base, const QString& name, int version) {
  return QDir(base).filePath(QStringLiteral("%1-v%2").arg(name).arg(version));
}

// Counts four bytes per device-independent pixel: 200 x 100 costs 80000, and so does a 400 x 200
// image with a pixel ratio of 2.
qint64 pointCost(const QImage& image) {
  const QSizeF size = image.deviceIndependentSize();
  return static_cast<qint64>(size.width() * size.height() * 4);
}

// Warns once per process, however many services are constructed.
void reportMissingDecoders() {
  static std::once_flag once;
  std::call_once(once, [] {
    const QStringList missing = missingImageDecoders();
    if (!missing.isEmpty()) {
      qCWarning(logCategory("cache")).noquote()
          << "Image decoders missing for" << missing.join(QStringLiteral(", "))
          << "- such pictures cannot be shown (install the Qt image format plugins); they are not"
             " recorded as missing images.";
    }
  });
}

// Fills only the gaps, so a caller can supply its own transport, clock or background removal, and
// the other methods call them without a null check. isOffline is not filled in, which is why
// isUnreachable() tests it.
ImageCacheConfiguration withDefaults(ImageCacheConfiguration configuration) {
  if (!configuration.transport) configuration.transport = HttpTransport::shared();
  if (!configuration.now) {
    configuration.now = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; };
  }
  if (!configuration.removeBackground) configuration.removeBackground = ImageProcessing::removeBackground;
  return configuration;
}

}  // namespace

ImageCacheService::ImageCacheService(ImageCacheConfiguration configuration)
    : configuration_(withDefaults(std::move(configuration))) {
  reportMissingDecoders();
  const QString base = configuration_.applicationFolder;
  diskCacheURL_ = versionedFolder(base, kFolderBaseNames[0], kCacheVersion);
  negativeCacheURL_ = versionedFolder(base, kFolderBaseNames[1], kCacheVersion);
  thumbnailDiskURL_ = versionedFolder(base, kFolderBaseNames[2], kCacheVersion);
  noBGDiskURL_ = versionedFolder(base, kFolderBaseNames[3], kCacheVersion);
  for (const QString& folder : {diskCacheURL_, negativeCacheURL_, thumbnailDiskURL_, noBGDiskURL_}) {
    QDir().mkpath(folder);
  }
  removeOldCacheVersions(base, kCacheVersion);
  memoryCache_.setLimits(30, 52428800);
  thumbnailCache_.setLimits(500, 20971520);
  noBGCache_.setLimits(20, 31457280);
  // Twice the downloads at once: the rest of the threads wait for a permit or for a download
  // that another caller started.
  downloadPool_.setObjectName(QStringLiteral("ImageDownloads"));
  downloadPool_.setMaxThreadCount(2 * kFetchLimit);
}

ImageCacheService::~ImageCacheService() {
  // Work on the pools captures this object, so it has to finish before the members are destroyed.
  for (QThreadPool* pool : pools()) waitForPool(*pool);
}

thread_local bool ImageCacheService::diskOnly_ = false;

// This is 64-bit FNV-1a over the UTF-8 bytes, in hex without leading zeros. The result names files
// on disk, so changing it would make stored entries unfindable. Without the unsigned cast, a byte
// above 127 could be sign-extended and alter the upper bits.
QString ImageCacheService::cacheKey(const QString& text) {
  quint64 hash = 0xcbf29ce484222325ULL;
  for (const char byte : text.toUtf8()) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ULL;
  }
  return QString::number(hash, 16);
}

// Without a strategy the key equals that of the full picture. They do not collide because
// thumbnails have a memory cache of their own.
QString ImageCacheService::thumbnailKey(const QString& url, std::optional<BackgroundRemovalStrategy> strategy) {
  if (!strategy) return cacheKey(url);
  return cacheKey(QStringLiteral("thumb:") + rawValue(*strategy) + QLatin1Char(':') + url);
}

QString ImageCacheService::backgroundFreeKey(const QString& url, BackgroundRemovalStrategy strategy) {
  return cacheKey(rawValue(strategy) + QLatin1Char(':') + url);
}

// Removes the unversioned folder and those below the current version: at version 3, "ImageCache",
// "ImageCache-v1" and "ImageCache-v2" go. Folders with a higher version stay.
void ImageCacheService::removeOldCacheVersions(const QString& baseFolder, int currentVersion) {
  const QDir base(baseFolder);
  for (const char* name : kFolderBaseNames) {
    QStringList old{QString::fromLatin1(name)};
    for (int version = 1; version < currentVersion; ++version) {
      old << QStringLiteral("%1-v%2").arg(QLatin1String(name)).arg(version);
    }
    for (const QString& folder : old) {
      const QFileInfo info(base.filePath(folder));
      // exists() is false for a link whose target is gone, so links are asked about separately.
      if (!info.exists() && !info.isSymLink()) continue;
      // A link to a folder is removed as a file, which leaves the contents of its target alone.
      if (info.isDir() && !info.isSymLink()) {
        QDir(info.filePath()).removeRecursively();
      } else {
        QFile::remove(info.filePath());
      }
      imageCacheTrace(QStringLiteral("Cleaned up old cache: ") + folder);
    }
  }
}

// Looks in memory alone, so null means "not loaded", not "no such picture".
QImage ImageCacheService::cachedImage(const QString& url) const { return memoryCache_.object(cacheKey(url)); }

QImage ImageCacheService::cachedThumbnail(const QString& url, std::optional<BackgroundRemovalStrategy> strategy) const {
  return thumbnailCache_.object(thumbnailKey(url, strategy));
}

QImage ImageCacheService::cachedBackgroundRemovedImage(const QString& url, BackgroundRemovalStrategy strategy) const {
  return noBGCache_.object(backgroundFreeKey(url, strategy));
}

void ImageCacheService::storeInMemory(const QImage& image, const QString& key) {
  memoryCache_.insert(key, image, pointCost(image));
}

void ImageCacheService::storeBackgroundRemovedImage(const QImage& image, const QString& key) {
  noBGCache_.insert(key, image, pointCost(image));
}

// Null stands for a missing file as well as an undecodable one, so image() goes on past a damaged
// entry as if it were absent.
QImage ImageCacheService::readImage(const QString& file) {
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) return {};
  return QImage::fromData(input.readAll());
}

// QSaveFile replaces the target only on commit(), so a reader meets the old file or the complete
// new one. A failure is silent and just leaves the data off the disk.
void ImageCacheService::writeFile(const QString& file, const QByteArray& data) {
  QSaveFile output(file);
  if (!output.open(QIODevice::WriteOnly)) return;
  output.write(data);
  output.commit();
}

// Encodes in memory first, so a failed encoding touches no file.
void ImageCacheService::writePNG(const QString& file, const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return;
  writeFile(file, png);
}

void ImageCacheService::clearAll() {
  for (const QString& folder : {diskCacheURL_, negativeCacheURL_, thumbnailDiskURL_, noBGDiskURL_}) {
    QDir(folder).removeRecursively();
    // The folder is made again at once because writeFile() does not create it.
    QDir().mkpath(folder);
  }
  memoryCache_.clear();
  thumbnailCache_.clear();
  noBGCache_.clear();
  std::lock_guard lock(mutex_);
  failedURLs_.clear();
  transientFailures_.clear();
  unresolvedHosts_.clear();
}

// The folder of failure records is left out of the sum.
qint64 ImageCacheService::diskUsage() const {
  qint64 total = 0;
  for (const QString& folder : {diskCacheURL_, thumbnailDiskURL_, noBGDiskURL_}) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      total += it.fileInfo().size();
    }
  }
  return total;
}

// The destructor clears the flag even when NeedsNetwork is thrown; otherwise later work on the
// same pool thread would be disk-only too. It sets false rather than the earlier value, so scopes
// must not be nested.
struct ImageCacheService::DiskOnlyScope {
  DiskOnlyScope() { diskOnly_ = true; }
  ~DiskOnlyScope() { diskOnly_ = false; }
  DiskOnlyScope(const DiskOnlyScope&) = delete;
  DiskOnlyScope& operator=(const DiskOnlyScope&) = delete;
};

// Must be called on the main thread. The promise is held by a shared pointer because std::function
// needs a copyable callable and QPromise can only be moved.
QFuture<QImage> ImageCacheService::runAsync(std::function<QImage()> work, const CancellationToken& token) {
  Q_ASSERT(isMainThread());
  auto promise = std::make_shared<QPromise<QImage>>();
  QFuture<QImage> future = promise->future();
  promise->start();
  start(std::move(work), token, [promise = std::move(promise)](detail::Outcome<QImage> outcome) mutable {
    detail::finishOnMainThread(std::move(promise), std::move(outcome));
  });
  return future;
}

// The work may run twice, and the second run starts from the beginning, so it has to be
// repeatable. The finish callback is called once, by whichever run completes.
void ImageCacheService::start(std::function<QImage()> work, const CancellationToken& token,
                              std::function<void(detail::Outcome<QImage>)> finish) {
  startInBackground(pool_, [this, work = std::move(work), token, finish = std::move(finish)]() mutable {
    // Each run checks for cancellation first, so work cancelled while queued yields a null image
    // without starting.
    auto picture = [work = std::move(work), token] { return token.isCancelled() ? QImage() : work(); };
    detail::Outcome<QImage> decoded;
    try {
      const DiskOnlyScope diskOnly;
      decoded.value = picture();
    } catch (const NeedsNetwork&) {
      startInBackground(downloadPool_, [picture = std::move(picture), finish = std::move(finish)]() mutable {
        finish(detail::outcomeOf(picture));
      });
      // The second run now owns the callback, so this one must not reach the call below.
      return;
    } catch (...) {
      // Other exceptions are carried to the callback, so they do not escape into the pool thread.
      decoded.error = std::current_exception();
    }
    finish(std::move(decoded));
  });
}

// The first caller for a key does the work on its own thread, and the others block until it is
// done. If the work throws, all of them get a null image instead of the exception.
QImage ImageCacheService::coalesced(QHash<QString, SharedResult>& inFlight, const QString& key,
                                    const QString& traceLine, const std::function<QImage()>& work) {
  // The decoding pool neither waits for another caller's download nor makes others wait for
  // work it may have to give up; what it can do from disk it does on its own.
  if (diskOnly_) return work();
  std::promise<QImage> promise;
  SharedResult running;
  {
    // Looking up and inserting under one lock keeps two callers from both starting the work.
    std::lock_guard lock(mutex_);
    if (const auto found = inFlight.constFind(key); found != inFlight.constEnd()) {
      running = *found;
    } else {
      inFlight.insert(key, promise.get_future().share());
    }
  }
  // Waits with the lock released, since the running work needs mutex_ to record failures and to
  // remove its entry.
  if (running.valid()) {
    imageCacheTrace(traceLine);
    return running.get();
  }
  QImage result;
  try {
    result = work();
  } catch (...) {
    result = QImage();
  }
  // The result is set before the entry goes, so a caller arriving in between gets it at once. The
  // entry must be removed, or later calls would keep receiving this result, even a null one.
  promise.set_value(result);
  std::lock_guard lock(mutex_);
  inFlight.remove(key);
  return result;
}

// Hosts on hold are counted among the transient failures. The cache figures are read after the
// lock is released, so the numbers need not belong to one moment.
ImageCacheService::MemoryUse ImageCacheService::memoryUse() const {
  int transientFailures = 0;
  {
    std::lock_guard lock(mutex_);
    transientFailures = int(transientFailures_.size() + unresolvedHosts_.size());
  }
  return {memoryCache_.count(),        thumbnailCache_.count(), noBGCache_.count(), memoryCache_.totalCost(),
          thumbnailCache_.totalCost(), noBGCache_.totalCost(),  transientFailures};
}

}  // namespace pellworth
