// The page boxes of a written PDF, read back with qpdf as a prepress tool
// reads them (PDF coordinates: lower-left and upper-right corners, points).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarvel::testing {

struct PdfRect {
  double llx = 0, lly = 0, urx = 0, ury = 0;
};

struct PageBoxes {
  PdfRect media;
  std::optional<PdfRect> trim, bleed;
};

// Every page's /MediaBox, /TrimBox and /BleedBox, as written on the page.
std::vector<PageBoxes> ReadPageBoxes(const std::string& pdf);

// A rectangle from millimetres measured from the top-left corner of a page
// `pageHeightMM` high (x0..x1 to the right, y0..y1 downwards).
PdfRect RectFromTopLeftMM(double x0, double y0, double x1, double y1, double pageHeightMM);

// EXPECT that two rectangles agree to `tolerance` points on every side.
void ExpectRect(const std::optional<PdfRect>& got, const PdfRect& want, const char* what,
                double tolerance = 0.01);

}  // namespace quarvel::testing
