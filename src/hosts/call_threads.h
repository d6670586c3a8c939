// Threads that run calls for a host, owned so that they can be waited for:
// a host's gateway and App must outlive every call still running on them.
// Each thread is joined (finished ones on the next Start, the rest in
// WaitUntilNone), so none is left touching the owner once it is gone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace quarvel {

class CallThreads {
 public:
  CallThreads() = default;
  CallThreads(const CallThreads&) = delete;
  CallThreads& operator=(const CallThreads&) = delete;
  // Waits for the threads still running.
  ~CallThreads() { WaitUntilNone(); }

  // Runs `work` on a thread of its own.
  void Start(std::function<void()> work);
  // Returns once every thread started so far (and any they started) has
  // ended. Callable from any thread but the started ones.
  void WaitUntilNone();
  // The same, giving up after `timeout`: true when none is left.
  bool WaitUntilNone(std::chrono::milliseconds timeout);
  // Threads started and not yet joined.
  size_t Count() const;

 private:
  void joinFinished(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mu_;
  std::condition_variable finishedOne_;
  std::map<uint64_t, std::thread> running_;
  std::vector<std::thread> finished_;  // ended, waiting to be joined
  uint64_t nextId_ = 0;
};

}  // namespace quarvel
