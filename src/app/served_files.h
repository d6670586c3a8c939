// Source PDFs whose pages the picture service may draw ("/page-image", see
// hosts/host_gateway.h).
//
// Only files that the backend has read as PDFs in this run are allowed (the
// page-information operation grants each file it has read), the files the
// program made itself (typeset spines, set sheets) and the PDFs named by a
// settings document the user loaded; any other path is refused, so the
// address can never be used to read arbitrary files.
// GetPdfFileData is the way to read a file whole.
//
// A grant is of one file, not of a name: the file the path names when it is
// granted, kept by its real path and identity (device, inode). It is served
// only while its real path, opened without following a link, is still that
// file; a path swapped for a link to another file is refused. A file saved
// anew under its path is served again once the backend reads it again.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quarvel {

// Every "filePath" text anywhere in a settings document's text, in document
// order (repeats kept); none when the text is no JSON.
std::vector<std::string> FilePathsNamedIn(const std::string& documentText);

class ServedFiles {
 public:
  // Serves the file `path` (as the interface names it) names now; nothing
  // when it names no regular file.
  void Allow(const std::string& path);
  bool Allowed(const std::string& path) const { return ServedPath(path).has_value(); }
  // Where to read the granted file of `path`: its real path, while that is
  // still the granted file; nothing otherwise.
  std::optional<std::string> ServedPath(const std::string& path) const;
  // Serves every PDF named by a "filePath" member anywhere in a settings
  // document's text (a file that is not a PDF, or is missing, is left out).
  void AllowFilesNamedIn(const std::string& documentText);

 private:
  struct Grant {
    std::string realPath;
    uint64_t device = 0;
    uint64_t inode = 0;
  };
  mutable std::mutex mu_;
  std::map<std::string, Grant> grants_;
};

}  // namespace quarvel
