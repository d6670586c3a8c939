// Files dropped on the page of the browser host. A browser gives the page no
// paths of dropped files, so each one arrives as the raw body of
// POST /upload?name=<file name> and is kept in a private folder of this run
// (mode 0700, in the process's temporary folder, core/process_temp.h) until
// the host closes; the page
// then adds the returned path like a chosen file.
//
// Each file gets a folder of its own inside, so that it keeps its own name
// (two files of one name do not meet). The name is reduced to its last path
// element and can never leave the folder.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quarvel {

// The name an uploaded file is kept under: the part after the last "/" or
// "\"; "" when nothing usable is left ("", ".", "..", a NUL, over 255 bytes,
// bytes that are not UTF-8: the page shows the name, settings keep it).
std::string UploadFileName(std::string_view given);

class UploadFolder {
 public:
  // What the host answers: 200 {"path": "<absolute path>"}, or an error status
  // with {"error": "<Korean text>"}.
  struct Answer {
    int status = 200;
    std::string body;
  };
  // Receives the body piece by piece; returns false to stop reading.
  using ChunkSink = std::function<bool(const char* data, size_t length)>;
  // Feeds the whole body to the sink; false when the body broke off (or the
  // sink stopped it).
  using BodyReader = std::function<bool(const ChunkSink& sink)>;

  explicit UploadFolder(uint64_t maxBytes);
  ~UploadFolder();
  UploadFolder(const UploadFolder&) = delete;
  UploadFolder& operator=(const UploadFolder&) = delete;

  // Makes the private folder.
  Status Open();
  // Stores one uploaded file; a file larger than the limit gives 413 and
  // nothing is kept.
  Answer Receive(const std::string& name, const BodyReader& read);
  // Removes the folder with everything in it.
  void Close();

  const std::string& path() const { return dir_; }

 private:
  uint64_t maxBytes_;
  std::mutex mu_;
  std::string dir_;
  int nextEntry_ = 1;
  std::vector<std::string> entries_;  // folders made inside, in order
};

}  // namespace quarvel
