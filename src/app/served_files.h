// Source PDFs whose pages the picture service may draw ("/page-image", see
// hosts/host_gateway.h).
//
// Only files that the backend has read as PDFs in this run are allowed (the
// page-information operation grants each file it has read), the files the
// program made itself (typeset spines, set sheets) and the PDFs named by a
// settings document the user loaded; any other path is refused, so the
// address can never be used to read arbitrary files.
// GetPdfFileData is the way to read a file whole.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace quarvel {

class ServedFiles {
 public:
  // Serves `path` (as the interface names it) from now on.
  void Allow(const std::string& path);
  bool Allowed(const std::string& path) const;
  // Serves every PDF named by a "filePath" member anywhere in a settings
  // document's text (a file that is not a PDF, or is missing, is left out).
  void AllowFilesNamedIn(const std::string& documentText);

 private:
  mutable std::mutex mu_;
  std::set<std::string> paths_;
};

}  // namespace quarvel
