// The user's cancel of a cover: at every stage the call stops soon, answers
// with the cancelled error and leaves neither a partial cover nor a
// temporary file; the next cover runs as usual.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "cover/cover_watch.h"
#include "support/heavy_cover.h"

namespace quarvel {
namespace {

using testing::TempDirOverride;
using SteadyClock = std::chrono::steady_clock;

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Entries of the temporary folder other than the crash log.
std::vector<std::string> LeftInTemp(const TempDirOverride& tmp) {
  auto entries = tmp.Entries();
  entries.erase(std::remove(entries.begin(), entries.end(), "quarvel_crash.log"), entries.end());
  return entries;
}

TEST(ReliabilityCoverCancel, CancelAtEachStageStopsSoonAndLeavesNothing) {
  struct Case {
    std::string_view stage;
    size_t atDone;  // the report of the stage that the cancel follows
  };
  const Case cases[] = {
      {kStageSources, 0}, {kStageSpines, 0}, {kStageSpines, 1},
      {kStageCompose, 0}, {kStageCompose, 5}, {kStageWrite, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stage) + " " + std::to_string(c.atDone));
    testing::HeavyCoverRun run(12);
    App& app = run.app;
    const auto before = FolderEntries(run.dir.path());

    SteadyClock::time_point cancelledAt{};
    run.shell.SetOnEmit([&](const std::string& event, const Json& payload) {
      if (event != "cover:progress" || cancelledAt != SteadyClock::time_point{}) return;
      if (payload["stage"] != c.stage || size_t(payload["done"]) < c.atDone) return;
      cancelledAt = SteadyClock::now();
      app.cancelCover();
    });
    auto made = app.Call("MakeCoverQuiet", run.args);
    const auto stoppedAt = SteadyClock::now();

    ASSERT_NE(cancelledAt, SteadyClock::time_point{}) << "the stage was never reported";
    ASSERT_FALSE(made.ok()) << "the cover was finished: " << made.value();
    EXPECT_EQ(made.error().kind(), ErrorKind::kCancelled);
    EXPECT_EQ(made.error().message(), kCoverCancelled);
    EXPECT_LT(stoppedAt - cancelledAt, std::chrono::seconds(3)) << "a loose bound on stopping";
    EXPECT_EQ(FolderEntries(run.dir.path()), before) << "a cover or partial file was left";
    EXPECT_EQ(LeftInTemp(run.tmp), std::vector<std::string>{});

    // The cancel belonged to that call only.
    run.shell.SetOnEmit(nullptr);
    auto next = app.Call("MakeCoverQuiet", run.args);
    EXPECT_TRUE(next.ok()) << next.error().message();
  }
}

// Typesetting hundreds of spines takes seconds: a cancel meanwhile begins no
// further spine.
TEST(ReliabilityCoverCancel, CancelWhileSpinesAreTypesetStopsWithinASecond) {
  testing::HeavyCoverRun run(150, true);
  SteadyClock::time_point cancelledAt{};
  run.shell.SetOnEmit([&](const std::string& event, const Json& payload) {
    if (event == "cover:progress" && payload["stage"] == kStageSpines && payload["done"] == 0) {
      cancelledAt = SteadyClock::now();
      run.app.cancelCover();
    }
  });
  auto made = run.app.Call("MakeCoverQuiet", run.args);
  const auto stoppedAt = SteadyClock::now();
  ASSERT_NE(cancelledAt, SteadyClock::time_point{});
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().kind(), ErrorKind::kCancelled);
  EXPECT_LT(stoppedAt - cancelledAt, std::chrono::seconds(1));
  EXPECT_EQ(FolderEntries(run.dir.path()), (std::vector<std::string>{"book.pdf", "quarvel.cfg"}));
  EXPECT_EQ(LeftInTemp(run.tmp), std::vector<std::string>{}) << "typeset spines were left";
}

}  // namespace
}  // namespace quarvel
