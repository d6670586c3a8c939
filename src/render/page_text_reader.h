// Reads page texts of files for many callers at once: a few reads run
// together, each on a document of the pool, so that a pass over hundreds of
// fronts of one merged PDF opens that file a few times, not once per page.
// A page that cannot show text (text_free_page.h) is answered without
// extracting text, and the texts read are kept by file identity, so that the
// next cover of the same files reads none again.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "render/document_pool.h"
#include "render/file_identity.h"
#include "render/page_text.h"

class QPDF;

namespace quarvel {

struct PageTextAsk {
  std::string path;
  int pageNo = 1;
};

class PageTextReader {
 public:
  static constexpr int kMaxReadsAtOnce = 8;
  // Texts kept; beyond, the oldest half is dropped.
  static constexpr size_t kKeptTexts = 4096;

  PageTextReader();
  ~PageTextReader();

  // The runs of page `pageNo` of the file at `path` (render/page_text.h).
  Result<PageText> Read(const std::string& path, int pageNo);
  // The texts of many pages, in the order asked, read in parallel.
  std::vector<Result<PageText>> ReadMany(const std::vector<PageTextAsk>& asks);

  // How many reads run together: the cores, within 2 .. kMaxReadsAtOnce.
  int readsAtOnce() const { return readsAtOnce_; }
  // Documents opened so far, and pages whose text was extracted (for tests).
  uint64_t openedCount() const { return documents_.openedCount(); }
  uint64_t extractedCount() const { return extracted_.load(); }

 private:
  struct Structure;
  bool MayShowText(const std::string& path, const FileIdentity& identity, int pageNo);
  Result<PageText> Extract(const std::string& path, int pageNo, bool withText);

  const int readsAtOnce_;
  DocumentPool documents_;
  std::counting_semaphore<kMaxReadsAtOnce> slots_;
  std::atomic<uint64_t> extracted_{0};

  std::mutex keptMu_;
  std::map<std::pair<std::string, int>, PageText> kept_;  // by identity text and page
  std::vector<std::pair<std::string, int>> keptOrder_;

  std::mutex structureMu_;  // qpdf documents are read by one thread at a time
  std::unique_ptr<Structure> structure_;
};

}  // namespace quarvel
