// Reads page texts of files for many callers at once: at most a few reads
// run together, each on a document of the pool, so that a pass over hundreds
// of fronts of one merged PDF opens that file a few times, not once per
// caller at the same moment.
#pragma once

#include <semaphore>
#include <string>

#include "render/document_pool.h"
#include "render/page_text.h"

namespace quarvel {

class PageTextReader {
 public:
  static constexpr int kReadsAtOnce = 2;

  // The runs of page `pageNo` of the file at `path` (render/page_text.h).
  Result<PageText> Read(const std::string& path, int pageNo);

  // Documents opened so far (for tests).
  uint64_t openedCount() const { return documents_.openedCount(); }

 private:
  DocumentPool documents_{kReadsAtOnce};
  std::counting_semaphore<kReadsAtOnce> slots_{kReadsAtOnce};
};

}  // namespace quarvel
