// A file written beside its final place and put there in one step. The data
// goes into a hidden partial file ".quarvel-PID-XXXXXX" (core/process_temp.h;
// mode 0644) in the same folder,
// so that the final rename stays on one file system; readers see the earlier
// file of that name, if any, until the new one is complete. The sibling is in
// the live-file register while it exists, and a SiblingFile dropped before it
// was placed removes it, so no partial file outlives a failure.
#pragma once

#include <string>

#include "core/error.h"
#include "core/files.h"

namespace quarvel {

class SiblingFile {
 public:
  // Creates the hidden sibling of `finalPath`; the error is the system's reason.
  static Result<SiblingFile> Create(const std::string& finalPath);

  SiblingFile(SiblingFile&& other) noexcept;
  SiblingFile& operator=(SiblingFile&&) = delete;
  SiblingFile(const SiblingFile&) = delete;
  SiblingFile& operator=(const SiblingFile&) = delete;
  ~SiblingFile();

  // Open for writing until Close().
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }

  // Closes the file; a close that fails (data that did not reach the file) is an error.
  Status Close();
  // Puts the closed file at `destination` in one step, replacing a file of
  // that name; on failure the sibling stays (and is removed when dropped).
  Status PlaceAt(const std::string& destination);
  // The file was put in its place by other means: it is neither listed nor
  // removed any more.
  void Release();

 private:
  SiblingFile(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  std::string path_;
  UniqueFd fd_;
};

}  // namespace quarvel
