// The cover calls running now, each with a cancel signal of its own. Closing
// the program cancels them all and waits for them to end, so that each call
// removes its own temporary files before the process goes. A cover the user
// asks for runs alone: while one runs, a second is refused (not queued: it
// would wait minutes unseen behind the first, while its caller believes it
// runs), and the user's cancel stops the one running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string_view>

#include "core/cancel_context.h"

namespace quarvel {

// The answer to a cover asked for while another runs.
inline constexpr std::string_view kCoverBusy =
    "다른 표지를 만들고 있습니다. 그 작업이 끝나거나 취소된 뒤에 다시 시도해 주세요.";

class RunningCovers {
 public:
  // One running call: listed from its making until it goes out of scope.
  class Call {
   public:
    // `alone`: listed only when no other call runs (else refused()).
    Call(RunningCovers& owner, CancelContext cancel, bool alone = false);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    bool cancelled() const { return cancel_.Done(); }
    // True when the call was not listed because another ran; it must not run.
    bool refused() const { return refused_; }

   private:
    RunningCovers& owner_;
    CancelContext cancel_;
    bool refused_ = false;
  };

  // Lists a new call (`auto call = covers.Begin();`); after CancelAll the
  // call starts cancelled.
  Call Begin() { return Call(*this, CancelContext::Make()); }
  // Lists a new call only when none runs; check refused().
  Call BeginAlone() { return Call(*this, CancelContext::Make(), true); }
  // Cancels every running call and every later one.
  void CancelAll();
  // Cancels the calls running now; later ones run as usual.
  void CancelRunning();
  // Waits until no call runs or `timeout` passes; true when none runs.
  bool WaitUntilNone(std::chrono::milliseconds timeout);
  size_t Count() const;

 private:
  friend class Call;
  // False (nothing listed) when `alone` and another call runs.
  bool add(const Call* call, const CancelContext& cancel, bool alone);
  void remove(const Call* call);

  mutable std::mutex mu_;
  std::condition_variable none_;
  std::map<const Call*, CancelContext> calls_;
  bool closing_ = false;
};

}  // namespace quarvel
