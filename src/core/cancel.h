// A cancellation signal: one thread ends it, others test it or wait on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quarvel {

class CancelContext {
 public:
  void Cancel() {
    std::lock_guard<std::mutex> lock(mu_);
    done_ = true;
    cv_.notify_all();
  }
  bool Done() const {
    std::lock_guard<std::mutex> lock(mu_);
    return done_;
  }
  // Waits until cancelled or `timeout` passes; true when cancelled.
  template <class Rep, class Period>
  bool WaitFor(std::chrono::duration<Rep, Period> timeout) const {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return done_; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool done_ = false;
};

// A queue that holds at most one value: one side puts once, the other waits.
template <class T>
class OneSlot {
 public:
  // Puts the value unless one is already there; false when the slot was full.
  bool Put(T value) {
    std::lock_guard<std::mutex> lock(mu_);
    if (full_) return false;
    value_ = std::move(value);
    full_ = true;
    cv_.notify_all();
    return true;
  }
  // Waits up to `timeout` for the value; false on timeout.
  template <class Rep, class Period>
  bool TakeFor(std::chrono::duration<Rep, Period> timeout, T& out) {
    std::unique_lock<std::mutex> lock(mu_);
    if (!cv_.wait_for(lock, timeout, [&] { return full_; })) return false;
    out = std::move(value_);
    return true;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool full_ = false;
  T value_{};
};

}  // namespace quarvel
