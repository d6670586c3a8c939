#include "hosts/call_threads.h"

#include <utility>

namespace quarvel {

void CallThreads::Start(std::function<void()> work) {
  std::unique_lock<std::mutex> lock(mu_);
  joinFinished(lock);
  const uint64_t id = nextId_++;
  // The thread cannot take itself out of running_ before it is put there:
  // both happen under mu_.
  running_[id] = std::thread([this, id, work = std::move(work)]() mutable {
    work();
    work = nullptr;  // what the work held goes before the owner may
    std::lock_guard<std::mutex> done(mu_);
    auto it = running_.find(id);
    finished_.push_back(std::move(it->second));
    running_.erase(it);
    finishedOne_.notify_all();
  });
}

void CallThreads::WaitUntilNone() {
  std::unique_lock<std::mutex> lock(mu_);
  while (!running_.empty() || !finished_.empty()) {
    finishedOne_.wait(lock, [this] { return !finished_.empty(); });
    joinFinished(lock);
  }
}

bool CallThreads::WaitUntilNone(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock<std::mutex> lock(mu_);
  while (!running_.empty() || !finished_.empty()) {
    if (!finishedOne_.wait_until(lock, deadline, [this] { return !finished_.empty(); })) return false;
    joinFinished(lock);
  }
  return true;
}

size_t CallThreads::Count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return running_.size() + finished_.size();
}

// Joins the threads that have ended, without holding the lock: an ending
// thread takes it last.
void CallThreads::joinFinished(std::unique_lock<std::mutex>& lock) {
  std::vector<std::thread> ended;
  ended.swap(finished_);
  if (ended.empty()) return;
  lock.unlock();
  for (std::thread& t : ended) t.join();
  lock.lock();
}

}  // namespace quarvel
