/*
 * Finds the picture for a URL in memory, then on disk, then over the network, and remembers
 * failures so that a failing address is not asked again at once. The two lookup methods pass the
 * cache key and file down to fetchFromNetwork(), which stores a success under them, whichever URL
 * supplied it. Permanent failures are kept in a set and as files, transient ones in a map of
 * expiry times. The failure tables are guarded by mutex_, which is released before file or network
 * access.
 */
#include "Images/ImageCacheService.h"

#include "Images/ImageCacheTrace.h"
#include "Images/ImageDecoders.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace pellworth {

namespace {

// Far above any real picture; a larger answer is refused as it arrives.
constexpr qint64 kMaxPictureBytes = qint64(16) << 20;

// Writes the shortest text that reads back as the same double, so parseFailureRecord() recovers
// the exact moment.
QString failureRecordText(double moment) { return QString::number(moment, 'f', QLocale::FloatingPointShortest); }

// Exactly one finite decimal number, nothing around it.
std::optional<double> parseFailureRecord(const QByteArray& data) {
  static const QRegularExpression number(
      QRegularExpression::anchoredPattern(QStringLiteral("[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?")));
  const QString text = QString::fromUtf8(data);
  // Converting back to bytes exposes malformed UTF-8, which decoding replaces silently.
  if (text.toUtf8() != data || !number.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  // Text of the right form can still be too large for a double, such as "1e999".
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// Covers set pictures on the catalog host only. A URL ending in "/media/sets/1234-1.jpg" gives the
// name "1234-1", and so the fallback base followed by "/ItemImage/SN/0/1234-1.png".
std::optional<QString> ImageCacheService::brickLinkFallbackURL(const QString& url) const {
  if (!url.contains(configuration_.catalogImageHost + QStringLiteral("/media/sets/"))) return std::nullopt;
  QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
  if (const auto dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0) name.truncate(dot);
  if (name.isEmpty()) return std::nullopt;
  return configuration_.fallbackImageBaseURL + QStringLiteral("/ItemImage/SN/0/") + name + QStringLiteral(".png");
}

// A URL recorded as failed ends the search unless it has a fallback, in which case only the
// fallback is asked. A null image means that no source gave a picture or that the caller
// cancelled.
QImage ImageCacheService::image(const QString& url, const CancellationToken& token) {
  const QString key = cacheKey(url);
  if (QImage cached = memoryCache_.object(key); !cached.isNull()) {
    imageCacheTrace(QStringLiteral("image(for:) memory hit ") + traceURL(url));
    return cached;
  }
  const QString file = QDir(diskCacheURL_).filePath(key);
  if (QImage stored = readImage(file); !stored.isNull()) {
    // Copies the disk picture into memory, so that the next lookup can skip reading and decoding.
    storeInMemory(stored, key);
    imageCacheTrace(QStringLiteral("image(for:) disk hit ") + traceURL(url));
    return stored;
  }
  bool primaryFailed = false;
  if (isFailed(url)) {
    imageCacheTrace(QStringLiteral("⚠️ image(for:) negative cache hit ") + traceURL(url));
    if (!brickLinkFallbackURL(url)) return {};
    imageCacheTrace(QStringLiteral("image(for:) primary failed but has BrickLink fallback ") + traceURL(url));
    primaryFailed = true;
  }
  // Callers that want the same URL share one download. Capturing by reference is enough because
  // coalesced() runs the work before it returns.
  const QImage result = coalesced(inFlightTasks_, url, QStringLiteral("image(for:) coalescing ") + traceURL(url), [&] {
    imageCacheTrace(QStringLiteral("image(for:) fetching %1 [semaphore: %2/%3]")
                        .arg(traceURL(url))
                        .arg(fetchSemaphore_.availableCount())
                        .arg(kFetchLimit));
    return downloadTask(primaryFailed, url, key, file, token);
  });
  if (result.isNull())
    imageCacheTrace(QStringLiteral("⚠️ image(for:) fetch returned nil (all sources) ") + traceURL(url));
  return result;
}

// The fallback's picture is stored under the primary's key and file, so later lookups of the
// primary URL find it without another download.
QImage ImageCacheService::downloadTask(bool primaryFailed, const QString& url, const QString& key, const QString& file,
                                       const CancellationToken& token) {
  const std::optional<QString> fallback = brickLinkFallbackURL(url);
  if (primaryFailed) {
    if (!fallback) return {};
    imageCacheTrace(QStringLiteral("image(for:) trying BrickLink fallback ") + traceURL(url));
    return fetchFromNetwork(*fallback, key, file, token);
  }
  QImage result = fetchFromNetwork(url, key, file, token);
  // After a cancellation the null result says nothing about the primary, so the fallback is not
  // tried.
  if (result.isNull() && fallback && !token.isCancelled()) {
    imageCacheTrace(QStringLiteral("image(for:) trying BrickLink fallback ") + traceURL(url));
    result = fetchFromNetwork(*fallback, key, file, token);
  }
  return result;
}

// Whichever URL supplies the picture, it is cached under the first one's key. A failure recorded
// for the first URL stands for the whole list, so the others are not tried while it lasts. Unlike
// image(), this does not join a download of the same URL already under way.
QImage ImageCacheService::imageWithFallbacks(const QStringList& urls, const CancellationToken& token) {
  if (urls.isEmpty()) return {};
  const QString& primary = urls.first();
  const QString key = cacheKey(primary);
  const QString file = QDir(diskCacheURL_).filePath(key);
  if (QImage cached = memoryCache_.object(key); !cached.isNull()) return cached;
  if (QImage stored = readImage(file); !stored.isNull()) {
    storeInMemory(stored, key);
    return stored;
  }
  if (isFailed(primary)) return {};
  for (const QString& url : urls) {
    if (isFailed(url)) continue;
    if (QImage fetched = fetchFromNetwork(url, key, file, token); !fetched.isNull()) return fetched;
  }
  // A cancelled caller learnt nothing about the primary, so nothing is recorded.
  if (!token.isCancelled()) markFailed(primary, false);
  return {};
}

// Makes one download attempt and returns null if it fails. Failures that say something about the
// URL go through markFailed(); cancellation, being offline and an invalid URL leave no record.
QImage ImageCacheService::fetchFromNetwork(const QString& url, const QString& key, const QString& file,
                                           const CancellationToken& token) {
  const QUrl target(url, QUrl::StrictMode);
  if (!target.isValid() || target.isRelative()) {
    imageCacheTrace(QStringLiteral("⚠️ fetchFromNetwork: invalid URL: ") + url);
    return {};
  }
  // A download that cannot succeed fails before it waits for a permit, and again after: the
  // downloads ahead of it may have learnt meanwhile that its host does not resolve.
  if (isUnreachable(url, target)) return {};
  // Leaves disk-only work by exception before a permit is taken. start() catches it and repeats
  // the work on the download pool.
  if (diskOnly_) throw NeedsNetwork{};
  imageCacheTrace(QStringLiteral("fetchFromNetwork: waiting for semaphore %1 [available: %2, waiting: %3]")
                      .arg(traceURL(url))
                      .arg(fetchSemaphore_.availableCount())
                      .arg(fetchSemaphore_.waitingCount()));
  // A cancelled caller stops waiting; nothing is recorded for it.
  if (!fetchSemaphore_.waitBlocking(token)) {
    imageCacheTrace(QStringLiteral("fetchFromNetwork: cancelled ") + traceURL(url));
    return {};
  }
  imageCacheTrace(QStringLiteral("fetchFromNetwork: acquired semaphore %1 [available: %2]")
                      .arg(traceURL(url))
                      .arg(fetchSemaphore_.availableCount()));
  // Gives the permit back on each way out, exceptions included. It must stay below the wait: a
  // cancelled wait holds no permit to return.
  struct Release {
    AsyncSemaphore& gate;
    ~Release() { gate.signal(); }
  } release{fetchSemaphore_};

  // The cancellation may have arrived just as the permit was granted, and checking again spares
  // the request.
  if (token.isCancelled()) {
    imageCacheTrace(QStringLiteral("fetchFromNetwork: cancelled ") + traceURL(url));
    return {};
  }
  if (isUnreachable(url, target)) return {};
  HttpRequest request;
  request.url = target;
  request.timeoutMs = kResourceTimeoutMs;
  request.stallTimeoutMs = kRequestTimeoutMs;
  request.maxBodyBytes = kMaxPictureBytes;
  const HttpResult result = configuration_.transport->send(request, token);

  // Puts the whole host on hold, so that downloads queued for it fail in isUnreachable() without a
  // request of their own. The lock ends with this block because markFailed(), called below, takes
  // mutex_ itself.
  if (result.failure == HttpFailure::hostNotFound) {
    const double moment = now();
    std::lock_guard lock(mutex_);
    forgetExpiredFailures(moment);
    unresolvedHosts_.insert(target.host().toLower(), moment + kTransientFailureSeconds);
  }
  switch (result.failure) {
    case HttpFailure::none: break;
    case HttpFailure::cancelled:
      imageCacheTrace(QStringLiteral("fetchFromNetwork: cancelled ") + traceURL(url));
      return {};
    case HttpFailure::hostNotFound:
    case HttpFailure::timedOut:
    case HttpFailure::connection:
    case HttpFailure::tooLarge:
    case HttpFailure::other:
      imageCacheTrace(QStringLiteral("❌ fetchFromNetwork: network error %1 — %2").arg(result.errorText, traceURL(url)));
      markFailed(url, false);
      return {};
  }

  // The status below has a meaning for HTTP alone, so a reply obtained by another scheme, such as
  // "ftp", counts as a transient failure.
  const QString scheme = target.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    imageCacheTrace(QStringLiteral("⚠️ fetchFromNetwork: non-HTTP response ") + traceURL(url));
    markFailed(url, false);
    return {};
  }
  const int status = result.response.status;
  const QByteArray& body = result.response.body;
  if (status == 200) {
    QImage decoded = QImage::fromData(body);
    if (!decoded.isNull()) {
      imageCacheTrace(QStringLiteral("fetchFromNetwork: success (%1 bytes) %2").arg(body.size()).arg(traceURL(url)));
      // Memory gets the decoded picture, while the disk gets the received bytes unchanged, which
      // avoids encoding them again.
      storeInMemory(decoded, key);
      writeFile(file, body);
      return decoded;
    }
    imageCacheTrace(QStringLiteral("⚠️ fetchFromNetwork: invalid image data (%1 bytes) %2")
                        .arg(body.size())
                        .arg(traceURL(url)));
    // A picture this build cannot decode is not a missing picture.
    markFailed(url, !lacksDecoderFor(body));
    return {};
  }
  imageCacheTrace(QStringLiteral("⚠️ fetchFromNetwork: HTTP %1 %2").arg(status).arg(traceURL(url)));
  // 404 and 410 mean that the picture is not there and are recorded for long. Other statuses, such
  // as 503, may pass and are recorded as transient.
  markFailed(url, status == 404 || status == 410);
  return {};
}

// More than a query: when the host is on hold it also records a transient failure for the URL, and
// it drops a hold that has run out.
bool ImageCacheService::isUnreachable(const QString& url, const QUrl& target) {
  if (configuration_.isOffline && configuration_.isOffline()) {
    // Nothing is learnt about the picture, so nothing is recorded: it loads once the network is back.
    imageCacheTrace(QStringLiteral("fetchFromNetwork: offline ") + traceURL(url));
    return true;
  }
  const QString host = target.host().toLower();
  {
    // The scope ends before markFailed() is called, since that locks mutex_ too.
    std::lock_guard lock(mutex_);
    const auto found = unresolvedHosts_.constFind(host);
    if (found == unresolvedHosts_.constEnd()) return false;
    if (*found <= now()) {
      unresolvedHosts_.erase(found);
      return false;
    }
  }
  imageCacheTrace(QStringLiteral("fetchFromNetwork: host does not resolve ") + traceURL(url));
  markFailed(url, false);
  return true;
}

// Asks the tables in memory first and the record file last. A valid record found on disk is
// entered in failedURLs_, so later checks of that URL need no file access.
bool ImageCacheService::isFailed(const QString& url) {
  {
    std::lock_guard lock(mutex_);
    if (failedURLs_.contains(url)) {
      imageCacheTrace(QStringLiteral("isFailed: in-memory permanent ") + traceURL(url));
      return true;
    }
    if (const auto found = transientFailures_.constFind(url); found != transientFailures_.constEnd()) {
      const double left = *found - now();
      if (left > 0) {
        imageCacheTrace(QStringLiteral("isFailed: transient (%1s left) %2").arg(qint64(left)).arg(traceURL(url)));
        return true;
      }
      transientFailures_.erase(found);
    }
  }
  const QString recordFile = QDir(negativeCacheURL_).filePath(cacheKey(url));
  QFile record(recordFile);
  if (!record.open(QIODevice::ReadOnly)) return false;
  const std::optional<double> moment = parseFailureRecord(record.readAll());
  record.close();
  // An unreadable record counts as no failure, so the URL is tried again.
  if (!moment) return false;
  const double age = now() - *moment;
  if (age > kPermanentFailureSeconds) {
    // Removing the outdated record gives the URL a fresh attempt.
    QFile::remove(recordFile);
    return false;
  }
  // The age is traced in whole days of 86400 seconds, so 200000 seconds show as 2d.
  imageCacheTrace(
      QStringLiteral("isFailed: on-disk permanent (%1d old) %2").arg(qint64(age / 86400)).arg(traceURL(url)));
  std::lock_guard lock(mutex_);
  failedURLs_.insert(url);
  return true;
}

// A permanent failure outlives the process through a file that holds the moment it happened, from
// which isFailed() works out its age. A transient one lives in memory only and holds the moment it
// ends.
void ImageCacheService::markFailed(const QString& url, bool permanent) {
  const double moment = now();
  if (permanent) {
    imageCacheTrace(QStringLiteral("⚠️ markFailed: permanently caching (30d) ") + traceURL(url, 80));
    {
      std::lock_guard lock(mutex_);
      failedURLs_.insert(url);
    }
    writeFile(QDir(negativeCacheURL_).filePath(cacheKey(url)), failureRecordText(moment).toUtf8());
    return;
  }
  imageCacheTrace(
      QStringLiteral("markFailed: transiently caching (%1s) %2").arg(kTransientFailureSeconds).arg(traceURL(url, 80)));
  std::lock_guard lock(mutex_);
  forgetExpiredFailures(moment);
  transientFailures_.insert(url, moment + kTransientFailureSeconds);
}

// The caller must hold mutex_. Sweeping at most once per kTransientFailureSeconds keeps a burst of
// failures from scanning both tables each time. Entries that expire between sweeps may stay,
// because the lookups compare the times themselves.
void ImageCacheService::forgetExpiredFailures(double moment) {
  if (moment < nextFailureSweep_) return;
  nextFailureSweep_ = moment + kTransientFailureSeconds;
  const auto expired = [moment](const auto& entry) { return entry.value() <= moment; };
  transientFailures_.removeIf(expired);
  unresolvedHosts_.removeIf(expired);
}

}  // namespace pellworth
