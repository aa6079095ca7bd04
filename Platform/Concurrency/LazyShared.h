#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace pellworth {

// A value opened on first use and shared (a read-only file's handle). The lock is held over memory
// only: `open` runs outside it, so a caller never waits for another thread's opening. Callers that
// find none each open one and the first opened is kept, so only for values that may be opened
// twice. An empty value (nothing opened) is kept too, until reset() or replace().
template <typename T>
class LazyShared {
 public:
  using Open = std::function<std::shared_ptr<T>()>;

  explicit LazyShared(Open open) : open_(std::move(open)) {}
  LazyShared(const LazyShared&) = delete;
  LazyShared& operator=(const LazyShared&) = delete;

  std::shared_ptr<T> get() {
    for (;;) {
      quint64 asked = 0;
      {
        const std::lock_guard lock(mutex_);
        if (loaded_) return value_;
        asked = generation_;
      }
      const std::shared_ptr<T> opened = open_();  // dropped after the lock below, if not kept
      const std::lock_guard lock(mutex_);
      if (loaded_) return value_;
      // A reset while this opened may have replaced the file: what this opened is not kept.
      if (generation_ != asked) continue;
      value_ = opened;
      loaded_ = true;
      return value_;
    }
  }

  // The next get() opens anew; holders keep what they hold.
  void reset() { exchange(nullptr, false); }

  void replace(std::shared_ptr<T> value) { exchange(std::move(value), true); }

 private:
  void exchange(std::shared_ptr<T> value, bool loaded) {
    {
      const std::lock_guard lock(mutex_);
      value_.swap(value);
      loaded_ = loaded;
      ++generation_;
    }
    // `value` now holds the one replaced, freed here outside the lock (closing a file).
  }

  const Open open_;
  std::mutex mutex_;
  std::shared_ptr<T> value_;
  bool loaded_ = false;
  quint64 generation_ = 0;
};

}  // namespace pellworth
