#pragma once

#include "CancellationToken.h"
#include "Concurrency/AsyncSemaphore.h"
#include "Concurrency/MainThreadFutures.h"
#include "HttpTransport.h"
#include "Images/BackgroundRemovalStrategy.h"
#include "Images/ImageMemoryCache.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace pellworth {

class UserDefaults;

struct ImageCacheConfiguration {
  // The application folder, the image hosts of the user defaults (PellworthCoreSettingsKeys;
  // the public hosts when absent) and the process's NetworkReachability. The hosts are settings
  // so that a test or a mirror can stand in.
  static ImageCacheConfiguration fromDefaults(const UserDefaults& defaults);

  // The application folder; the four cache folders are made inside it.
  QString applicationFolder;
  std::shared_ptr<HttpTransport> transport;
  // Seconds since 1970: the clock of the failure records.
  std::function<double()> now;
  // The catalog's image host, whose set pictures ("<host>/media/sets/…") have a stand-in on
  // the item-image host at this base URL.
  QString catalogImageHost = QStringLiteral("cdn.rebrickable.com");
  QString fallbackImageBaseURL = QStringLiteral("https://img.bricklink.com");
  // Whether the machine is known to have no network: a download then fails at once. Never, when
  // not set.
  std::function<bool()> isOffline;
  // How long a background removal waits for a free processing slot.
  int processingSlotTimeoutMs = 2000;
  // The removal itself; ImageProcessing::removeBackground unless replaced.
  std::function<QImage(const QImage&, BackgroundRemovalStrategy)> removeBackground;
};

// The image pipeline behind every catalog picture: memory caches, four versioned folders
// on disk, downloads with request coalescing and a negative cache, thumbnails and
// background-free pictures. The blocking operations run on worker threads (the *Async
// forms run them on the service's own pool); the cached* lookups never wait and serve the
// main thread. A null QImage means "no picture".
class ImageCacheService {
 public:
  static constexpr int kCacheVersion = 3;
  static constexpr int kFetchLimit = 8;
  // A download ends after this long without a byte arriving, and after kResourceTimeoutMs in all.
  static constexpr int kRequestTimeoutMs = 15000;
  static constexpr int kResourceTimeoutMs = 30000;
  static constexpr int kProcessingLimit = 4;
  static constexpr double kTransientFailureSeconds = 30;
  static constexpr double kPermanentFailureSeconds = 2592000;  // 30 days
  static constexpr qint64 kThumbnailCost = 80 * 60 * 4;

  // The process-wide service, made on first use from the user defaults and the
  // application folder.
  static ImageCacheService& shared();
  // The shared service when it was made, else null (quitting asks without making one).
  static ImageCacheService* sharedIfMade();
  // Destroys the shared service (its pool drained first); the application calls it on quit.
  static void releaseShared();

  explicit ImageCacheService(ImageCacheConfiguration configuration);
  ~ImageCacheService();
  ImageCacheService(const ImageCacheService&) = delete;
  ImageCacheService& operator=(const ImageCacheService&) = delete;

  // Memory lookups, any thread.
  QImage cachedImage(const QString& url) const;
  QImage cachedThumbnail(const QString& url, std::optional<BackgroundRemovalStrategy> strategy) const;
  QImage cachedBackgroundRemovedImage(const QString& url, BackgroundRemovalStrategy strategy) const;

  // Blocking operations, worker threads only.
  // A cancelled `token` stops the caller's wait for a permit and the download it runs.
  QImage image(const QString& url, const CancellationToken& token = {});
  QImage imageWithFallbacks(const QStringList& urls, const CancellationToken& token = {});
  QImage thumbnail(const QString& url, std::optional<BackgroundRemovalStrategy> strategy);
  QImage backgroundRemovedImage(const QString& url, BackgroundRemovalStrategy strategy);
  QImage backgroundRemovedImageWithFallbacks(const QStringList& urls, BackgroundRemovalStrategy strategy);
  void clearAll();
  qint64 diskUsage() const;

  // Runs `work` (calls of the blocking operations) off the calling thread: first on the decoding
  // pool from the memory and disk caches alone, so a kept picture is drawn whatever the network
  // does; when it needs a download, again on the download pool (so it must be safe to run twice).
  // A cancelled `token` ends work not yet started with no picture. The future finishes on the
  // main thread (detail::finishOnMainThread), where its watchers and continuations run: the main
  // thread must turn its event loop for it, never block waiting on it. Main thread only: the
  // future's last reference frees its picture, and a worker holding one would free it there,
  // ordered after the main thread's write only inside Qt.
  QFuture<QImage> runAsync(std::function<QImage()> work, const CancellationToken& token = {});
  // Whether a pool is working (a tool that photographs windows waits until none is).
  bool isWorking() const { return pool_.activeThreadCount() > 0 || downloadPool_.activeThreadCount() > 0; }
  // The decoding pool, then the download pool: what quitting drains with the others, in this
  // order (decoding work may hand over to the download pool, never back).
  QList<QThreadPool*> pools() { return {&pool_, &downloadPool_}; }

