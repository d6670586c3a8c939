#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/format.h"
#include "core/paths.h"

namespace quarvel {
namespace {

Error OsError() { return Error(std::strerror(errno)); }

// Writes all of `data` to `fd`, retrying after short writes.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}


Status WriteFd(int flags, const std::string& path, std::string_view data) {
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, 0644));
  if (fd.get() < 0) return OsError();
  if (!WriteAll(fd.get(), data)) return OsError();
  if (!fd.Close()) return OsError();
  return Status::Ok();
}

}  // namespace

Result<std::string> ReadFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return OsError();
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return OsError();
  if (S_ISDIR(st.st_mode)) return Error(std::strerror(EISDIR));
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return OsError();
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

Status WriteFileWhole(const std::string& path, std::string_view data) {
  std::string tmpl = JoinPath(DirName(path), "." + BaseName(path) + ".XXXXXX");
  int raw = ::mkstemp(tmpl.data());
  if (raw < 0) return OsError();
  UniqueFd fd(raw);
  if (fchmod(fd.get(), 0644) != 0 || !WriteAll(fd.get(), data) || !fd.Close()) {
    Error e = OsError();
    ::unlink(tmpl.c_str());
    return e;
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    Error e = OsError();
    ::unlink(tmpl.c_str());
    return e;
  }
  return Status::Ok();
}

Status AppendNoFollow(const std::string& path, std::string_view data) {
  return WriteFd(O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, path, data);
}

Status WriteNoFollow(const std::string& path, std::string_view data) {
  return WriteFd(O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, path, data);
}

void RemoveQuietly(const std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
}

void RemoveAllQuietly(const std::vector<std::string>& paths) {
  for (const auto& p : paths) RemoveQuietly(p);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Result<std::string> CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                     const std::string& suffix) {
  std::string tmpl = JoinPath(dir, prefix + "XXXXXX" + suffix);
  int raw = ::mkstemps(tmpl.data(), static_cast<int>(suffix.size()));
  if (raw < 0) return OsError();
  ::close(raw);
  return tmpl;
}

}  // namespace quarvel
