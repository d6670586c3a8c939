// The hand-overs of the PDF combiner that are waiting for the interface's
// answer: request identifier -> a one-slot queue of the outcome. An entry
// exists exactly while the HTTP request that made it is being answered.
//
// A hand-over is also held until a page takes it (TakePDFCombinerRequest):
// the event that announces it reaches only pages already listening, so a
// page that starts later takes it when it is ready, and of several pages
// only the first to take it applies it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "companions/combiner_request.h"
#include "core/error.h"

namespace quarvel {

// One request's outcome: empty until the interface reports. Written without
// blocking; a second report finds the slot full and is dropped.
class CombinerResultSlot {
 public:
  // False when the slot already holds an outcome.
  bool TryPut(Status result);
  // The outcome, or nothing when `limit` passed first.
  std::optional<Status> WaitFor(std::chrono::milliseconds limit);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Status> result_;
};

class CombinerWaiters {
 public:
  // Enters a fresh slot under "merge-" and the current time in nanoseconds
  // since 1970 (the next free number when two requests share a nanosecond);
  // gives the identifier.
  std::string Enter(std::shared_ptr<CombinerResultSlot> slot);
  // Enters `slot` as Enter does and holds `request` under the new identifier
  // for a page to take; gives the request with that identifier.
  PdfCombinerApplyRequest EnterHeld(std::shared_ptr<CombinerResultSlot> slot, PdfCombinerApplyRequest request);
  // The oldest held request no page has taken yet, now taken; nothing when
  // none waits.
  std::optional<PdfCombinerApplyRequest> Take();
  void Remove(const std::string& requestId);

  // CompletePDFCombinerApply: hands the interface's outcome to the waiting
  // request. The result is the outcome itself (the failure is the caller's
  // error too), or an error when no request waits under that identifier.
  Status Complete(const std::string& requestId, bool success, const std::string& message);

  // Puts `result` into every waiting slot (the program is ending).
  void ReleaseAll(const Status& result);

  size_t Count();

 private:
  std::mutex combinerApplyMu;  // guards combinerWaiters; never held while waiting
  std::map<std::string, std::shared_ptr<CombinerResultSlot>> combinerWaiters;
  // Held requests not taken yet, oldest first (also guarded by combinerApplyMu).
  std::deque<PdfCombinerApplyRequest> untaken_;

  std::string enterLocked(std::shared_ptr<CombinerResultSlot> slot);
};

}  // namespace quarvel
