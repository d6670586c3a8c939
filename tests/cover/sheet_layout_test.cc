#include "cover/sheet_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/files.h"
#include "cover/request_checks.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/no_leftovers.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::DarkestNear;
using testing::FixturePage;
using testing::kMM;
using testing::Near;
using testing::RenderedPage;
using testing::Rgb;
using testing::ScratchDir;
using testing::ToString;
using testing::WriteFixturePdf;

const Rgb kRed{255, 0, 0}, kGreen{0, 160, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kWhite{255, 255, 255}, kMagenta{255, 0, 255};

// The worked example (red front, green spine, blue back, yellow inner
// bleeds) in `dir` as book.pdf.
std::string WriteWorkedExampleSource(const ScratchDir& dir) {
  return testing::WriteWorkedExampleSource(dir.File("book.pdf"));
}

CoverParams WorkedExample(const std::string& src) { return testing::WorkedExampleRequest(src); }

void ExpectColor(const RenderedPage& r, double xmm, double ymm, const Rgb& want) {
  Rgb got = r.AtMM(xmm, ymm);
  EXPECT_TRUE(Near(got, want)) << "at (" << xmm << ", " << ymm << ") mm: " << ToString(got)
                               << ", want " << ToString(want);
}

// Runs CreateCover and renders the first sheet at `dpi`.
struct Made {
  std::string path;
  std::unique_ptr<RenderedPage> page;
};
Made MakeAndRender(const CoverParams& p, int dpi = 100) {
  auto written = CreateCover(p);
  EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error().message());
  if (!written.ok()) return {};
  return {*written, std::make_unique<RenderedPage>(*written, 1, dpi)};
}

// Every cover test leaves nothing in the temporary folder.
class CreateCoverTest : public testing::NoLeftoversTest {};

TEST_F(CreateCoverTest, WorkedExampleWithCropMarks) {
  std::string src = WriteWorkedExampleSource(dir);
  Made m = MakeAndRender(WorkedExample(src), 200);
  ASSERT_TRUE(m.page);
  const RenderedPage& r = *m.page;
  EXPECT_NEAR(r.width() / r.pxPerMM(), 442, 0.3);
  EXPECT_NEAR(r.height() / r.pxPerMM(), 309, 0.3);
  EXPECT_EQ(m.path, dir.File("book_(10mm)_표지.pdf"));

  // Slots: back 3..216, spine 216..226, front 226..439, all from y 3 to 306;
  // the yellow inner bleeds are cut away.
  for (double y : {3.6, 150.0, 305.4}) {
    ExpectColor(r, 3.6, y, kBlue);
    ExpectColor(r, 215.4, y, kBlue);
    ExpectColor(r, 216.6, y, kGreen);
    ExpectColor(r, 225.4, y, kGreen);
    ExpectColor(r, 226.6, y, kRed);
    ExpectColor(r, 438.4, y, kRed);
  }
  // Outside the slots the sheet is white, except for the marks.
  for (auto [x, y] : {std::pair{100.0, 2.4}, {100.0, 306.6}, {2.4, 150.0}, {439.6, 150.0},
                      {300.0, 1.0}, {1.0, 300.0}}) {
    ExpectColor(r, x, y, kWhite);
  }

  // Twelve marks: vertical at x 6, 216, 226, 436 from y 0 to 3 and 306 to 309;
  // horizontal at y 6 and 303 from x 0 to 3 and 439 to 442.
  for (double x : {6.0, 216.0, 226.0, 436.0}) {
    for (double y : {0.5, 1.5, 2.5, 306.5, 307.5, 308.5}) {
      EXPECT_LT(DarkestNear(r, x, y), 110) << "vertical mark at x " << x << ", y " << y;
    }
    // A line, not a bar: 1 mm beside it is white.
    EXPECT_TRUE(Near(r.AtMM(x + 1, 1.5), kWhite)) << x;
    EXPECT_TRUE(Near(r.AtMM(x - 1, 307.5), kWhite)) << x;
  }
  for (double y : {6.0, 303.0}) {
    for (double x : {0.5, 1.5, 2.5, 439.5, 440.5, 441.5}) {
      EXPECT_LT(DarkestNear(r, x, y), 110) << "horizontal mark at x " << x << ", y " << y;
    }
    EXPECT_TRUE(Near(r.AtMM(1.5, y + 1), kWhite)) << y;
    EXPECT_TRUE(Near(r.AtMM(440.5, y - 1), kWhite)) << y;
  }
  // No marks elsewhere on the margins (e.g. above the middle of the front).
  EXPECT_GT(DarkestNear(r, 330, 1.5), 200);
  EXPECT_GT(DarkestNear(r, 1.5, 150), 200);
  // The alias files of the imports are gone.
}

