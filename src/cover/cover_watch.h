// What a running cover reports its progress to and asks whether to stop.
// The pipeline and the composition report each stage's count (sets composed
// of all sets, per cent of the document written); the watch passes them on
// at most about ten a second, but never drops the first report of a stage or
// the one that completes it, so a listener always sees every stage begin and
// end, in order.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quarvel {

// The stages of a cover, in the order they run.
inline constexpr std::string_view kStageSources = "sources";  // checking and converting sources
inline constexpr std::string_view kStageSpines = "spines";    // typesetting spines
inline constexpr std::string_view kStageCompose = "compose";  // sets composed / total
inline constexpr std::string_view kStageWrite = "write";      // per cent of the file written

struct CoverProgress {
  std::string stage;
  size_t done = 0;
  size_t total = 0;
};
using CoverProgressSink = std::function<void(const CoverProgress&)>;

// Told a Korean sentence for the user about the cover being made (why it is
// not what was asked, in part), once per matter.
using CoverNoticeSink = std::function<void(const std::string&)>;

// Asked between the steps of a cover; true stops it.
using CancelCheck = std::function<bool()>;

// The result of a cover stopped by its cancel signal.
inline constexpr std::string_view kCoverCancelled = "표지 만들기를 취소했습니다";
Error CoverCancelledError();

class CoverWatch {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The shortest gap between two reports of the same stage that are passed on.
  static constexpr std::chrono::milliseconds kMinGap{100};

  // A watch that never stops its cover and reports nowhere.
  CoverWatch() = default;
  // `clock` is the steady clock unless given (tests).
  CoverWatch(CancelCheck cancelled, CoverProgressSink progress = {}, Clock clock = {});

  bool cancelled() const { return cancelled_ && cancelled_(); }
  // The same cancel signal, reporting nowhere.
  // The same cancel signal and notices, reporting no progress.
  CoverWatch withoutProgress() const {
    CoverWatch w(cancelled_);
    w.notices_ = notices_;
    return w;
  }
  // The same watch, telling its notices to `notices`.
  CoverWatch withNotices(CoverNoticeSink notices) const {
    CoverWatch w = *this;
    w.notices_ = std::move(notices);
    return w;
  }
  void notice(const std::string& text) const {
    if (notices_) notices_(text);
  }
  // Reports `done` of `total` in `stage`; safe from any thread (reports are
  // passed on one at a time, in the order they are made).
  void report(std::string_view stage, size_t done, size_t total) const;

 private:
  struct Throttle;
  CancelCheck cancelled_;
  CoverProgressSink progress_;
  CoverNoticeSink notices_;
  Clock clock_;
  std::shared_ptr<Throttle> throttle_;
};

}  // namespace quarvel
