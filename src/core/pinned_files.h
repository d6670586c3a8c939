// Files opened once and held for the length of a job, each with what it was
// when opened (device, inode, size, modification and change time). Readers
// are given a path to the open file (OpenFilePath), so that every read of the
// job sees the same file even when its name is given to another meanwhile;
// at the end the job asks whether each file is still that file, unchanged,
// under its name (a file rewritten in place changes under the open file too,
// which only that question can catch).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/files.h"

namespace quarvel {

class PinnedFiles {
 public:
  PinnedFiles() = default;
  PinnedFiles(PinnedFiles&&) = default;
  PinnedFiles& operator=(PinnedFiles&&) = default;

  // Opens `path` and holds it (a path already held is not opened again); the
  // error is the system's text when it cannot be opened as a regular file.
  Status Add(const std::string& path);

  // The path to read `path` through: the open file's own path when `path` is
  // held, else `path` itself.
  std::string ReadPath(const std::string& path) const;
  // `text` (a reader's message) with each held file's read path written as
  // the path it is known by.
  std::string Named(std::string text) const;
  // The open file of `path`, or -1 when it is not held.
  int OpenFileOf(const std::string& path) const;

  // The first held path whose file changed since it was opened: a different
  // file under that name (or none), or the open file rewritten.
  std::optional<std::string> FirstChanged() const;

 private:
  struct Held {
    std::string path;
    UniqueFd fd;
    FileFacts facts;
  };
  const Held* find(const std::string& path) const;
  std::vector<Held> held_;
};

}  // namespace quarvel