TEST_F(CreateCoverTest, WorkedExampleOtherCases) {
  struct Case {
    const char* name;
    bool cropMarks, paper;
    double sheetW, sheetH, backX, top;
  };
  const Case cases[] = {
      {"both off", false, false, 436, 303, 0, 0},
      {"paper, no marks", false, true, 470, 315, 29, 3},
      {"paper and marks", true, true, 470, 315, 29, 9},
  };
  std::string src = WriteWorkedExampleSource(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = WorkedExample(src);
    p.UseCropMark = c.cropMarks;
    p.UsePaperSize = c.paper;
    p.PaperWidth = 470;
    p.PaperHeight = 315;
    p.TopMargin = 3;
    p.RightMargin = 5;
    Made m = MakeAndRender(p);
    ASSERT_TRUE(m.page);
    const RenderedPage& r = *m.page;
    EXPECT_NEAR(r.width() / r.pxPerMM(), c.sheetW, 0.3);
    EXPECT_NEAR(r.height() / r.pxPerMM(), c.sheetH, 0.3);
    const double L = c.backX, top = c.top, mid = top + 150;
    if (L > 0) ExpectColor(r, L - 0.6, mid, kWhite);
    ExpectColor(r, L + 0.6, mid, kBlue);
    ExpectColor(r, L + 212.4, mid, kBlue);
    ExpectColor(r, L + 213.6, mid, kGreen);  // spine slot L+213 .. L+223
    ExpectColor(r, L + 222.4, mid, kGreen);
    ExpectColor(r, L + 223.6, mid, kRed);
    ExpectColor(r, L + 435.4, mid, kRed);
    if (c.paper) ExpectColor(r, L + 436.6, mid, kWhite);
    ExpectColor(r, L + 100, top + 0.6, kBlue);
    ExpectColor(r, L + 100, top + 302.4, kBlue);
    if (top > 0) ExpectColor(r, L + 100, top - 0.6, kWhite);
    if (c.paper) ExpectColor(r, L + 100, top + 303.6, kWhite);
  }
}

TEST_F(CreateCoverTest, RejectsCountsThatAreNotSets) {
  for (size_t n : {0u, 2u, 5u}) {
    CoverParams p;
    p.CoverPages.resize(n);
    auto r = CreateCover(p);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(),
              "표지로 만들어질 페이지가 부족합니다.(3의 배수)\n현재 목록 갯수: " +
                  std::to_string(n));
  }
}

TEST_F(CreateCoverTest, SpineCentredPageCropAndTurnedFront) {
  // Spine 30 mm wide, left half magenta and right half green: its middle
  // 10 mm shows magenta then green. Front: a landscape 303 x 216 page turned
  // by 90 degrees; its left half (cyan-ish blue) must land at the top.
  FixturePage front;
  front.width = 303 * kMM;
  front.height = 216 * kMM;
  front.color = kRed;
  front.markLeftHalf = true;
  front.leftColor = kBlue;
  FixturePage spine;
  spine.width = 30 * kMM;
  spine.height = 303 * kMM;
  spine.color = kGreen;
  spine.markLeftHalf = true;
  spine.leftColor = kMagenta;
  FixturePage back;
  back.width = 216 * kMM;
  back.height = 303 * kMM;
  back.color = kYellow;
  std::string src = dir.File("turn.pdf");
  WriteFixturePdf(src, {front, spine, back});

  CoverParams p = WorkedExample(src);
  p.UseCropMark = false;
  p.CoverPages[0].Rotate = 90;
  Made m = MakeAndRender(p);
  ASSERT_TRUE(m.page);
  const RenderedPage& r = *m.page;
  EXPECT_NEAR(r.width() / r.pxPerMM(), 436, 0.3);  // front placed as 216 x 303
  EXPECT_NEAR(r.height() / r.pxPerMM(), 303, 0.3);
  ExpectColor(r, 214, 150, kMagenta);  // spine slot 213..223: middle of a 30 mm page
  ExpectColor(r, 217.4, 150, kMagenta);
  ExpectColor(r, 218.6, 150, kGreen);
  ExpectColor(r, 222, 150, kGreen);
  // Turned clockwise: the page's left half is now its top half.
  ExpectColor(r, 330, 50, kBlue);
  ExpectColor(r, 330, 250, kRed);

  // Page crop 210 x 297 on the worked example without marks: the front slot
  // (223..436 x 0..303) shows only its top-left 210 x 297.
  std::string src2 = WriteWorkedExampleSource(dir);
  CoverParams c = WorkedExample(src2);
  c.UseCropMark = false;
  c.UsePageCrop = true;
  c.CropWidth = 210;
  c.CropHeight = 297;
  Made cm = MakeAndRender(c);
  ASSERT_TRUE(cm.page);
  const RenderedPage& rc = *cm.page;
  EXPECT_NEAR(rc.width() / rc.pxPerMM(), 436, 0.3);
  ExpectColor(rc, 223.6, 296.4, kRed);
  ExpectColor(rc, 432.4, 150, kRed);
  ExpectColor(rc, 433.6, 150, kWhite);
  ExpectColor(rc, 300, 297.6, kWhite);
  ExpectColor(rc, 209.4, 150, kBlue);  // back slot 0..213 cropped to 210
  ExpectColor(rc, 210.6, 150, kWhite);
}

