// Work run in a child process of its own, so that a test can bound the
// memory it takes (the child's peak resident size, VmHWM) and its time
// without the test process itself being at risk: a child that runs past its
// time is killed.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace quarvel::testing {

struct MeasuredRun {
  bool finished = false;  // within the time given (else killed)
  std::string report;     // what the work returned
  double seconds = 0;     // from the fork to the child's end
  long peakKB = 0;        // the child's VmHWM at the end of the work
};

// Forks, runs `work` in the child and hands its text back.
MeasuredRun RunMeasured(const std::function<std::string()>& work, std::chrono::seconds timeout);

}  // namespace quarvel::testing
