/*
 * Limits how often progress reaches the listener. Copies of a watch share one Throttle, so their
 * reports count against the same gap.
 */
#include "cover/cover_watch.h"

#include <mutex>

namespace quarvel {

struct CoverWatch::Throttle {
  std::mutex mu;
  std::string stage;  // the stage of the last report passed on ("" before the first)
  std::chrono::steady_clock::time_point at;
};

Error CoverCancelledError() { return Error{ErrorKind::kCancelled, std::string(kCoverCancelled)}; }

CoverWatch::CoverWatch(CancelCheck cancelled, CoverProgressSink progress, Clock clock)
    : cancelled_(std::move(cancelled)),
      progress_(std::move(progress)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      throttle_(std::make_shared<Throttle>()) {}

void CoverWatch::report(std::string_view stage, size_t done, size_t total) const {
  // A default-made watch has no Throttle; this return keeps it from being dereferenced.
  if (!progress_) return;
  std::lock_guard<std::mutex> lock(throttle_->mu);
  const auto now = clock_();
  const bool newStage = throttle_->stage != stage;
  // A total of 0 counts as complete and is passed on.
  const bool complete = done >= total;
  if (!newStage && !complete && now - throttle_->at < kMinGap) return;
  throttle_->stage = std::string(stage);
  throttle_->at = now;
  // The lock is still held here to keep reports in order, so the sink must not report on the same
  // watch.
  progress_(CoverProgress{std::string(stage), done < total ? done : total, total});
}

}  // namespace quarvel
