// Trim and bleed boxes: every cover sheet carries them, where the layout puts
// the cut, read back from the written file.
#include "cover/page_boxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "cover/sheet_layout.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ExpectRect;
using testing::FixturePage;
using testing::kMM;
using testing::PdfRect;
using testing::ReadPageBoxes;
using testing::RectFromTopLeftMM;
using testing::ScratchDir;
using testing::TempDirOverride;

// A box in millimetres from the sheet's top-left corner.
struct MMBox {
  double x0, y0, x1, y1;
};

TEST(PageBoxes, WorkedExampleSheetsCarryTrimAndBleedBoxes) {
  struct Case {
    const char* name;
    bool cropMarks, paper;
    double paperW, bleed;
    double sheetW, sheetH;
    MMBox trim, bleedBox;
  };
  // Worked example: faces 216 x 303 mm, spine 10 mm; marks 3 mm long, 3 mm off.
  const Case cases[] = {
      {"marks on", true, false, 470, 3, 442, 309, {6, 6, 436, 303}, {3, 3, 439, 306}},
      {"both off", false, false, 470, 3, 436, 303, {3, 3, 433, 300}, {0, 0, 436, 303}},
      {"paper, no marks", false, true, 470, 3, 470, 315, {32, 6, 462, 303}, {29, 3, 465, 306}},
      {"paper and marks", true, true, 470, 3, 470, 315, {32, 12, 462, 309}, {29, 9, 465, 312}},
      // Without bleed nothing is cut at the spine: faces of 216, the boxes agree.
      {"no bleed", true, false, 470, 0, 454, 315, {6, 6, 448, 309}, {6, 6, 448, 309}},
  };
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = testing::WorkedExampleRequest(src);
    p.UseCropMark = c.cropMarks;
    p.UsePaperSize = c.paper;
    p.PaperWidth = c.paperW;
    p.PaperHeight = 315;
    p.TopMargin = 3;
    p.RightMargin = 5;
    p.Bleed = c.bleed;
    auto written = CreateCover(p);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto pages = ReadPageBoxes(*written);
    ASSERT_EQ(pages.size(), 1u);
    ExpectRect(pages[0].media, PdfRect{0, 0, c.sheetW * kMM, c.sheetH * kMM}, "MediaBox");
    ExpectRect(pages[0].trim,
               RectFromTopLeftMM(c.trim.x0, c.trim.y0, c.trim.x1, c.trim.y1, c.sheetH), "TrimBox");
    ExpectRect(pages[0].bleed,
               RectFromTopLeftMM(c.bleedBox.x0, c.bleedBox.y0, c.bleedBox.x1, c.bleedBox.y1,
                                 c.sheetH),
               "BleedBox");
  }
}

// Each sheet has boxes of its own set: a thicker spine widens the second one,
// and a shorter back leaves the bottom trim line with the taller front.
TEST(PageBoxes, EverySheetHasItsOwnBoxes) {
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  const std::string shortBack = dir.File("short.pdf");
  testing::WriteFixturePdf(shortBack, {FixturePage{216 * kMM, 253 * kMM}});
  CoverParams p = testing::WorkedExampleRequest(src);
  p.CoverPages.push_back(p.CoverPages[0]);
  p.CoverPages.push_back(p.CoverPages[1]);
  p.CoverPages.push_back(testing::PageItem(shortBack, "1"));
  p.Thicknesses = {10, 20};
  auto written = CreateCover(p);
  ASSERT_TRUE(written.ok()) << written.error().message();
  auto pages = ReadPageBoxes(*written);
  ASSERT_EQ(pages.size(), 2u);
  ExpectRect(pages[0].trim, RectFromTopLeftMM(6, 6, 436, 303, 309), "first TrimBox");
  ExpectRect(pages[1].media, PdfRect{0, 0, 452 * kMM, 309 * kMM}, "second MediaBox");
  ExpectRect(pages[1].trim, RectFromTopLeftMM(6, 6, 446, 303, 309), "second TrimBox");
  ExpectRect(pages[1].bleed, RectFromTopLeftMM(3, 3, 449, 306, 309), "second BleedBox");
}

// pdfinfo, as a print shop would look, agrees to its two decimals.
TEST(PageBoxes, PdfinfoShowsTheBoxes) {
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  auto written = CreateCover(testing::WorkedExampleRequest(src));
  ASSERT_TRUE(written.ok()) << written.error().message();
  auto info = testing::RunCommand({"pdfinfo", "-box", *written});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  auto boxLine = [&](const std::string& name) {
    std::istringstream in(info.out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(name + ":", 0) == 0) return line.substr(name.size() + 1);
    }
    return std::string();
  };
  auto expectBox = [&](const std::string& name, const PdfRect& want) {
    std::istringstream in(boxLine(name));
    PdfRect got;
    ASSERT_TRUE(in >> got.llx >> got.lly >> got.urx >> got.ury) << name << " in " << info.out;
    ExpectRect(got, want, name.c_str(), 0.006);
  };
  expectBox("TrimBox", RectFromTopLeftMM(6, 6, 436, 303, 309));
  expectBox("BleedBox", RectFromTopLeftMM(3, 3, 439, 306, 309));
}

TEST(PageBoxes, BoxesFromTheLayoutNumbers) {
  // The boxes follow the marks' lines exactly, and are left out when the
  // cover misses the sheet altogether.
  CropMarkInputs in{20, {100, 10, 100}, 30, 200, 5, 5, 3, 0.5};
  auto b = sheetBoxesFor(in, 300, 300);
  ASSERT_TRUE(b);
  TrimLines t = trimLinesFor(in);
  EXPECT_DOUBLE_EQ(b->trim.x, t.leftTrimX);
  EXPECT_DOUBLE_EQ(b->trim.x + b->trim.w, t.rightTrimX);
  EXPECT_DOUBLE_EQ(b->trim.y, t.topTrimY);
  EXPECT_DOUBLE_EQ(b->trim.y + b->trim.h, t.bottomTrimY);
  EXPECT_DOUBLE_EQ(b->bleed.x, 20);
  EXPECT_DOUBLE_EQ(b->bleed.w, 210);
  in.left = -400;
  EXPECT_FALSE(sheetBoxesFor(in, 300, 300));
}

}  // namespace
}  // namespace quarvel
