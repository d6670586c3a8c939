/*
 * Creates folders and new files with direct system calls and turns errno into error results. A
 * failed call's errno is read before another call can overwrite it.
 */
#include "spine/spine_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files.h"
#include "core/format.h"

namespace quarvel {

Status MakeDirAll(const std::string& dir, mode_t mode) {
  auto failed = [&](const std::string& at) {
    return Errorf("폴더를 만들지 못했습니다: %s: %s", {at, std::strerror(errno)});
  };
  // Walks the path prefix by prefix: "/tmp/a/b" tries "/tmp", "/tmp/a", then "/tmp/a/b". An empty
  // path makes no call and succeeds.
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    std::string part = dir.substr(0, pos);
    // Doubled or trailing slashes give a prefix ending in '/', whose folder was already handled.
    if (part.empty() || part.back() == '/') continue;
    if (::mkdir(part.c_str(), mode) == 0) continue;
    if (errno != EEXIST) return failed(part);
    // stat follows links, so an existing link to a folder is accepted.
    struct stat st {};
    if (::stat(part.c_str(), &st) != 0) return failed(part);
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return failed(part);
    }
  }
  return Status::Ok();
}

Status CreateNewFile(const std::string& path, std::string_view data, bool* existed) {
  *existed = false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *existed = errno == EEXIST;
    return Error(std::strerror(errno));
  }
  int writeErrno = 0;
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      writeErrno = errno;
      break;
    }
    // write may take only part of the data; the loop goes on with the rest.
    data.remove_prefix(static_cast<size_t>(n));
  }
  // A failing close also counts as a failed write, but an earlier write error keeps precedence.
  if (::close(fd) != 0 && writeErrno == 0) writeErrno = errno;
  if (writeErrno != 0) {
    RemoveQuietly(path);
    return Error(std::strerror(writeErrno));
  }
  return Status::Ok();
}

}  // namespace quarvel
