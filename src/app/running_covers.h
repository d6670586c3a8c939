// The cover calls running now, each with a cancel signal of its own. Closing
// the program cancels them all and waits for them to end, so that each call
// removes its own temporary files before the process goes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "core/cancel_context.h"

namespace quarvel {

class RunningCovers {
 public:
  // One running call: listed from its making until it goes out of scope.
  class Call {
   public:
    Call(RunningCovers& owner, CancelContext cancel);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    bool cancelled() const { return cancel_.Done(); }

   private:
    RunningCovers& owner_;
    CancelContext cancel_;
  };

  // Lists a new call (`auto call = covers.Begin();`); after CancelAll the
  // call starts cancelled.
  Call Begin() { return Call(*this, CancelContext::Make()); }
  // Cancels every running call and every later one.
  void CancelAll();
  // Waits until no call runs or `timeout` passes; true when none runs.
  bool WaitUntilNone(std::chrono::milliseconds timeout);
  size_t Count() const;

 private:
  friend class Call;
  void add(const Call* call, const CancelContext& cancel);
  void remove(const Call* call);

  mutable std::mutex mu_;
  std::condition_variable none_;
  std::map<const Call*, CancelContext> calls_;
  bool closing_ = false;
};

}  // namespace quarvel
