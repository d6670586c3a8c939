/*
 * Checks the register of cover calls in progress, where a call that is not refused counts from its
 * construction until its destruction. The tests hold calls in std::optional or in a block, so that
 * reset or the end of a scope decides when one ends. Two ways to cancel are contrasted: CancelAll
 * also marks calls begun later, while CancelRunning leaves later ones alone.
 */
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
  // This temporary call ends with the statement, so just first and second keep the next wait from
  // succeeding.
  EXPECT_TRUE(covers.Begin().cancelled()) << "a call that begins while closing starts cancelled";
  EXPECT_FALSE(covers.WaitUntilNone(10ms));

  // The wait ends when the last call does.
  auto waiting = std::async(std::launch::async, [&] { return covers.WaitUntilNone(10s); });
  // One of two calls ends, and the waiter must stay blocked. The 10 s is a ceiling that lets get()
  // return even if no wake-up comes.
  first.reset();
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout) << "one call still runs";
  EXPECT_EQ(covers.Count(), 1u);
  second.reset();
  EXPECT_TRUE(waiting.get());
  EXPECT_EQ(covers.Count(), 0u);
}

// A cover the user asks for runs alone; the user's cancel stops the one
// running, and the next runs as usual.
TEST(RunningCovers, AloneCallsAreRefusedWhileAnyRunsAndTheUsersCancelEndsOnlyTheRunningOne) {
  RunningCovers covers;
  {
    std::optional<RunningCovers::Call> running;
    running.emplace(covers, CancelContext::Make(), true);
    EXPECT_FALSE(running->refused());
    // Each pass destroys its second call before the next starts: refused with a count of 1, then
    // admitted with a count of 2.
    for (bool alone : {true, false}) {
      SCOPED_TRACE(alone ? "alone" : "beside");
      auto second = alone ? covers.BeginAlone() : covers.Begin();
      EXPECT_EQ(second.refused(), alone);
      EXPECT_EQ(covers.Count(), alone ? 1u : 2u);
    }
    EXPECT_EQ(covers.Count(), 1u) << "a refused call leaves the list as it was";
    covers.CancelRunning();
    EXPECT_TRUE(running->cancelled());
    EXPECT_TRUE(covers.BeginAlone().refused()) << "a cancelled call runs until it has ended";
  }
  EXPECT_TRUE(covers.WaitUntilNone(0ms));
  auto next = covers.BeginAlone();
  EXPECT_FALSE(next.refused());
  EXPECT_FALSE(next.cancelled()) << "the user's cancel is not the program closing";
}

}  // namespace
}  // namespace quarvel
