// A cancellation context: a signal that one thread ends and others test or
// wait on. A default-constructed handle is a context that never ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quarvel {

class CancelContext {
 public:
  // A context that never ends.
  CancelContext() = default;
  // A fresh context that ends when Cancel() is called on it or on a copy.
  static CancelContext Make();

  // Ends the context; safe from any thread and more than once. No effect on
  // a context that never ends.
  void Cancel() const;
  bool Done() const;
  // Waits until the context ends or `timeout` passes; true when it ended.
  bool WaitFor(std::chrono::milliseconds timeout) const;

 private:
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace quarvel
