// Which files of IN are tickets to take now: a ticket is taken once it is
// complete (closed after writing or moved in, as folder events tell, or no
// change for the settle time: its last change is that old, or it has been
// seen unchanged that long) and the PDFs it names can be read;
// one naming a missing PDF waits for it up to a timeout, then is taken
// all the same (and fails as the cover would). Entries that are no
// regular file (a symbolic link, a FIFO) are handed on for refusal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/files.h"

namespace quarvel {

struct TicketEntry {
  std::string name;
  bool regular = false;  // false: a link, FIFO, device or folder named like a ticket
  FileFacts facts;       // regular files only
};

// The entries of IN named like tickets, sorted by name.
std::vector<TicketEntry> ListTickets(const std::string& in);

// Times are nanoseconds: `wallNs` on the system clock (as file times are),
// `steadyNs` on the steady clock.
struct ScanTime {
  int64_t wallNs = 0;
  int64_t steadyNs = 0;
  static ScanTime Now();
};

class TicketGate {
 public:
  TicketGate(double settleSeconds, double missingTimeoutSeconds)
      : settleNs_(static_cast<int64_t>(settleSeconds * 1e9)),
        missingNs_(static_cast<int64_t>(missingTimeoutSeconds * 1e9)) {}

  enum class Verdict { kTake, kUnsettled, kWaitingForSources };
  // Whether to take `entry` now; `sourcesReadable` is asked only of a
  // settled ticket. A name that was not offered in a scan is forgotten at
  // the next Forget().
  Verdict Judge(const TicketEntry& entry, const ScanTime& now,
                const std::function<bool(const std::string& name)>& sourcesReadable);
  // A file of that name was closed after writing or moved in: complete as
  // long as it stays the version the next Judge() sees.
  void NoteFinished(const std::string& name) { finished_.insert(name); }
  // Forgets every ticket not in `present`.
  void Forget(const std::vector<TicketEntry>& present);

 private:
  struct Seen {
    FileFacts facts;
    int64_t sinceNs = 0;          // steady time since which it is unchanged
    int64_t missingSinceNs = -1;  // steady time its sources were first missed
    bool finished = false;        // closed after writing as `finishedVersion`
    FileFacts finishedVersion;
  };
  int64_t settleNs_;
  int64_t missingNs_;
  std::map<std::string, Seen> seen_;
  std::set<std::string> finished_;
};

}  // namespace quarvel
