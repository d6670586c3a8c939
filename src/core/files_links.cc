// The naming part of the file door (core/files.h): where a name leads through
// symbolic links, and renaming without replacing.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files.h"
#include "core/paths.h"
#include "core/system_error.h"

namespace quarvel {
namespace {

// As many links as the kernel itself follows in one path (MAXSYMLINKS).
constexpr int kMaxLinkHops = 40;

}  // namespace

Result<std::string> FinalLinkTarget(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT) return at;  // a new file, or where a dangling link points
      return SystemError(errno);
    }
    if (!S_ISLNK(st.st_mode)) return at;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0) return SystemError(errno);
    if (static_cast<size_t>(n) >= target.size()) return SystemError(ENAMETOOLONG);
    target.resize(static_cast<size_t>(n));
    at = !target.empty() && target[0] == '/' ? target : JoinPath(DirName(at), target);
  }
  return SystemError(ELOOP);
}

Status RenameNoReplace(const std::string& source, const std::string& destination) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) ==
      0) {
    return Status::Ok();
  }
  if (errno != EINVAL && errno != ENOSYS) return SystemError(errno);
  // A file system without the flag: a new hard link cannot replace either.
  if (::link(source.c_str(), destination.c_str()) != 0) {
    if (errno != EPERM && errno != EOPNOTSUPP) return SystemError(errno);
    // Nor hard links (FAT): a plain rename once the name is seen to be free.
    struct stat st {};
    if (::lstat(destination.c_str(), &st) == 0) return SystemError(EEXIST);
    if (::rename(source.c_str(), destination.c_str()) != 0) return SystemError(errno);
    return Status::Ok();
  }
  if (::unlink(source.c_str()) != 0) {
    int err = errno;
    ::unlink(destination.c_str());
    return SystemError(err);
  }
  return Status::Ok();
}

}  // namespace quarvel
