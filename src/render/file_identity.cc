/*
 * Turns the facts read from a path or an open descriptor into a FileIdentity, and prints one as
 * text. Both ways in go through fromFacts, so they refuse the same files.
 */
#include "render/file_identity.h"

#include <cstdio>

#include "core/files.h"
#include "core/format.h"

namespace quarvel {

namespace {

// The identity of a regular file from its facts; a folder, FIFO or device
// has none.
Result<FileIdentity> fromFacts(const Result<FileFacts>& facts) {
  if (!facts) return Errorf("파일 정보를 읽을 수 없습니다: %s", {facts.error().message()});
  if (!facts->regular) return Error("일반 파일이 아닙니다");
  FileIdentity id;
  id.device = facts->device;
  id.inode = facts->inode;
  id.size = facts->size;
  id.modifiedNs = facts->modifiedNs;
  return id;
}

}  // namespace

std::string FileIdentity::Text() const {
  // Four fields of at most 16 hex digits, three colons and the terminator need 68 bytes. A
  // negative modifiedNs prints as its unsigned 64-bit pattern.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%llx:%llx:%llx:%llx", static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode), static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(modifiedNs));
  return buf;
}

Result<FileIdentity> IdentifyFile(const std::string& path) { return fromFacts(StatFile(path)); }

Result<FileIdentity> IdentifyOpenFile(int fd) { return fromFacts(StatOpenFile(fd)); }

}  // namespace quarvel
