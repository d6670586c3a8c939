#include "spine/spine_workers.h"

#include <algorithm>
#include <system_error>

namespace quarvel {

SpineWorkers::SpineWorkers(unsigned threads) : wanted_(std::max(threads, 1u)) {}

SpineWorkers::~SpineWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  waiting_.notify_all();
  for (auto& t : threads_) t.join();
}

void SpineWorkers::start() {
  std::call_once(started_, [this] {
    for (unsigned i = 0; i < wanted_; ++i) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // fewer workers, or none: then callers run their own jobs
      }
    }
  });
}

void SpineWorkers::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    waiting_.wait(lock, [this] { return stop_ || !batches_.empty(); });
    if (batches_.empty()) return;
    Batch* batch = batches_.front();
    batches_.pop_front();
    const size_t index = batch->next++;
    // Back in line behind the other callers while it has jobs left.
    if (batch->next < batch->count) batches_.push_back(batch);
    lock.unlock();
    (*batch->job)(index);
    lock.lock();
    if (++batch->done == batch->count) batch->finished.notify_all();
  }
}

void SpineWorkers::Run(size_t count, const std::function<void(size_t)>& job) {
  if (count == 0) return;
  start();
  if (threads_.empty()) {
    for (size_t i = 0; i < count; ++i) job(i);
    return;
  }
  Batch batch{&job, count};
  std::unique_lock<std::mutex> lock(mutex_);
  batches_.push_back(&batch);
  waiting_.notify_all();
  batch.finished.wait(lock, [&batch] { return batch.done == batch.count; });
}

SpineWorkers& ProcessSpineWorkers() {
  // Never destroyed: the workers wait for jobs until the process ends.
  static SpineWorkers* workers =
      new SpineWorkers(std::max(std::thread::hardware_concurrency(), 1u));
  return *workers;
}

}  // namespace quarvel
