// A loose bound on the time and memory of one step of a reliability case:
// far beyond what a linear step takes on a loaded machine, far below what
// quadratic or unbounded growth takes. Under the sanitizers the time is
// stretched and memory not judged (support/sanitizer_bounds.h).
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "support/sanitizer_bounds.h"

namespace quarvel::testing {

// The process's peak resident memory so far, in bytes.
inline uint64_t PeakMemory() {
  struct rusage use {};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<uint64_t>(use.ru_maxrss) * 1024;
}

class LooseBound {
 public:
  LooseBound() : start_(std::chrono::steady_clock::now()), peak_(PeakMemory()) {}
  void Check(const std::string& what, double seconds = 20, uint64_t bytes = uint64_t{768} << 20) const {
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    EXPECT_LT(took, LooseSeconds(seconds)) << what;
    if (!kMemoryMeasurable) return;
    EXPECT_LT(PeakMemory() - peak_, bytes) << what << ": memory grew by " << ((PeakMemory() - peak_) >> 20) << " MB";
  }

 private:
  std::chrono::steady_clock::time_point start_;
  uint64_t peak_;
};

}  // namespace quarvel::testing
