#include "app/running_covers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

namespace quarvel {
namespace {

using namespace std::chrono_literals;

TEST(RunningCovers, ClosingCancelsRunningAndLaterCallsAndWaitsForThem) {
  RunningCovers covers;
  EXPECT_TRUE(covers.WaitUntilNone(0ms));
  std::optional<RunningCovers::Call> first;
  first.emplace(covers, CancelContext::Make());
  std::optional<RunningCovers::Call> second;
  second.emplace(covers, CancelContext::Make());
  EXPECT_EQ(covers.Count(), 2u);
  EXPECT_FALSE(first->cancelled());

  covers.CancelAll();
  EXPECT_TRUE(first->cancelled());
  EXPECT_TRUE(second->cancelled());
  EXPECT_TRUE(covers.Begin().cancelled()) << "a call that begins while closing starts cancelled";
  EXPECT_FALSE(covers.WaitUntilNone(10ms));

  // The wait ends when the last call does.
  auto waiting = std::async(std::launch::async, [&] { return covers.WaitUntilNone(10s); });
  first.reset();
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout) << "one call still runs";
  EXPECT_EQ(covers.Count(), 1u);
  second.reset();
  EXPECT_TRUE(waiting.get());
  EXPECT_EQ(covers.Count(), 0u);
}

}  // namespace
}  // namespace quarvel
