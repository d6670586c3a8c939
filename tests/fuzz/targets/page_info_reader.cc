// Any file may be handed to GetPageInfo. The reader answers with pages or
// its one message, and what it answers is sane: page numbers rise within the
// document, rotations are quarter turns.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>

#include "fuzz/targets/fuzz_targets.h"
#include "pdfinput/page_info.h"

namespace quarvel::fuzz {
namespace {

// The bytes as a file without touching the disk: an anonymous memory file,
// opened by its /proc/self/fd path. Created once, rewritten for every input.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("fuzz.pdf", MFD_CLOEXEC)) {}
  ~MemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  bool Write(std::string_view data) {
    if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

}  // namespace

std::string PageInfoReader(std::string_view data) {
  static MemoryFile file;
  if (!file.Write(data)) return "cannot write the memory file";
  const std::string path = file.Path();
  auto pages = ReadPdfPages(path);
  if (!pages) {
    return pages.error().message() == kUnreadablePdfMessage ? "" : "unexpected error text: " + pages.error().message();
  }
  int last = 0;
  for (const PageInfo& p : *pages) {
    if (p.PageNo <= last) return "page numbers do not rise";
    last = p.PageNo;
    if (p.Rotate != 0 && p.Rotate != 90 && p.Rotate != 180 && p.Rotate != 270) {
      return "rotation is not a quarter turn";
    }
    if (std::isnan(p.WidthMM) || std::isnan(p.HeightMM)) return "page size is not a number";
    if (p.FilePath != path) return "page names another file";
    int r = pdfPageRotateDegrees(path, p.PageNo);
    if (r != static_cast<int>(p.Rotate)) return "rotation reader disagrees with the page list";
  }
  return "";
}

}  // namespace quarvel::fuzz
