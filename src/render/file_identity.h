// What makes a file the same file: where it lives (device, inode), how long it
// is and when it was last written. A file replaced or rewritten on disk gets a
// new identity, so pictures and open documents of the old one are not reused.
#pragma once

#include <cstdint>
#include <string>

#include "core/error.h"

namespace quarvel {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
  // A short text naming the identity, for cache keys.
  std::string Text() const;
};

// The identity of the file at `path` (symbolic links followed).
Result<FileIdentity> IdentifyFile(const std::string& path);
// The identity of an open file.
Result<FileIdentity> IdentifyOpenFile(int fd);

}  // namespace quarvel