TEST_F(CreateCoverTest, EmptyPagesAndSpineWidths) {
  std::string src = WriteWorkedExampleSource(dir);
  struct Case {
    const char* name;
    bool emptySpine;
    double thickness;
    double wantWidthMM;  // no marks, no paper
  };
  const Case cases[] = {
      {"empty spine, thickness 0: no spine", true, 0, 426},
      {"empty spine, thickness 10: white strip", true, 10, 436},
      {"spine page, thickness 0: the page's width", false, 0, 436},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = WorkedExample(src);
    p.UseCropMark = false;
    p.Thickness = c.thickness;
    if (c.emptySpine) p.CoverPages[1].FilePath = "None";
    Made m = MakeAndRender(p);
    ASSERT_TRUE(m.page);
    EXPECT_NEAR(m.page->width() / m.page->pxPerMM(), c.wantWidthMM, 0.3);
    ExpectColor(*m.page, 212.4, 100, kBlue);
    if (c.wantWidthMM == 426) ExpectColor(*m.page, 213.6, 100, kRed);
    if (c.emptySpine && c.thickness > 0) ExpectColor(*m.page, 218, 100, kWhite);
  }
  // An empty front (label "blank") is a white 210 x 297 area; the sheet is
  // as tall as the taller back (303 mm); the cover goes to the desktop folder.
  setenv("XDG_DESKTOP_DIR", dir.path().c_str(), 1);
  CoverParams p = WorkedExample(src);
  p.UseCropMark = false;
  p.CoverPages[0].PageLabel = "blank";
  Made m = MakeAndRender(p);
  ASSERT_TRUE(m.page);
  EXPECT_NEAR(m.page->height() / m.page->pxPerMM(), 303, 0.3);
  EXPECT_NEAR(m.page->width() / m.page->pxPerMM(), 213 + 10 + 207, 0.3);
  ExpectColor(*m.page, 100, 302.4, kBlue);   // the back down to its bottom
  ExpectColor(*m.page, 330, 296.4, kWhite);  // the empty front
  ExpectColor(*m.page, 330, 299, kWhite);    // below it, the sheet
  EXPECT_EQ(m.path, dir.File("blank_(10mm)_표지.pdf"));
  unsetenv("XDG_DESKTOP_DIR");
}

TEST_F(CreateCoverTest, ImportFailuresRaiseAndLeaveNoFiles) {
  std::string src = WriteWorkedExampleSource(dir);
  CoverParams p = WorkedExample(src);
  p.CoverPages[2].PageLabel = "9";  // beyond the last page
  EXPECT_THROW((void)CreateCover(p), std::runtime_error);
  EXPECT_TRUE(tmp.Entries().empty());
  EXPECT_FALSE(FileExists(dir.File("book_(10mm)_표지.pdf")));
}

