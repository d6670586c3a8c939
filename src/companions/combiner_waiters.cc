/*
 * Pairs each pending hand-over with a one-outcome slot, so that one thread can block on the result
 * while another delivers it. Entering gives a slot an identifier and may also queue its request
 * for a page; taking empties only the queue, so the slot stays reachable until it is removed. The
 * map and the queue share one mutex, while each slot has its own.
 */
#include "companions/combiner_waiters.h"

#include <cstdint>

#include "core/strings.h"

namespace quarvel {

bool CombinerResultSlot::TryPut(Status result) {
  std::lock_guard<std::mutex> lock(mu_);
  if (result_) return false;
  result_ = std::move(result);
  cv_.notify_all();
  return true;
}

std::optional<Status> CombinerResultSlot::WaitFor(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mu_);
  // The predicate is tested before sleeping and after every wake, so an outcome put in early
  // returns at once and a spurious wake does not; on time-out the copy returned is empty.
  cv_.wait_for(lock, limit, [this] { return result_.has_value(); });
  return result_;
}

// The caller must hold combinerApplyMu. If merge-500 is still entered, merge-501 is tried next, so
// no live entry is replaced.
std::string CombinerWaiters::enterLocked(std::shared_ptr<CombinerResultSlot> slot) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  std::string id;
  do {
    id = "merge-" + std::to_string(nanos++);
  } while (combinerWaiters.count(id) != 0);
  combinerWaiters.emplace(id, std::move(slot));
  return id;
}

std::string CombinerWaiters::Enter(std::shared_ptr<CombinerResultSlot> slot) {
  std::lock_guard<std::mutex> lock(combinerApplyMu);
  return enterLocked(std::move(slot));
}

PdfCombinerApplyRequest CombinerWaiters::EnterHeld(std::shared_ptr<CombinerResultSlot> slot,
                                                   PdfCombinerApplyRequest request) {
  std::lock_guard<std::mutex> lock(combinerApplyMu);
  // Entry and queueing happen under one lock, so no page can take a request whose identifier has
  // no waiter yet.
  request.RequestID = enterLocked(std::move(slot));
  untaken_.push_back(request);
  return request;
}

std::optional<PdfCombinerApplyRequest> CombinerWaiters::Take() {
  std::lock_guard<std::mutex> lock(combinerApplyMu);
  if (untaken_.empty()) return std::nullopt;
  PdfCombinerApplyRequest request = std::move(untaken_.front());
  untaken_.pop_front();
  return request;
}

void CombinerWaiters::Remove(const std::string& requestId) {
  std::lock_guard<std::mutex> lock(combinerApplyMu);
  combinerWaiters.erase(requestId);
  // A request answered (or timed out) before any page took it is no longer offered.
  std::erase_if(untaken_, [&](const PdfCombinerApplyRequest& r) { return r.RequestID == requestId; });
}

Status CombinerWaiters::Complete(const std::string& requestId, bool success,
                                 const std::string& message) {
  const std::string id = TrimSpace(requestId);
  if (id.empty()) return Error("Ostrel PDF 연동 요청 ID가 없습니다");
  Status result;
  if (!success) {
    result = Error(TrimSpace(message).empty() ? std::string("Quarvel 적용에 실패했습니다") : message);
  }
  std::shared_ptr<CombinerResultSlot> slot;
  {
    std::lock_guard<std::mutex> lock(combinerApplyMu);
    auto it = combinerWaiters.find(id);
    if (it == combinerWaiters.end()) {
      return Error("만료되었거나 존재하지 않는 Ostrel PDF 연동 요청입니다");
    }
    // The copied pointer keeps the slot alive after the lock is dropped, even if Remove erases the
    // entry meanwhile.
    slot = it->second;
  }
  slot->TryPut(result);
  return result;
}

void CombinerWaiters::ReleaseAll(const Status& result) {
  std::lock_guard<std::mutex> lock(combinerApplyMu);
  for (auto& [id, slot] : combinerWaiters) slot->TryPut(result);
}

size_t CombinerWaiters::Count() {
  std::lock_guard<std::mutex> lock(combinerApplyMu);
  return combinerWaiters.size();
}

}  // namespace quarvel
