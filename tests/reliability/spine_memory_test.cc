// Many typeset spines in one process, as the page asks for them (one call per
// set, many at once) and as a cover makes them (all in one stage): the memory
// the process keeps afterwards does not grow with the number of spines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "spine/auto_spine.h"
#include "spine/spine_batch.h"
#include "support/sanitizer_bounds.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::TempDirOverride;

using testing::kMemoryMeasurable;

// The process's resident memory now, in MiB (0 when unknown).
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

SpineTextRequest Request(int n) {
  SpineTextRequest r;
  r.Title = "책 제목 " + std::to_string(n) + "\nVolume " + std::to_string(n % 7);
  r.Subtitle = n % 2 ? "부제" : "";
  r.Date = "2024년 " + std::to_string(1 + n % 12) + "월";
  r.Organization = "한빛출판사\n문학연구소";
  r.WidthMM = 4 + (n % 37) * 0.7;  // every spine its own font sizes
  r.HeightMM = n % 5 ? 297 : 257;
  r.BleedMM = 3;
  r.MarginMM = 20;
  return r;
}

TEST(ReliabilitySpines, ManySpinesKeepNoMemoryPerSpine) {
  TempDirOverride tmp;
  struct Case {
    const char* name;
    int callers;    // at once
    int perCaller;  // spines each caller asks for
    bool oneByOne;  // a call per spine, as the page's spine jobs make them
  };
  const Case cases[] = {
      {"single spines from many callers at once", 48, 10, true},
      {"one cover's spines", 1, 480, false},
  };
  // The font and the workers are there before the first measure.
  ASSERT_TRUE(TypesetSpines({Request(0)}, SystemFontLocator()).front().ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double before = ResidentMiB();
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> typeset{0};
    std::vector<std::thread> callers;
    for (int k = 0; k < c.callers; ++k) {
      callers.emplace_back([&, k] {
        std::vector<SpineTextRequest> requests;
        for (int i = 0; i < c.perCaller; ++i) requests.push_back(Request(k * c.perCaller + i));
        if (c.oneByOne) {
          for (const auto& r : requests) {
            if (GenerateSpineFromText(r).ok()) ++typeset;
          }
          return;
        }
        for (const auto& r : TypesetSpines(requests, SystemFontLocator())) {
          if (r.ok()) ++typeset;
        }
      });
    }
    for (auto& t : callers) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(typeset.load(), c.callers * c.perCaller);
    // Each spine once kept its own copy of the font (megabytes); a few
    // hundred spines then held about a gigabyte.
    if (kMemoryMeasurable) EXPECT_LT(ResidentMiB() - before, 120) << before << " MiB before";
    EXPECT_LT(seconds, 120);
  }
}

}  // namespace
}  // namespace quarvel
