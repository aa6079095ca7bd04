/*
 * Keeps images in a list ordered by use, with a hash from key to list position, so lookups and
 * evictions need no search. The public methods lock mutex_; evictLocked relies on its caller
 * holding it.
 */
#include "Images/ImageMemoryCache.h"

namespace pellworth {

void ImageMemoryCache::setLimits(int countLimit, qint64 totalCostLimit) {
  std::lock_guard lock(mutex_);
  countLimit_ = countLimit;
  costLimit_ = totalCostLimit;
  evictLocked();
}

QImage ImageMemoryCache::object(const QString& key) const {
  std::lock_guard lock(mutex_);
  const auto found = index_.constFind(key);
  if (found == index_.constEnd()) return {};
  // Splicing moves the node without invalidating its iterator, so index_ stays correct.
  entries_.splice(entries_.begin(), entries_, *found);
  return (*found)->image;
}

void ImageMemoryCache::insert(const QString& key, const QImage& image, qint64 cost) {
  std::lock_guard lock(mutex_);
  if (const auto found = index_.find(key); found != index_.end()) {
    totalCost_ -= (*found)->cost;
    entries_.erase(*found);
    index_.erase(found);
  }
  entries_.push_front({key, image, cost});
  index_.insert(key, entries_.begin());
  totalCost_ += cost;
  evictLocked();
}

void ImageMemoryCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  index_.clear();
  totalCost_ = 0;
}

int ImageMemoryCache::count() const {
  std::lock_guard lock(mutex_);
  return int(entries_.size());
}

qint64 ImageMemoryCache::totalCost() const {
  std::lock_guard lock(mutex_);
  return totalCost_;
}

// Drops entries from the back until both limits hold. An image dearer than the whole cost limit
// empties the cache and then goes itself: cost 150 under a limit of 100 leaves nothing.
void ImageMemoryCache::evictLocked() {
  while (!entries_.empty() &&
         ((countLimit_ > 0 && int(entries_.size()) > countLimit_) || (costLimit_ > 0 && totalCost_ > costLimit_))) {
    const Entry& oldest = entries_.back();
    totalCost_ -= oldest.cost;
    // The key is read from the node, so this must come before pop_back.
    index_.remove(oldest.key);
    entries_.pop_back();
  }
}

}  // namespace pellworth
