/*
 * Lists live calls in a map under one mutex: a Call's constructor adds it by address, its
 * destructor erases it, and the last erasure wakes WaitUntilNone.
 */
#include "app/running_covers.h"

namespace quarvel {

RunningCovers::Call::Call(RunningCovers& owner, CancelContext cancel, bool alone)
    : owner_(owner), cancel_(std::move(cancel)) {
  refused_ = !owner_.add(this, cancel_, alone);
}

RunningCovers::Call::~Call() {
  if (!refused_) owner_.remove(this);
}

bool RunningCovers::add(const Call* call, const CancelContext& cancel, bool alone) {
  std::lock_guard<std::mutex> lock(mu_);
  // Tested under the lock that also inserts, so two lone calls cannot both pass.
  if (alone && !calls_.empty()) return false;
  if (closing_) cancel.Cancel();
  calls_.emplace(call, cancel);
  return true;
}

void RunningCovers::remove(const Call* call) {
  std::lock_guard<std::mutex> lock(mu_);
  calls_.erase(call);
  if (calls_.empty()) none_.notify_all();
}

void RunningCovers::CancelAll() {
  std::lock_guard<std::mutex> lock(mu_);
  // Set under the same lock as add, so a call is either in this loop or starts cancelled.
  closing_ = true;
  for (const auto& [call, cancel] : calls_) cancel.Cancel();
}

void RunningCovers::CancelRunning() {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& [call, cancel] : calls_) cancel.Cancel();
}

bool RunningCovers::WaitUntilNone(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mu_);
  return none_.wait_for(lock, timeout, [this] { return calls_.empty(); });
}

size_t RunningCovers::Count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return calls_.size();
}

}  // namespace quarvel
