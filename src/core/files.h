// Small file helpers: whole-file reads and writes, safe opening in the shared
// temporary folder, quiet removal.
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quarvel {

// Owns a file descriptor and closes it on every way out.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Reads a whole file. The error carries the operating system's message.
Result<std::string> ReadFile(const std::string& path);

// Writes `data` as the whole content of `path` (mode 0644): first into a
// sibling temporary file, then renamed over the target, so that readers never
// see a half-written file.
Status WriteFileWhole(const std::string& path, std::string_view data);

// Appends `data` in one write to `path`, creating it (mode 0644) without
// following a symbolic link at the final element.
Status AppendNoFollow(const std::string& path, std::string_view data);

// Creates or truncates `path` (mode 0644) without following a symbolic link
// and writes `data`.
Status WriteNoFollow(const std::string& path, std::string_view data);

// Removes a file; a failure (or an empty path) is ignored.
void RemoveQuietly(const std::string& path);
void RemoveAllQuietly(const std::vector<std::string>& paths);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// Creates a new, empty file with a unique name "<prefix>XXXXXX<suffix>" in
// `dir` (mode 0600) and returns its path.
Result<std::string> CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                     const std::string& suffix);

}  // namespace quarvel
