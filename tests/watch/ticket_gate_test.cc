// When a ticket is taken: complete (closed after writing, or unchanged for
// the settle time, on disk or as seen), its PDFs readable or waited for up to the timeout; entries
// that are no regular file at once (to be refused). Times are made up.
#include "watch/ticket_scan.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

constexpr int64_t kS = 1'000'000'000;
using V = TicketGate::Verdict;

TicketEntry Ticket(int64_t changedAtS, uint64_t size = 100) {
  TicketEntry e{"job.qrvx", true};
  e.facts.regular = true;
  e.facts.size = size;
  e.facts.modifiedNs = e.facts.changedNs = changedAtS * kS;
  return e;
}
ScanTime At(double s) { return {static_cast<int64_t>((1000 + s) * kS), static_cast<int64_t>(s * kS)}; }
const auto kReadable = [](const std::string&) { return true; };
const auto kMissing = [](const std::string&) { return false; };

TEST(WatchTicketGate, ATicketIsTakenOnceItHasNotChangedForTheSettleTime) {
  struct Step {
    double at;        // seconds of the scan
    int64_t changed;  // the file's last change (wall seconds)
    uint64_t size;
    V verdict;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"old on arrival", {{0, 990, 100, V::kTake}}},
      {"being written, then quiet",
       {{0, 1000, 10, V::kUnsettled}, {1, 1001, 50, V::kUnsettled}, {2.5, 1001, 50, V::kUnsettled},
        {3.1, 1001, 50, V::kTake}}},
      // A clock of another machine ahead of ours: its time says nothing, seeing it unchanged does.
      {"future time, seen unchanged", {{0, 5000, 10, V::kUnsettled}, {1.9, 5000, 10, V::kUnsettled},
                                       {2.0, 5000, 10, V::kTake}}},
      {"grows again", {{0, 5000, 10, V::kUnsettled}, {1.5, 5000, 20, V::kUnsettled},
                       {3.0, 5000, 20, V::kUnsettled}, {3.6, 5000, 20, V::kTake}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TicketGate gate(2, 600);
    for (const Step& s : c.steps) {
      EXPECT_EQ(gate.Judge(Ticket(s.changed, s.size), At(s.at), kReadable), s.verdict) << s.at;
    }
  }
}

TEST(WatchTicketGate, ATicketClosedAfterWritingIsTakenAtOnceWhileItStaysThatVersion) {
  TicketGate gate(2, 600);
  EXPECT_EQ(gate.Judge(Ticket(1000, 10), At(0), kReadable), V::kUnsettled);
  gate.NoteFinished("job.qrvx");
  EXPECT_EQ(gate.Judge(Ticket(1000, 50), At(0.1), kReadable), V::kTake);
  // Written again after the close: the settle time counts again.
  TicketGate other(2, 600);
  other.NoteFinished("job.qrvx");
  EXPECT_EQ(other.Judge(Ticket(1000, 50), At(0.1), kReadable), V::kTake);
  EXPECT_EQ(other.Judge(Ticket(1000, 70), At(0.2), kReadable), V::kUnsettled);
}

TEST(WatchTicketGate, MissingSourcesAreWaitedForUpToTheTimeout) {
  TicketGate gate(2, 10);
  EXPECT_EQ(gate.Judge(Ticket(0), At(0), kMissing), V::kWaitingForSources);
  EXPECT_EQ(gate.Judge(Ticket(0), At(9.9), kMissing), V::kWaitingForSources);
  EXPECT_EQ(gate.Judge(Ticket(0), At(10), kMissing), V::kTake);
  // Sources that arrive in time: taken then.
  TicketGate other(2, 10);
  EXPECT_EQ(other.Judge(Ticket(0), At(0), kMissing), V::kWaitingForSources);
  EXPECT_EQ(other.Judge(Ticket(0), At(4), kReadable), V::kTake);
  // A ticket gone from IN and given again waits anew.
  other.Forget({});
  EXPECT_EQ(other.Judge(Ticket(0), At(20), kMissing), V::kWaitingForSources);
}

TEST(WatchTicketGate, NonRegularEntriesAreHandedOnAtOnce) {
  TicketGate gate(2, 600);
  TicketEntry fifo{"job.cover.json", false};
  bool asked = false;
  EXPECT_EQ(gate.Judge(fifo, At(0), [&](const std::string&) { return asked = true; }), V::kTake);
  EXPECT_FALSE(asked);  // never opened
}

}  // namespace
}  // namespace quarvel
