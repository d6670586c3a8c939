// A fixed set of threads that typeset spines for every caller at once: a
// cover's 999 spines and the page's single spines share them, so however many
// calls arrive together, no more spines are set at a time than there are
// workers (and no more threads' memory pools fill). Callers take turns: each
// worker takes the next job of the next waiting caller.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quarvel {

class SpineWorkers {
 public:
  // `threads` workers (at least 1), started with the first job.
  explicit SpineWorkers(unsigned threads);
  // Finishes the jobs given, then stops the workers.
  ~SpineWorkers();
  SpineWorkers(const SpineWorkers&) = delete;
  SpineWorkers& operator=(const SpineWorkers&) = delete;

  // Runs job(0) ... job(count - 1), each once, on the workers and returns
  // when all have ended. `job` must not throw, nor wait for jobs of these
  // workers. When no thread can be started, the jobs run on the caller's
  // thread.
  void Run(size_t count, const std::function<void(size_t)>& job);

 private:
  struct Batch {
    const std::function<void(size_t)>* job;
    size_t count;
    size_t next = 0;
    size_t done = 0;
    std::condition_variable finished;
  };
  void start();
  void work();

  const unsigned wanted_;
  std::once_flag started_;
  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<Batch*> batches_;  // callers with jobs not yet taken
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The program's workers, one per core, for the life of the process.
SpineWorkers& ProcessSpineWorkers();

}  // namespace quarvel
