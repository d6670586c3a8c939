// The progress watch of a cover: reports are thinned to about ten a second
// without losing the beginning or the end of any stage.
#include "cover/cover_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quarvel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Recorder {
  Clock::time_point now{};
  std::vector<CoverProgress> seen;
  CoverWatch watch{[] { return false; }, [this](const CoverProgress& p) { seen.push_back(p); },
                   [this] { return now; }};
};

TEST(CoverWatch, BurstsAreThinnedButEveryStageBeginsAndEnds) {
  struct Case {
    const char* name;
    size_t total;
    std::chrono::milliseconds step;  // time between two reports
  };
  const Case cases[] = {
      {"999 sets in one second", 999, 1ms},
      {"10 sets, slow", 10, 300ms},
      {"one set", 1, 0ms},
      {"3000 sets in a tenth of a second", 3000, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder run;
    run.watch.report(kStageSources, 0, 1);
    run.watch.report(kStageSources, 1, 1);
    for (size_t done = 0; done <= c.total; ++done) {
      run.watch.report(kStageCompose, done, c.total);
      run.now += c.step;
    }
    const auto span = c.step * static_cast<int>(c.total);
    ASSERT_GE(run.seen.size(), 4u);
    // The stages arrive in order, each from its beginning to its end.
    EXPECT_EQ(run.seen[0].stage, kStageSources);
    EXPECT_EQ(run.seen[0].done, 0u);
    EXPECT_EQ(run.seen[1].stage, kStageSources);
    EXPECT_EQ(run.seen[1].done, 1u);
    EXPECT_EQ(run.seen[2].stage, kStageCompose);
    EXPECT_EQ(run.seen[2].done, 0u);
    EXPECT_EQ(run.seen.back().stage, kStageCompose);
    EXPECT_EQ(run.seen.back().done, c.total);
    EXPECT_EQ(run.seen.back().total, c.total);
    size_t composeReports = 0;
    for (size_t i = 2; i < run.seen.size(); ++i) {
      EXPECT_EQ(run.seen[i].stage, kStageCompose);
      if (i > 2) {
        EXPECT_GT(run.seen[i].done, run.seen[i - 1].done);
      }
      ++composeReports;
    }
    // At most one report per gap, besides the first and the last.
    const size_t allowed = static_cast<size_t>(span / CoverWatch::kMinGap) + 2;
    EXPECT_LE(composeReports, allowed);
    // Slow work is not thinned at all.
    if (c.step >= CoverWatch::kMinGap) {
      EXPECT_EQ(composeReports, c.total + 1);
    }
  }
}

TEST(CoverWatch, CountsBeyondTheTotalAreKeptWithinIt) {
  Recorder run;
  run.watch.report(kStageWrite, 140, 100);
  ASSERT_EQ(run.seen.size(), 1u);
  EXPECT_EQ(run.seen[0].done, 100u);
}

TEST(CoverWatch, AWatchWithoutProgressKeepsItsCancelSignal) {
  bool stop = false;
  std::vector<CoverProgress> seen;
  CoverWatch watch([&] { return stop; }, [&](const CoverProgress& p) { seen.push_back(p); });
  const CoverWatch quiet = watch.withoutProgress();
  quiet.report(kStageCompose, 0, 5);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(quiet.cancelled());
  stop = true;
  EXPECT_TRUE(quiet.cancelled());
  EXPECT_FALSE(CoverWatch().cancelled()) << "a default watch never stops";
}

}  // namespace
}  // namespace quarvel
