// Claims on tickets: one taker of a ticket among many, the dead claims of
// this machine only, and names kept apart when a ticket comes back or
// finishes under a name that is taken.
#include "watch/claims.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Gives each test its own watch folders in a scratch directory and leads tickets through their
// states. Drop puts a ticket into the in folder, and TakeClaim moves it to processing under a name
// that holds host, process id and ticket. From there another process can take it over, ReturnClaim
// puts it back, or FinishClaim moves it to done with a report. The claim's name in processing is
// what tells who holds a ticket.
struct Folders {
  testing::ScratchDir dir;
  // Has to stay below dir: members are initialised in the order of declaration, and this one needs
  // dir's path.
  WatchFolders folders{dir.path()};
  Folders() { EXPECT_TRUE(folders.Make().ok()); }
  void Drop(const std::string& name, const std::string& text = "{}") {
    // A failed ASSERT leaves only Drop, and the calling test goes on.
    ASSERT_TRUE(WriteFileWhole(folders.in + "/" + name, text).ok());
  }
};

TEST(WatchClaims, ClaimNamesRoundTripAndOthersAreNotClaims) {
  const ClaimOwner owner{"press-2.local", 4711};
  // The ticket has an @ of its own: only the first two separate host, process id and ticket, and
  // the rest stays whole.
  auto parsed = ParseClaimName(ClaimName(owner, "a@b.qrvx"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->owner.host, "press-2.local");
  EXPECT_EQ(parsed->owner.pid, 4711);
  EXPECT_EQ(parsed->ticket, "a@b.qrvx");
  // In turn: no separators, empty host, empty process id, a letter in it, zero, empty ticket, and
  // a process id of too many digits.
  for (const char* other : {"job.qrvx", "@1@job.qrvx", "host@@job.qrvx", "host@12x@job.qrvx",
                            "host@0@job.qrvx", "host@12@", "host@1234567890123@j.qrvx"}) {
    EXPECT_FALSE(ParseClaimName(other)) << other;
  }
}

TEST(WatchClaims, ManyTakersGetEachTicketOnce) {
  Folders f;
  constexpr int kTickets = 40, kTakers = 6;
  for (int i = 0; i < kTickets; ++i) f.Drop("t" + std::to_string(i) + ".qrvx");
  std::atomic<int> taken{0};
  std::vector<std::atomic<int>> per(kTickets);
  std::vector<std::thread> takers;
  for (int t = 0; t < kTakers; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    takers.emplace_back([&, t] {
      for (int i = 0; i < kTickets; ++i) {
        auto claim = TakeClaim(f.folders, "t" + std::to_string(i) + ".qrvx", {"h", 100 + t});
        ASSERT_TRUE(claim.ok());
        // Losing the race is no error: the result is ok but holds no claim.
        if (*claim) {
          ++taken;
          ++per[i];
        }
      }
    });
  }
  for (auto& t : takers) t.join();
  EXPECT_EQ(taken, kTickets);
  // The total alone could hide one ticket taken twice and another not at all.
  for (int i = 0; i < kTickets; ++i) EXPECT_EQ(per[i], 1) << i;
  EXPECT_EQ(FolderEntries(f.folders.processing).size(), static_cast<size_t>(kTickets));
}

TEST(WatchClaims, OnlyThisHostsDeadClaimsAreFoundAndTakenOverOnce) {
  Folders f;
  for (const char* name : {"a.qrvx", "b.qrvx", "c.qrvx"}) f.Drop(name);
  ASSERT_TRUE(*TakeClaim(f.folders, "a.qrvx", {"here", 10}));   // dead
  ASSERT_TRUE(*TakeClaim(f.folders, "b.qrvx", {"here", 11}));   // alive
  // Has the same process id as the dead claim, which proves that the host is compared too.
  ASSERT_TRUE(*TakeClaim(f.folders, "c.qrvx", {"there", 10}));  // another machine's
  const auto alive = [](pid_t pid) { return pid == 11; };
  auto dead = DeadClaimsOf(f.folders, "here", alive);
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(dead[0].ticket, "a.qrvx");
  auto mine = TakeOverClaim(f.folders, dead[0], {"here", 20});
  ASSERT_TRUE(mine.ok() && *mine);
  // Uses the old record again. That claim now belongs to process 20, so the second taker gets an
  // empty result, not an error.
  auto again = TakeOverClaim(f.folders, dead[0], {"here", 21});
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(*again);
  EXPECT_TRUE(DeadClaimsOf(f.folders, "here", [](pid_t pid) { return pid == 11 || pid == 20; }).empty());
}

TEST(WatchClaims, ReturnedAndFinishedTicketsNeverReplaceAName) {
  Folders f;
  f.Drop("job.cover.json", "first");
  auto claim = TakeClaim(f.folders, "job.cover.json", {"h", 1});
  ASSERT_TRUE(claim.ok() && *claim);
  f.Drop("job.cover.json", "given again");
  auto back = ReturnClaim(f.folders, **claim);
  ASSERT_TRUE(back.ok());
  // The number goes before the whole .cover.json ending, so the returned file is still a cover
  // request ticket.
  EXPECT_EQ(*back, f.folders.in + "/job_1.cover.json");
  EXPECT_EQ(*ReadFile(f.folders.in + "/job.cover.json"), "given again");

  // Two finished tickets of one name: both kept, each with its own report.
  for (const char* name : {"job.cover.json", "job_1.cover.json"}) {
    auto c = TakeClaim(f.folders, name, {"h", 1});
    ASSERT_TRUE(c.ok() && *c);
    Claim renamed = **c;
    // Makes both claims finish under one name, so the second has to move aside to
    // job_1.cover.json.
    renamed.ticket = "job.cover.json";
    ASSERT_TRUE(FinishClaim(renamed, f.folders.done, ".result.json", name).ok());
  }
  EXPECT_EQ(*ReadFile(f.folders.done + "/job.cover.json.result.json"), "job.cover.json");
  EXPECT_EQ(*ReadFile(f.folders.done + "/job_1.cover.json.result.json"), "job_1.cover.json");
  // "first" was returned to the in folder as job_1 and finished second, so the numbered name holds
  // it.
  EXPECT_EQ(*ReadFile(f.folders.done + "/job_1.cover.json"), "first");
  EXPECT_TRUE(FolderEntries(f.folders.processing).empty());
}

}  // namespace
}  // namespace quarvel
