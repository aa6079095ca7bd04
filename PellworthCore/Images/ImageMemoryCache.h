#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <mutex>

namespace pellworth {

// A thread-safe in-memory image cache with a count limit and a total cost limit (0 means
// no limit). Once either is exceeded the least recently used entries are evicted.
class ImageMemoryCache {
 public:
  ImageMemoryCache() = default;
  ImageMemoryCache(const ImageMemoryCache&) = delete;
  ImageMemoryCache& operator=(const ImageMemoryCache&) = delete;

  void setLimits(int countLimit, qint64 totalCostLimit);

  // The image under `key`, or a null image; a hit counts as a use.
  QImage object(const QString& key) const;
  void insert(const QString& key, const QImage& image, qint64 cost);
  void clear();

  int count() const;
  qint64 totalCost() const;

 private:
  struct Entry {
    QString key;
    QImage image;
    qint64 cost;
  };
  void evictLocked();

  mutable std::mutex mutex_;
  mutable std::list<Entry> entries_;  // most recently used first
  QHash<QString, std::list<Entry>::iterator> index_;
  int countLimit_ = 0;
  qint64 costLimit_ = 0;
  qint64 totalCost_ = 0;
};

}  // namespace pellworth
