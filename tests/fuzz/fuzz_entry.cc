// The libFuzzer program of one target, chosen at build time by
// QUARVEL_FUZZ_TARGET (a function of fuzz/targets/fuzz_targets.h). A target
// that reports a problem aborts, so that libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem =
      quarvel::fuzz::QUARVEL_FUZZ_TARGET(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "fuzz target problem: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