  // FNV-1a 64 of the UTF-8 bytes, lowercase hexadecimal without leading zeros.
  static QString cacheKey(const QString& text);
  static QString thumbnailKey(const QString& url, std::optional<BackgroundRemovalStrategy> strategy);
  static QString backgroundFreeKey(const QString& url, BackgroundRemovalStrategy strategy);
  static void removeOldCacheVersions(const QString& baseFolder, int currentVersion);

  // The item-image stand-in of a catalog set picture, if the URL is one.
  std::optional<QString> brickLinkFallbackURL(const QString& url) const;

  QString diskCacheFolder() const { return diskCacheURL_; }
  QString negativeCacheFolder() const { return negativeCacheURL_; }
  QString thumbnailFolder() const { return thumbnailDiskURL_; }
  QString backgroundFreeFolder() const { return noBGDiskURL_; }

  struct MemoryUse {
    int images, thumbnails, backgroundFree;
    qint64 imagesCost, thumbnailsCost, backgroundFreeCost;
    // Failed downloads and unresolved hosts held until their retry time.
    int transientFailures;
  };
  MemoryUse memoryUse() const;

 private:
  using SharedResult = std::shared_future<QImage>;

  // Thrown on the decoding pool where the work would wait for the network; runAsync then runs
  // the work on the download pool.
  struct NeedsNetwork {};
  // Set while work runs on the decoding pool: no download starts and no other caller's result
  // is waited for there.
  static thread_local bool diskOnly_;
  struct DiskOnlyScope;
  // Runs `work` on the decoding pool, and on the download pool when it needs the network; hands
  // what it made, or the exception it threw, to `finish` on the pool that ran it last.
  void start(std::function<QImage()> work, const CancellationToken& token,
             std::function<void(detail::Outcome<QImage>)> finish);

  // Fetching.
  QImage downloadTask(bool primaryFailed, const QString& url, const QString& key, const QString& file,
                      const CancellationToken& token);
  QImage fetchFromNetwork(const QString& url, const QString& key, const QString& file,
                          const CancellationToken& token = {});
  bool isFailed(const QString& url);
  void markFailed(const QString& url, bool permanent);
  // Whether a download from `url` cannot succeed now: no network, or its host did not resolve
  // within the last kTransientFailureSeconds.
  bool isUnreachable(const QString& url, const QUrl& target);
  // Forgets the transient failures whose time has passed, at most once per such time: one not
  // asked for again would otherwise be held until quit, a few for every page visited offline.
  // Called with mutex_ held.
  void forgetExpiredFailures(double moment);

  // Thumbnails and removal.
  QImage generateThumbnail(const QString& url, const QString& key, const QString& file,
                           std::optional<BackgroundRemovalStrategy> strategy);
  QImage loadWithoutMemCache(const QString& url);
  QImage processAndCache(const QImage& image, const QString& key, const QString& file,
                         BackgroundRemovalStrategy strategy);
  bool acquireProcessingSlot();
  void storeThumbnail(const QImage& thumbnail, const QString& key, const QString& file);
  void storeBackgroundRemovedImage(const QImage& image, const QString& key);

  // Stores.
  void storeInMemory(const QImage& image, const QString& key);
  static QImage readImage(const QString& file);
  static void writeFile(const QString& file, const QByteArray& data);
  static void writePNG(const QString& file, const QImage& image);
  double now() const { return configuration_.now(); }

  // Runs `work` once per key while others asking for the same key wait for its result.
  QImage coalesced(QHash<QString, SharedResult>& inFlight, const QString& key, const QString& traceLine,
                   const std::function<QImage()>& work);

  const ImageCacheConfiguration configuration_;

  ImageMemoryCache memoryCache_;
  ImageMemoryCache thumbnailCache_;
  ImageMemoryCache noBGCache_;
  QString diskCacheURL_;
  QString negativeCacheURL_;
  QString noBGDiskURL_;
  AsyncSemaphore fetchSemaphore_{kFetchLimit};
  AsyncSemaphore processingSemaphore_{kProcessingLimit};
  QString thumbnailDiskURL_;

  mutable std::mutex mutex_;  // guards the six members below; never held across I/O
  QSet<QString> failedURLs_;
  QHash<QString, SharedResult> inFlightTasks_;
  QHash<QString, SharedResult> inFlightThumbnails_;
  QHash<QString, double> transientFailures_;
  QHash<QString, double> unresolvedHosts_;  // host → expiry, like transientFailures_
  double nextFailureSweep_ = 0;

  // Picture work has pools of its own, off the background pool whose threads list queries need:
  // one that decodes and processes what is on disk and never waits for the network (sharing the
  // compute budget with the background pool), and one whose threads wait for downloads (the lane
  // of the pictures). ~ImageCacheService waits for both.
  ComputePool pool_{QStringLiteral("ImageDecoding")};
  QThreadPool downloadPool_;
};

}  // namespace pellworth
