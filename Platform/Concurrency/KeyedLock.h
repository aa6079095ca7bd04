/*
 * Keeps the keys in use in one set under one mutex. lock() waits until its key has left the set,
 * adds it and returns a Guard, whose destructor takes it out again and wakes the waiters. The
 * KeyedLock must outlive its guards.
 */
#pragma once

#include <QSet>
#include <QString>

#include <condition_variable>
#include <mutex>

namespace pellworth {

// Serialises work per key across threads: lock(key) waits while another holder has the key.
class KeyedLock {
 public:
  class Guard {
   public:
    Guard(KeyedLock& owner, QString key) : owner_(&owner), key_(std::move(key)) {}
    // The moved-from guard is left without an owner, so the key is released once.
    Guard(Guard&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), key_(std::move(other.key_)) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (owner_) owner_->release(key_);
    }

   private:
    KeyedLock* owner_;
    QString key_;
  };

  [[nodiscard]] Guard lock(const QString& key) {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return !held_.contains(key); });
    held_.insert(key);
    return Guard(*this, key);
  }

 private:
  void release(const QString& key) {
    {
      std::lock_guard lock(mutex_);
      held_.remove(key);
    }
    // Waiters for different keys share this condition, so waking just one could pick a thread
    // whose key is still held.
    released_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable released_;
  QSet<QString> held_;
};

}  // namespace pellworth
