/*
 * Lets copies of a handle share one State, whose mutex guards the flag; a handle without a State
 * never ends.
 */
#include "core/cancel_context.h"

#include <thread>

namespace quarvel {

CancelContext CancelContext::Make() {
  CancelContext c;
  c.state_ = std::make_shared<State>();
  return c;
}

void CancelContext::Cancel() const {
  if (!state_) return;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    state_->done = true;
  }
  state_->cv.notify_all();
}

bool CancelContext::Done() const {
  if (!state_) return false;
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->done;
}

bool CancelContext::WaitFor(std::chrono::milliseconds timeout) const {
  if (!state_) {
    std::this_thread::sleep_for(timeout);
    return false;
  }
  std::unique_lock<std::mutex> lock(state_->mu);
  // The flag is tested before sleeping, so a Cancel that came earlier is not missed.
  return state_->cv.wait_for(lock, timeout, [this] { return state_->done; });
}

}  // namespace quarvel
