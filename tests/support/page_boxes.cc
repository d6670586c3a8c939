/*
 * ReadPageBoxes takes the boxes from a finished PDF, RectFromTopLeftMM turns a layout measured
 * from the top into PDF points, and ExpectRect compares the two.
 */
#include "support/page_boxes.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "support/pdf_fixtures.h"

namespace quarvel::testing {
namespace {

std::optional<PdfRect> RectOf(QPDFObjectHandle page, const char* key) {
  QPDFObjectHandle box = page.getKey(key);
  // A missing key and a value that is not four numbers give the same result: no box.
  if (!box.isRectangle()) return std::nullopt;
  QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
  return PdfRect{r.llx, r.lly, r.urx, r.ury};
}

}  // namespace

std::vector<PageBoxes> ReadPageBoxes(const std::string& pdf) {
  QPDF q;
  q.processFile(pdf.c_str());
  std::vector<PageBoxes> out;
  for (auto& page : QPDFPageDocumentHelper(q).getAllPages()) {
    QPDFObjectHandle o = page.getObjectHandle();
    PageBoxes b;
    // A page without its own media box gets a rectangle of zeros, while the other boxes stay
    // empty.
    b.media = RectOf(o, "/MediaBox").value_or(PdfRect{});
    b.trim = RectOf(o, "/TrimBox");
    b.bleed = RectOf(o, "/BleedBox");
    out.push_back(b);
  }
  return out;
}

PdfRect RectFromTopLeftMM(double x0, double y0, double x1, double y1, double pageHeightMM) {
  // The y axis turns over, so y1 gives the lower edge: on a 303 mm page, 0 to 3 mm from the top
  // becomes 300 to 303 mm.
  return PdfRect{x0 * kMM, (pageHeightMM - y1) * kMM, x1 * kMM, (pageHeightMM - y0) * kMM};
}

void ExpectRect(const std::optional<PdfRect>& got, const PdfRect& want, const char* what,
                double tolerance) {
  // A missing box ends this function before it is read, but the calling test goes on.
  ASSERT_TRUE(got.has_value()) << what << " missing";
  EXPECT_NEAR(got->llx, want.llx, tolerance) << what << " llx";
  EXPECT_NEAR(got->lly, want.lly, tolerance) << what << " lly";
  EXPECT_NEAR(got->urx, want.urx, tolerance) << what << " urx";
  EXPECT_NEAR(got->ury, want.ury, tolerance) << what << " ury";
}

}  // namespace quarvel::testing
