// Files handed to the window from outside: on the command line
// (`quarvel a.pdf job.qrvx`) or by a second start while the window is open.
// They wait here until the page takes them, so that none is lost while the
// page is still starting.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/json_fields.h"

namespace quarvel {

// ".pdf" in any letter case, as the drop of files accepts them.
bool IsPdfName(const std::string& path);

// One opened file as the page receives it:
//   {"path": P, "kind": "pdf"}                       a PDF, added as a drop adds it
//   {"path": P, "kind": "pdf", "error": E}           one that is not there (told, not added)
//   {"path": P, "kind": "settings", "text": T}       a settings document's bytes
//   {"path": P, "kind": "settings", "error": E}      one that could not be read
// Other files are null (ignored, as a drop ignores them).
Json DescribeOpenedFile(const std::string& path);

class OpenedFiles {
 public:
  void Add(const std::vector<std::string>& paths);
  // The files added since the last call, described in order (ignored ones
  // left out), and forgets them. Settings documents are read here.
  Json Take();
  bool Empty() const;

 private:
  mutable std::mutex mu_;
  std::vector<std::string> pending_;
};

}  // namespace quarvel
