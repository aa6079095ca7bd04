#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace pellworth {

// A cheap, copyable cancellation flag shared by every copy. Work checks isCancelled() at
// each step. A default-constructed token is never cancelled (cancel() on it does nothing);
// create() makes a live one.
class CancellationToken {
 public:
  using Callback = std::function<void()>;

  CancellationToken() = default;

  static CancellationToken create() {
    CancellationToken token;
    token.state_ = std::make_shared<State>();
    return token;
  }

  // Sets the flag, then runs the registered callbacks once, on this thread.
  void cancel() const {
    if (!state_ || state_->cancelled.exchange(true, std::memory_order_acq_rel)) return;
    std::map<quint64, Callback> callbacks;
    {
      std::lock_guard lock(state_->mutex);
      callbacks.swap(state_->callbacks);
    }
    for (auto& [id, callback] : callbacks) callback();
  }
  bool isCancelled() const { return state_ && state_->cancelled.load(std::memory_order_acquire); }
  // Whether cancel() can ever take effect (false for a default-constructed token).
  bool canBeCancelled() const { return state_ != nullptr; }

  // Runs `callback` when the token is cancelled (on the cancelling thread), or at once on this
  // thread when it already is. Returns an id for removeCallback, 0 when nothing was registered.
  quint64 addCallback(Callback callback) const {
    if (!state_) return 0;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->cancelled.load(std::memory_order_acquire)) {
        const quint64 id = ++state_->lastId;
        state_->callbacks.emplace(id, std::move(callback));
        return id;
      }
    }
    callback();
    return 0;
  }
  // Drops a callback that has not run. One that is running already may still finish.
  void removeCallback(quint64 id) const {
    if (!state_ || id == 0) return;
    std::lock_guard lock(state_->mutex);
    state_->callbacks.erase(id);
  }

  friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.state_ == b.state_; }

 private:
  struct State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::map<quint64, Callback> callbacks;
    quint64 lastId = 0;
  };
  std::shared_ptr<State> state_;
};

}  // namespace pellworth