// A turned spine strip with thickness 0 takes its width as placed; a back
// taller than the front sizes the sheet and the bottom marks; a front or
// back without a usable size is an error instead of an empty sheet.
TEST_F(CreateCoverTest, SheetFollowsThePagesAsPlaced) {
  FixturePage front;
  front.width = 216 * kMM;
  front.height = 303 * kMM;
  front.color = kRed;
  FixturePage strip;  // spine artwork lying on its side: 303 x 10 mm
  strip.width = 303 * kMM;
  strip.height = 10 * kMM;
  strip.color = kGreen;
  FixturePage tallBack = front;  // 27 mm taller than the front
  tallBack.height = 330 * kMM;
  tallBack.color = kBlue;
  const std::string src = dir.File("faces.pdf");
  WriteFixturePdf(src, {front, strip, tallBack, front});

  struct Case {
    const char* name;
    const char* spineLabel;
    double spineTurn;  // the spine item's own turn
    int setWideSpineTurn;
    const char* backLabel;
    bool cropMarks;
    double wantW, wantH;
  };
  const Case cases[] = {
      {"strip turned on its item, thickness 0", "2", 90, 0, "4", false, 213 + 10 + 213, 303},
      {"strip turned set-wide, thickness 0", "2", 0, 270, "4", false, 213 + 10 + 213, 303},
      {"taller back, no marks", "2", 90, 0, "3", false, 436, 330},
      {"taller back with marks", "2", 90, 0, "3", true, 442, 336},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = WorkedExample(src);
    p.Thickness = 0;
    p.UseCropMark = c.cropMarks;
    p.CoverPages[1].PageLabel = c.spineLabel;
    p.CoverPages[1].Rotate = c.spineTurn;
    p.Rotate2 = c.setWideSpineTurn;
    p.CoverPages[2].PageLabel = c.backLabel;
    Made m = MakeAndRender(p);
    ASSERT_TRUE(m.page);
    const RenderedPage& r = *m.page;
    EXPECT_NEAR(r.width() / r.pxPerMM(), c.wantW, 0.3);
    EXPECT_NEAR(r.height() / r.pxPerMM(), c.wantH, 0.3);
    const double top = c.cropMarks ? 3 : 0, left = c.cropMarks ? 3 : 0;
    ExpectColor(r, left + 218, top + 150, kGreen);  // the 10 mm spine slot
    ExpectColor(r, left + 224, top + 150, kRed);
    if (c.wantH > 320) {
      // The whole back shows, down to its bottom edge.
      ExpectColor(r, left + 100, top + 329.4, kBlue);
      ExpectColor(r, left + 300, top + 310, kWhite);  // below the shorter front
    }
    if (c.cropMarks) {
      // Bottom trim line at the back's bottom less the bleed (y 330), marks
      // 3 mm below it; the top marks stay where they were.
      EXPECT_LT(DarkestNear(r, 6, 334.5), 110);
      EXPECT_LT(DarkestNear(r, 436, 334.5), 110);
      EXPECT_LT(DarkestNear(r, 1.5, 330), 110);
      EXPECT_LT(DarkestNear(r, 440.5, 330), 110);
      EXPECT_LT(DarkestNear(r, 6, 1.5), 110);
    }
  }
}

TEST_F(CreateCoverTest, FrontOrBackWithoutAUsableSizeIsAnError) {
  FixturePage page;
  page.width = 216 * kMM;
  page.height = 303 * kMM;
  FixturePage noBox = page;
  noBox.omitMediaBox = true;
  FixturePage huge = page;
  huge.width = 1e12;
  const std::string src = dir.File("odd.pdf");
  WriteFixturePdf(src, {page, noBox, huge});

  struct Case {
    const char* name;
    size_t slot;
    const char* label;
    std::string want;
  };
  const Case cases[] = {
      {"front without a media box", 0, "2", "세트 1 앞표지: " + src + " 2쪽의 크기를 읽을 수 없습니다"},
      {"back without a media box", 2, "2", "세트 1 뒤표지: " + src + " 2쪽의 크기를 읽을 수 없습니다"},
      // Too long for a cover: the reason, as page information gives it.
      {"front of absurd size", 0, "3",
       "세트 1 앞표지: " + src + " 3쪽: " + PageSizeProblem(huge.width, huge.height)},
      {"spine of absurd size", 1, "3", "세트 1 책등: " + src + " 3쪽: " + PageSizeProblem(huge.width, huge.height)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = WorkedExample(src);
    for (auto& item : p.CoverPages) item.PageLabel = "1";
    p.CoverPages[c.slot].PageLabel = c.label;
    auto r = CreateCover(p);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), c.want);
    EXPECT_FALSE(FileExists(dir.File("odd_(10mm)_표지.pdf")));
  }
  // A spine page without a size is still only left out.
  CoverParams p = WorkedExample(src);
  for (auto& item : p.CoverPages) item.PageLabel = "1";
  p.CoverPages[1].PageLabel = "2";
  EXPECT_TRUE(CreateCover(p).ok());
}

TEST(SheetLayout, QuarterTurns) {
  const std::pair<long long, int> turns[] = {{0, 0},   {1, 1},    {2, 2},  {3, 3},
                                             {90, 1},  {180, 2},  {270, 3}, {-90, 3},
                                             {361, 1}, {-1, 0},   {45, 0}, {450, 1}};
  for (auto [v, want] : turns) EXPECT_EQ(QuarterTurns(v), want) << v;
}

TEST(SheetLayout, InnerBleedIsLimitedToThePageWidth) {
  EXPECT_DOUBLE_EQ(CutBleed(10, 5), 4.9);
  EXPECT_NEAR(5 - CutBleed(10, 5), 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(CutBleed(10, 0), 0);
  EXPECT_DOUBLE_EQ(CutBleed(10, 0.05), 0);
  EXPECT_DOUBLE_EQ(CutBleed(3, 100), 3);
}

}  // namespace
}  // namespace quarvel
