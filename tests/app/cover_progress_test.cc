// "cover:progress" as the page sees it, and one cover at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "cover/cover_watch.h"
#include "support/heavy_cover.h"

namespace quarvel {
namespace {


// Runs cover builds through App::Call and judges them by the "cover:progress" events that the fake
// shell recorded. Stage names become positions in the list below, so order can be compared as
// numbers; a name not listed gives 4, one past the last. The first test reads the events after the
// build has returned, while the second hooks the shell's emit callback to start further builds
// from inside a running one.
size_t StageIndex(const std::string& stage) {
  const std::string_view order[] = {kStageSources, kStageSpines, kStageCompose, kStageWrite};
  const auto at = std::find(std::begin(order), std::end(order), stage);
  return static_cast<size_t>(at - std::begin(order));
}

TEST(CoverProgress, EveryStageIsReportedInOrderFromItsBeginningToItsEnd) {
  for (bool quiet : {true, false}) {
    for (size_t sets : {1u, 30u}) {
      SCOPED_TRACE(std::to_string(sets) + (quiet ? " sets, MakeCoverQuiet" : " sets, MakeCover"));
      testing::HeavyCoverRun run(sets);
      auto made = run.app.Call(quiet ? "MakeCoverQuiet" : "MakeCover", run.args);
      ASSERT_TRUE(made.ok()) << made.error().message();

      const auto events = run.shell.Events("cover:progress");
      ASSERT_FALSE(events.empty());
      std::vector<std::string> stagesSeen;
      for (size_t i = 0; i < events.size(); ++i) {
        const std::string stage = events[i]["stage"];
        const size_t done = events[i]["done"], total = events[i]["total"];
        // Stops here on an unknown stage, since its index of 4 would otherwise pass the order
        // check below as a late stage.
        ASSERT_LT(StageIndex(stage), 4u) << stage;
        EXPECT_LE(done, total);
        if (stagesSeen.empty() || stagesSeen.back() != stage) {
          if (!stagesSeen.empty()) {
            // Strictly greater, so a stage that comes back after another one has begun fails too.
            EXPECT_GT(StageIndex(stage), StageIndex(stagesSeen.back())) << "stages out of order";
            // The stage before ended complete.
            EXPECT_EQ(events[i - 1]["done"], events[i - 1]["total"]) << stagesSeen.back();
          }
          stagesSeen.push_back(stage);
          EXPECT_EQ(done, 0u) << stage << " begins at nothing done";
        } else {
          EXPECT_GE(done, size_t(events[i - 1]["done"])) << stage << " went back";
        }
        // Composing counts sets, so its total is 1 in one round and 30 in the other.
        if (stage == kStageCompose) {
          EXPECT_EQ(total, sets);
        }
      }
      EXPECT_EQ(stagesSeen.size(), 4u);
      EXPECT_EQ(events.back()["stage"], kStageWrite);
      EXPECT_EQ(events.back()["done"], events.back()["total"]);
    }
  }
}

TEST(CoverProgress, ASecondCoverWhileOneRunsIsRefusedAndTheNextAfterItRuns) {
  testing::HeavyCoverRun run(3);
  App& app = run.app;
  const Json& args = run.args;

  // Both names are asked for while the first cover composes.
  std::vector<OpResult> during;
  // Set before the nested calls are made, so the handler asks once however many compose events
  // follow.
  bool asked = false;
  run.shell.SetOnEmit([&](const std::string& event, const Json& payload) {
    if (event != "cover:progress" || payload["stage"] != kStageCompose || asked) return;
    asked = true;
    during.push_back(app.Call("MakeCover", args));
    during.push_back(app.Call("MakeCoverQuiet", args));
  });
  auto first = app.Call("MakeCoverQuiet", args);
  ASSERT_TRUE(first.ok()) << first.error().message();
  ASSERT_EQ(during.size(), 2u);
  for (const OpResult& r : during) {
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), ErrorKind::kBusy);
    EXPECT_EQ(r.error().message(), kCoverBusy);
  }
  // The handler refers to locals that are destroyed before run is, so it is taken out of the shell
  // here.
  run.shell.SetOnEmit(nullptr);
  auto next = app.Call("MakeCoverQuiet", args);
  EXPECT_TRUE(next.ok()) << next.error().message();
}

}  // namespace
}  // namespace quarvel
