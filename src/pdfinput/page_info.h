// Page information of source PDFs: the pages of a file with their displayed
// size and rotation (GetPageInfo), the file's bytes for the interface's own
// renderer (GetPdfFileData), and the page rotation reader used by the import.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "cover/cover_params.h"

namespace quarvel {

// The one error of ReadPdfPages (no cause).
extern const char* const kUnreadablePdfMessage;

// One page's boundaries: the media box (llx, lly, urx, ury in points; absent
// when the page has none, also through inheritance) and the page's rotation
// in whole degrees, inheritance resolved.
struct PdfPageBoundary {
  struct Box {
    double llx = 0, lly = 0, urx = 0, ury = 0;
  };
  std::optional<Box> mediaBox;
  long long rotate = 0;
};

// Reads and validates the whole document and gives every page's boundaries.
Result<std::vector<PdfPageBoundary>> readPdfPageBoundaries(const std::string& path);

// The pages as PageInfo records (pages without a media box are skipped and
// keep their number), each page too large for a cover with its Problem;
// the unreadable-PDF message on any failure but one: a file with an object
// stream past its decoding bound gets the "tooLarge" error that says so.
Result<std::vector<PageInfo>> ReadPdfPages(const std::string& path);

// The normalised rotation (0, 90, 180, 270) of page pageNo; 0 on any problem.
int pdfPageRotateDegrees(const std::string& path, int pageNo);

// "%05d  %.0f x %.0f  %.0f°  %s"
std::string PageLabel(int pageNo, double widthMM, double heightMM, int rotate,
                      const std::string& path);

// Points to whole millimetres (0.3527777778 mm per point, halves away from zero).
double PointsToMM(double points);

// The backend operations.
Result<std::vector<PageInfo>> GetPageInfo(const std::string& path);
Result<std::string> GetPdfFileData(const std::string& path);

// A page list as the JSON array the interface receives; a page that cannot
// go on a cover carries "problem", the Korean reason.
Json EncodeJson(const std::vector<PageInfo>& pages);

}  // namespace quarvel
