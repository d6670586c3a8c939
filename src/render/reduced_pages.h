// Pages drawn small, with their pictures decoded only as large as they are
// shown. Artwork pages carry photographs of several megapixels; poppler
// decodes each whole and scales it down, which is most of the time of a
// thumbnail. For a drawing at a given width, this makes a one-page copy of
// the page (qpdf) whose pictures are replaced by smaller samples that still
// have every pixel the picture takes in the drawing: JPEG pictures decoded at
// an eighth-step of their size (jpeg_reduction.h), Flate pictures averaged
// in whole blocks (flate_reduction.h). poppler draws that copy as it would
// the page: the same geometry, text, vectors and colour spaces.
//
// Only what the page's own content draws is reduced: a picture in a form, an
// inline picture, one with a palette or a colour-key mask stays as it is,
// and a page with annotations, or one that cannot be read this way, is not
// copied at all (the caller draws the page itself). A picture that is drawn
// by the page and also from inside one of its forms is reduced for both.
//
// The same reading tells whether a page may be drawn at all without decoding
// past the bounds of pdf/decode_limits.h (CheckDecoding).
//
// Files are read with qpdf, kept open per path and file identity (a file
// changed on disk is read anew) and shared by the drawing threads; what each
// page draws, is found once per page.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/error.h"
#include "render/file_identity.h"
#include "render/page_drawing.h"

namespace quarvel {

class ReducedPages {
 public:
  explicit ReducedPages(size_t maxFiles = 4) : maxFiles_(maxFiles) {}
  ~ReducedPages();
  ReducedPages(const ReducedPages&) = delete;
  ReducedPages& operator=(const ReducedPages&) = delete;

  struct Copy {
    FileIdentity identity;  // of the file the page was read from
    std::string pdf;        // a PDF of that one page
  };
  // A copy of page `drawing.pageNo` of the file now at `path` for `drawing`,
  // when at least one of its pictures can be made smaller enough to pay for
  // the copy; nothing otherwise.
  std::optional<Copy> Reduce(const std::string& path, const PageDrawing& drawing);

  // Whether page `pageNo` of the file now at `path` can be drawn within the
  // decoding bounds (render/page_bounds.h); found once per page. A file
  // with an object stream past its bound fails for every page (and for
  // page 0, which asks about the file alone). A file or page qpdf cannot
  // read otherwise passes (poppler draws what it can).
  Status CheckDecoding(const std::string& path, int pageNo);

  // Opens the file now at `path`, so that its first copies need not.
  void Open(const std::string& path) { fileFor(path); }

  // Files opened so far (for tests).
  uint64_t openedCount() const;

 private:
  struct File;
  struct PageUse;
  std::shared_ptr<File> fileFor(const std::string& path);

  const size_t maxFiles_;
  mutable std::mutex mu_;
  std::list<std::shared_ptr<File>> files_;  // most recently used first
  uint64_t opened_ = 0;
};

}  // namespace quarvel
