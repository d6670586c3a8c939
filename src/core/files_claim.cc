#include "core/files_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/encoding.h"
#include "core/files_registry.h"
#include "core/paths.h"
#include "core/system_error.h"

namespace quarvel {
namespace {

constexpr const char* kClaimPrefix = ".quarvel-claim-";
constexpr size_t kHashDigits = 16;

std::string ClaimFileOf(const std::string& path) {
  return JoinPath(DirName(path),
                  kClaimPrefix + Sha256Hex(BaseName(path)).substr(0, kHashDigits));
}

// Whether the open file is still the one under `file`: a claim file removed
// (and perhaps made anew) after it was opened here claims nothing.
bool StillNamed(int fd, const std::string& file) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(file.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

Result<std::optional<NameClaim>> NameClaim::Take(const std::string& path) {
  const std::string file = ClaimFileOf(path);
  // A holder gives up by removing the file while it still holds the lock:
  // whoever locked the removed file tries again with the new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int raw = -1, err = 0;
    CreateTracked(file, [&] {
      raw = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
      err = errno;
      return raw >= 0;
    });
    if (raw < 0) return SystemError(err);
    UniqueFd fd(raw);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return std::optional<NameClaim>{};
      return SystemError();
    }
    if (StillNamed(fd.get(), file)) return std::optional<NameClaim>{NameClaim(file, std::move(fd))};
  }
  return std::optional<NameClaim>{};
}

NameClaim::~NameClaim() {
  if (fd_.get() < 0) return;
  RemoveQuietly(file_);  // before the lock goes with the close
  fd_.Close();
}

void MarkBeingWritten(int fd) { (void)::flock(fd, LOCK_EX | LOCK_NB); }

bool IsBeingWritten(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return false;
  return ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool IsClaimFileName(const std::string& name) {
  const std::string prefix = kClaimPrefix;
  if (name.size() != prefix.size() + kHashDigits || name.rfind(prefix, 0) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

int SweepUnheldClaims(const std::string& folder) {
  int removed = 0;
  for (const std::string& name : FolderEntries(folder)) {
    if (!IsClaimFileName(name)) continue;
    const std::string file = JoinPath(folder, name);
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) continue;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // held by a writer
    if (StillNamed(fd.get(), file) && ::unlink(file.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace quarvel
