// The download of an update archive: never larger than the size the source
// reported, nothing left behind when it fails, and its progress told along
// the way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/error.h"

namespace quarvel {

struct UpdateSettings;

// Bytes received so far and the expected total (0 when unknown).
using UpdateProgress = std::function<void(int64_t bytes, int64_t total)>;

// An archive that reports no size may still not exceed this (1 GiB).
constexpr int64_t kUnreportedArchiveLimit = int64_t{1} << 30;

// Passes on progress only when it has moved enough to be seen: each whole
// percent of a known total, each MiB of an unknown one, and the end.
class ProgressThrottle {
 public:
  explicit ProgressThrottle(UpdateProgress sink) : sink_(std::move(sink)) {}
  void Update(int64_t bytes, int64_t total);
  // The last state, always passed on.
  void Finish();

 private:
  UpdateProgress sink_;
  int64_t bytes_ = 0, total_ = 0;
  int64_t lastStep_ = -1;
};

// GET `url` into `path` (created or truncated for a 200 answer only), with
// every redirect put through the update URL rule. The body may not exceed
// `reportedSize` (kUnreportedArchiveLimit when 0); a failed download leaves
// no file. Errors read "다운로드 실패: %w".
Status downloadUpdateFile(const UpdateSettings& s, const std::string& url, const std::string& path,
                          int64_t reportedSize, const UpdateProgress& progress);

}  // namespace quarvel
