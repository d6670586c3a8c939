/*
 * Lists the tickets in a folder and decides, scan by scan, which of them can be taken. ListTickets
 * gives a sorted snapshot; Judge compares each entry with what `seen_` remembers under its name,
 * and Forget drops the names that have gone. A NoteFinished mark waits in `finished_` until the
 * next Judge of that name.
 */
#include "watch/ticket_scan.h"

#include <algorithm>
#include <chrono>

#include "core/paths.h"
#include "watch/ticket_request.h"

namespace quarvel {
std::vector<TicketEntry> ListTickets(const std::string& in) {
  std::vector<TicketEntry> tickets;
  for (const std::string& name : FolderEntries(in)) {
    if (TicketKindOf(name) == TicketKind::kNone) continue;
    const std::string path = JoinPath(in, name);
    TicketEntry entry{name};
    const EntryKind kind = EntryKindOf(path);
    if (kind == EntryKind::kMissing) continue;  // taken meanwhile
    if (kind == EntryKind::kRegular) {
      auto facts = StatFile(path);
      if (!facts) continue;
      entry.regular = true;
      entry.facts = *facts;
    }
    tickets.push_back(std::move(entry));
  }
  std::sort(tickets.begin(), tickets.end(),
            [](const TicketEntry& a, const TicketEntry& b) { return a.name < b.name; });
  return tickets;
}

ScanTime ScanTime::Now() {
  using namespace std::chrono;
  return {duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count(),
          duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()};
}

TicketGate::Verdict TicketGate::Judge(const TicketEntry& entry, const ScanTime& now,
                                      const std::function<bool(const std::string&)>& readable) {
  if (!entry.regular) return Verdict::kTake;
  auto [it, fresh] = seen_.try_emplace(entry.name, Seen{entry.facts, now.steadyNs});
  Seen& seen = it->second;
  // A changed version replaces the whole record, so the settle time, the wait for sources and an
  // earlier finished mark all start over.
  if (!fresh && !SameFileVersion(seen.facts, entry.facts)) seen = Seen{entry.facts, now.steadyNs};
  if (finished_.erase(entry.name)) {
    seen.finished = true;
    seen.finishedVersion = entry.facts;
  }
  const bool closed = seen.finished && SameFileVersion(seen.finishedVersion, entry.facts);
  const int64_t lastChange = std::max(entry.facts.modifiedNs, entry.facts.changedNs);
  const bool quietOnDisk = now.wallNs - lastChange >= settleNs_;
  // Settles a file dated ahead of the system clock too: its age on disk is negative, but unchanged
  // sightings still add up on the steady clock.
  const bool quietSeen = now.steadyNs - seen.sinceNs >= settleNs_;
  if (!closed && !quietOnDisk && !quietSeen) return Verdict::kUnsettled;
  if (readable(entry.name)) return Verdict::kTake;
  // The wait starts at the first miss after settling; a timeout of 0 takes the ticket at once.
  if (seen.missingSinceNs < 0) seen.missingSinceNs = now.steadyNs;
  if (now.steadyNs - seen.missingSinceNs >= missingNs_) return Verdict::kTake;
  return Verdict::kWaitingForSources;
}

void TicketGate::Forget(const std::vector<TicketEntry>& present) {
  std::erase_if(seen_, [&](const auto& kv) {
    return std::none_of(present.begin(), present.end(),
                        [&](const TicketEntry& e) { return e.name == kv.first; });
  });
}

}  // namespace quarvel
