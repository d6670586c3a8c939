/*
 * Turns what stat or fstat reports into a FileIdentity through one shared conversion, so a path
 * and an open descriptor give comparable values; anything but a regular file is an error.
 */
#include "render/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/format.h"

namespace quarvel {

namespace {

FileIdentity fromStat(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<uint64_t>(st.st_size);
  // Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2000000005.
  id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

}  // namespace

std::string FileIdentity::Text() const {
  char buf[96];
  // At most four times 16 hex digits, three colons and the terminator, 68 bytes, so the buffer
  // never truncates.
  std::snprintf(buf, sizeof buf, "%llx:%llx:%llx:%llx", static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode), static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(modifiedNs));
  return buf;
}

Result<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return Errorf("파일 정보를 읽을 수 없습니다: %s", {std::strerror(errno)});
  }
  if (!S_ISREG(st.st_mode)) return Error("일반 파일이 아닙니다");
  return fromStat(st);
}

Result<FileIdentity> IdentifyOpenFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Errorf("파일 정보를 읽을 수 없습니다: %s", {std::strerror(errno)});
  if (!S_ISREG(st.st_mode)) return Error("일반 파일이 아닙니다");
  return fromStat(st);
}

}  // namespace quarvel
