// Source PDFs that the interface may read in pieces over the host's own
// address, so that a file of hundreds of megabytes is not sent whole as
// Base64 before its first page can be drawn.
//
// Only files that the backend has read as PDFs in this run are served (the
// page-information operation grants each file it has read), the files the
// program made itself (typeset spines, set sheets) and the PDFs named by a
// settings document the user loaded; any other path is refused, so the
// address can never be used to read arbitrary files.
// GetPdfFileData stays the way to read a file whole.
//
// Requests (the host maps its address to these):
//   size  (path)              -> 200 {"size": N}
//   bytes (path, start, end)  -> 200 with the bytes start..end-1, end clipped
//                                to the file's size; at most kMaxRangeBytes
// A path that is not served gives 403; a bad range 400; a file that cannot
// be read 404.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>


namespace quarvel {

class ServedFiles {
 public:
  static constexpr uint64_t kMaxRangeBytes = 16u << 20;

  struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
  };

  // Serves `path` (as the interface names it) from now on.
  void Allow(const std::string& path);
  bool Allowed(const std::string& path) const;
  // Serves every PDF named by a "filePath" member anywhere in a settings
  // document's text (a file that is not a PDF, or is missing, is left out).
  void AllowFilesNamedIn(const std::string& documentText);

  Reply Size(const std::string& path) const;
  // `start` and `end` as given in the address (decimal texts).
  Reply Bytes(const std::string& path, const std::string& start, const std::string& end) const;

 private:
  mutable std::mutex mu_;
  std::set<std::string> paths_;
};

}  // namespace quarvel
