/*
 * Builds page entries, a three-page source PDF and one-set requests for the cover tests. The page
 * order written to the PDF and the labels in the worked request must agree, because those labels
 * are what selects the pages.
 */
#include "support/cover_fixtures.h"

namespace quarvel::testing {

CoverPageItem PageItem(const std::string& path, const std::string& label, double widthMM,
                       double heightMM, double rotate) {
  CoverPageItem p;
  p.FilePath = path;
  p.PageLabel = label;
  p.WidthMM = widthMM;
  p.HeightMM = heightMM;
  p.Rotate = rotate;
  return p;
}

CoverPageItem NumberedPageItem(const std::string& path, int pageNo, const std::string& label) {
  CoverPageItem p = PageItem(path, label);
  p.PageNo = pageNo;
  return p;
}

CoverPageItem BlankItem(double widthMM, double heightMM) {
  return PageItem("None", "blank", widthMM, heightMM);
}

std::string WriteWorkedExampleSource(const std::string& path, const FixtureOptions& options) {
  FixturePage front;
  front.width = 216 * kMM;
  front.height = 303 * kMM;
  front.color = kExampleFront;
  front.patches.push_back({0, 0, 3 * kMM, 303 * kMM, kExampleBleed});
  FixturePage spine;
  spine.width = 10 * kMM;
  spine.height = 303 * kMM;
  spine.color = kExampleSpine;
  // The copy takes over the front's size; its colour and patches must both be replaced, or the
  // yellow strip would stay on the left edge instead of at 213 to 216 mm.
  FixturePage back = front;
  back.color = kExampleBack;
  back.patches = {{213 * kMM, 0, 3 * kMM, 303 * kMM, kExampleBleed}};
  WriteFixturePdf(path, {front, spine, back}, options);
  return path;
}

CoverParams WorkedExampleRequest(const std::string& source) {
  CoverParams p;
  // The first label carries more text after its number, the others are bare numbers.
  p.CoverPages = {PageItem(source, "00001  216 x 303  0°  " + source), PageItem(source, "2"),
                  PageItem(source, "3")};
  p.Bleed = 3;
  p.Thickness = 10;
  p.UseCropMark = true;
  return p;
}

CoverParams FrontAndBackRequest(const CoverPageItem& item) {
  CoverParams p;
  p.CoverPages = {item, BlankItem(), item};
  p.Bleed = 3;
  p.Thickness = 10;
  return p;
}

}  // namespace quarvel::testing
