#pragma once

#include <atomic>
#include <memory>

namespace pellworth {

// A cheap, copyable cancellation flag shared by every copy. Work checks isCancelled() at
// each step. A default-constructed token is never cancelled (cancel() on it does nothing);
// create() makes a live one.
class CancellationToken {
 public:
  CancellationToken() = default;

  static CancellationToken create() {
    CancellationToken token;
    token.flag_ = std::make_shared<std::atomic<bool>>(false);
    return token;
  }

  void cancel() const {
    if (flag_) flag_->store(true, std::memory_order_release);
  }
  bool isCancelled() const { return flag_ && flag_->load(std::memory_order_acquire); }
  // Whether cancel() can ever take effect (false for a default-constructed token).
  bool canBeCancelled() const { return flag_ != nullptr; }

  friend bool operator==(const CancellationToken& a, const CancellationToken& b) {
    return a.flag_ == b.flag_;
  }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace pellworth
