// Claims on the tickets of a hot folder. A watcher takes a ticket by
// renaming it, without replacing anything, into IN/.processing/ under
// "HOST@PID@NAME": of several watchers, on this machine or on others sharing
// the folder, exactly one rename succeeds. The claim's name says whose it is,
// so that a watcher that starts can give the tickets of its own machine's
// dead watchers back. A finished ticket moves on to IN/done/ or IN/failed/
// beside a file of what came of it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace quarvel {

struct WatchFolders {
  std::string in;
  std::string processing;  // IN/.processing
  std::string done;        // IN/done
  std::string failed;      // IN/failed
  explicit WatchFolders(const std::string& inFolder);
  // Makes the three folders in IN.
  Status Make() const;
};

// Whose a claim is, and which ticket.
struct ClaimOwner {
  std::string host;
  pid_t pid = 0;
};
struct Claim {
  std::string ticket;  // the ticket's own name in IN
  ClaimOwner owner;
  std::string path;    // the claim file in IN/.processing
  std::string name() const;  // "HOST@PID@NAME"
};

std::string ClaimName(const ClaimOwner& owner, const std::string& ticket);
// The parts of a claim's name; nullopt for a name of another form.
std::optional<Claim> ParseClaimName(const std::string& name);

// Takes the ticket `ticket` of IN for `owner`: nullopt when it is gone
// (another watcher took it first); an error when the rename fails otherwise.
Result<std::optional<Claim>> TakeClaim(const WatchFolders& folders, const std::string& ticket,
                                       const ClaimOwner& owner);

// The claims in IN/.processing that `host`'s processes hold but that no
// longer run (`alive` says which process ids run).
using PidAlive = std::function<bool(pid_t)>;
std::vector<Claim> DeadClaimsOf(const WatchFolders& folders, const std::string& host,
                                const PidAlive& alive);

// Takes over `claim` (a dead watcher's) for `owner` by renaming it: nullopt
// when another watcher took it over first.
Result<std::optional<Claim>> TakeOverClaim(const WatchFolders& folders, const Claim& claim,
                                           const ClaimOwner& owner);

// Puts the ticket of `claim` back into IN under its name (a numbered name
// "NAME_N" before its kind's suffix when that name was given again meanwhile).
Result<std::string> ReturnClaim(const WatchFolders& folders, const Claim& claim);

// Moves the ticket of `claim` into `folder` (done or failed) with the file
// "NAME<suffix>" holding `report` beside it; when NAME or its report is
// there already, a numbered name is used for both. The report is written
// first, so that a ticket found there always has its report. Gives the
// ticket's new path.
Result<std::string> FinishClaim(const Claim& claim, const std::string& folder,
                                const std::string& suffix, const std::string& report);

}  // namespace quarvel
