// Claims on file names: a writer that will put a file under a name holds a
// claim on that name from its first byte to the moment the file is in place,
// so that a second writer, in this process or another, sees the name as in
// use and takes another. A claim is a lock (flock) on a small hidden file
// ".quarvel-claim-<16 hex digits of the name's SHA-256>" beside the name; the
// system drops the lock when its holder ends, however it ends, so a claim
// never outlives its writer, and a claim file left by a killed writer is
// removed by the next sweep.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"
#include "core/files.h"

namespace quarvel {

class NameClaim {
 public:
  // Claims `path`: nullopt when another writer holds it; an error (the
  // system's text) when the claim cannot be made at all.
  static Result<std::optional<NameClaim>> Take(const std::string& path);

  NameClaim(NameClaim&&) = default;
  NameClaim& operator=(NameClaim&&) = default;
  NameClaim(const NameClaim&) = delete;
  NameClaim& operator=(const NameClaim&) = delete;
  // Gives the claim up (removes its file).
  ~NameClaim();

 private:
  NameClaim(std::string file, UniqueFd fd) : file_(std::move(file)), fd_(std::move(fd)) {}
  std::string file_;
  UniqueFd fd_;
};

// Marks an open file as being written, with the same kind of lock: it ends
// with the writer, however the writer ends, also on a folder shared with
// other machines (where a process id says nothing).
void MarkBeingWritten(int fd);
// Whether a writer holds that mark on the regular file at `path` (a link is
// never followed).
bool IsBeingWritten(const std::string& path);

// Whether `name` (a folder entry) is of a claim file's exact form.
bool IsClaimFileName(const std::string& name);

// Removes the claim files in `folder` that no writer holds. Gives the number removed.
int SweepUnheldClaims(const std::string& folder);

}  // namespace quarvel
