#pragma once

#include <memory>
#include <mutex>

namespace pellworth {

// The process-wide instance of a service, made on first use. The end of the process never
// destroys it (work still on a pool then would meet a destroyed service); the application
// releases it on quit once no work runs. A use after the release makes a new one.
template <typename T>
class SharedInstance {
 public:
  SharedInstance() = default;
  SharedInstance(const SharedInstance&) = delete;
  SharedInstance& operator=(const SharedInstance&) = delete;
  // Deliberately leaves the instance alive: only release() destroys it.
  ~SharedInstance() = default;

  // The instance, made by `make()` (a std::unique_ptr<T>) when there is none; an exception of
  // `make` leaves none, so the next call tries again.
  template <typename Make>
  T& get(Make make) {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = make().release();
    return *instance_;
  }
  // The instance when one was made, else null.
  T* existing() const {
    std::lock_guard lock(mutex_);
    return instance_;
  }
  // Destroys the instance (outside the lock, so its destructor may use other shared services).
  void release() {
    std::unique_ptr<T> released;
    {
      std::lock_guard lock(mutex_);
      released.reset(instance_);
      instance_ = nullptr;
    }
  }

 private:
  mutable std::mutex mutex_;
  T* instance_ = nullptr;
};

}  // namespace pellworth
