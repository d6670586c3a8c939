/*
 * Keeps the ownership of tickets in file names alone: taking, taking over, returning and finishing
 * each rest on a rename that refuses to replace, so the file system decides between rivals and no
 * lock is held. A ticket goes from IN to .processing, and from there to done or failed, or back to
 * IN. After a failed rename the code looks at what exists to tell a lost race or a taken name from
 * a real error.
 */
#include "watch/claims.h"

#include <cerrno>
#include <cstdlib>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "watch/ticket_request.h"

namespace quarvel {
namespace {

// "NAME" with "_N" before its ticket suffix (".cover.json" or the last extension).
std::string NumberedTicketName(const std::string& name, int n) {
  // The kind's suffix stays whole, so a renamed ticket keeps its kind: with n = 2, "a.cover.json"
  // becomes "a_2.cover.json" and "a.pdf" becomes "a_2.pdf". A name whose only dot comes first gets
  // the number at its end.
  if (n == 0) return name;
  size_t cut = name.size();
  if (TicketKindOf(name) == TicketKind::kCoverRequest) {
    cut -= kCoverTicketSuffix.size();
  } else if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
    cut = dot;
  }
  return name.substr(0, cut) + Format("_%d", {static_cast<long long>(n)}) + name.substr(cut);
}

bool Taken(const std::string& path) { return EntryKindOf(path) != EntryKind::kMissing; }

}  // namespace

WatchFolders::WatchFolders(const std::string& inFolder)
    : in(inFolder),
      processing(JoinPath(inFolder, ".processing")),
      done(JoinPath(inFolder, "done")),
      failed(JoinPath(inFolder, "failed")) {}

Status WatchFolders::Make() const {
  for (const std::string* dir : {&processing, &done, &failed}) {
    if (Status st = MakeDirAll(*dir, 0755); !st) return st;
  }
  return Status::Ok();
}

std::string Claim::name() const { return ClaimName(owner, ticket); }

std::string ClaimName(const ClaimOwner& owner, const std::string& ticket) {
  return Format("%s@%d@%s", {owner.host, static_cast<long long>(owner.pid), ticket});
}

std::optional<Claim> ParseClaimName(const std::string& name) {
  // A host name holds no "@"; the process id is digits only.
  const size_t first = name.find('@');
  if (first == std::string::npos || first == 0) return std::nullopt;
  const size_t second = name.find('@', first + 1);
  if (second == std::string::npos || second == first + 1 || second + 1 >= name.size()) return std::nullopt;
  const std::string digits = name.substr(first + 1, second - first - 1);
  // Nine digits stay below 2^31, so neither atol nor the cast to a 32-bit pid_t can overflow.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // The path stays empty, as a name does not tell its folder; DeadClaimsOf fills it in.
  Claim claim;
  claim.owner.host = name.substr(0, first);
  claim.owner.pid = static_cast<pid_t>(std::atol(digits.c_str()));
  claim.ticket = name.substr(second + 1);
  if (claim.owner.pid <= 0) return std::nullopt;
  return claim;
}

Result<std::optional<Claim>> TakeClaim(const WatchFolders& folders, const std::string& ticket,
                                       const ClaimOwner& owner) {
  Claim claim{ticket, owner, JoinPath(folders.processing, ClaimName(owner, ticket))};
  Status st = RenameNoReplace(JoinPath(folders.in, ticket), claim.path);
  if (st) return std::optional<Claim>(std::move(claim));
  // Checked after the rename, not before: an earlier look would leave a gap in which another
  // watcher could take the ticket.
  if (!Taken(JoinPath(folders.in, ticket))) return std::optional<Claim>();
  return Errorf("작업 파일을 가져오지 못했습니다: %s: %w", {ticket, st.error()});
}

std::vector<Claim> DeadClaimsOf(const WatchFolders& folders, const std::string& host,
                                const PidAlive& alive) {
  std::vector<Claim> dead;
  for (const std::string& name : FolderEntries(folders.processing)) {
    auto claim = ParseClaimName(name);
    // A process id means something only on its own machine, so claims of other hosts are skipped
    // before `alive` is asked.
    if (!claim || claim->owner.host != host || alive(claim->owner.pid)) continue;
    claim->path = JoinPath(folders.processing, name);
    dead.push_back(std::move(*claim));
  }
  return dead;
}

Result<std::optional<Claim>> TakeOverClaim(const WatchFolders& folders, const Claim& claim,
                                           const ClaimOwner& owner) {
  // The new name carries the new owner, so the first successful rename makes the old path vanish
  // and a rival's rename finds no source.
  Claim mine{claim.ticket, owner, JoinPath(folders.processing, ClaimName(owner, claim.ticket))};
  Status st = RenameNoReplace(claim.path, mine.path);
  if (st) return std::optional<Claim>(std::move(mine));
  if (!Taken(claim.path)) return std::optional<Claim>();
  return Errorf("작업 파일을 가져오지 못했습니다: %s: %w", {claim.ticket, st.error()});
}

Result<std::string> ReturnClaim(const WatchFolders& folders, const Claim& claim) {
  for (int n = 0;; ++n) {
    const std::string to = JoinPath(folders.in, NumberedTicketName(claim.ticket, n));
    Status st = RenameNoReplace(claim.path, to);
    if (st) return to;
    // Only a taken name leads on to the next number. Any other failure must end the loop, which
    // has no limit of its own.
    if (!Taken(to)) return Errorf("작업 파일을 되돌리지 못했습니다: %s: %w", {claim.ticket, st.error()});
  }
}

Result<std::string> FinishClaim(const Claim& claim, const std::string& folder,
                                const std::string& suffix, const std::string& report) {
  for (int n = 0;; ++n) {
    const std::string name = NumberedTicketName(claim.ticket, n);
    const std::string to = JoinPath(folder, name);
    const std::string reportPath = to + suffix;
    if (Taken(to) || Taken(reportPath)) continue;
    bool existed = false;
    // Creating the report also reserves the number: if another watcher made the same file since
    // the check above, `existed` is set and the next number is tried.
    if (Status st = WriteNewFile(reportPath, report, 0644, &existed); !st) {
      if (existed) continue;
      return Errorf("작업 결과를 쓰지 못했습니다: %s: %w", {reportPath, st.error()});
    }
    Status st = RenameNoReplace(claim.path, to);
    if (st) return to;
    // The report is removed before a retry or an error return; left behind, it would describe a
    // ticket that is not beside it.
    RemoveQuietly(reportPath);
    if (Taken(to)) continue;  // given meanwhile: both go under the next name
    return Errorf("작업 파일을 옮기지 못했습니다: %s: %w", {claim.ticket, st.error()});
  }
}

}  // namespace quarvel
