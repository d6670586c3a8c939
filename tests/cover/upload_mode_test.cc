// Upload mode: sheets of exactly trim + bleed without marks, margins or
// paper size, in one file of all sets or one file per set; off by default.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "core/files.h"
#include "cover/output_files.h"
#include "cover/sheet_layout.h"
#include "cover/thickness.h"
#include "cover/upload_sets.h"
#include "support/build_paths.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ExpectRect;
using testing::FixtureOptions;
using testing::kMM;
using testing::Near;
using testing::PdfRect;
using testing::ReadPageBoxes;
using testing::RectFromTopLeftMM;
using testing::RenderedPage;
using testing::Rgb;
using testing::ScratchDir;
using testing::TempDirOverride;
using testing::ToString;

// The worked example's source with every switch that upload mode overrides
// turned on, a 200-page set on 94 µm (80 g) paper.
CoverParams UploadRequest(const std::string& src) {
  CoverParams p = testing::WorkedExampleRequest(src);
  p.Thickness = 9.4;
  p.UseCropMark = true;
  p.UsePaperSize = true;
  p.PaperWidth = 470;
  p.PaperHeight = 315;
  p.TopMargin = 3;
  p.RightMargin = 5;
  p.UploadMode = true;
  return p;
}

// No pixel of the page is black-ish (the marks are black; the artwork is
// red, green, blue and the cut yellow).
void ExpectNoMarks(const std::string& pdf, int page) {
  RenderedPage r(pdf, page, 50);
  int dark = 0;
  for (int y = 0; y < r.height(); ++y) {
    for (int x = 0; x < r.width(); ++x) {
      Rgb c = r.AtPixel(x, y);
      if (std::max({c.r, c.g, c.b}) < 90) ++dark;
    }
  }
  EXPECT_EQ(dark, 0) << "dark pixels on page " << page << " of " << pdf;
}

TEST(UploadMode, SheetIsExactlyTrimPlusBleed) {
  ASSERT_DOUBLE_EQ(CalcThickness(200, 94, true), 9.4);
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  auto written = CreateCover(UploadRequest(src));
  ASSERT_TRUE(written.ok()) << written.error().message();
  // 2 x 210 (faces) + 9.4 (spine) + 2 x 3 (bleed) by 297 + 2 x 3.
  const double w = 2 * 210 + 9.4 + 6, h = 303;
  auto pages = ReadPageBoxes(*written);
  ASSERT_EQ(pages.size(), 1u);
  ExpectRect(pages[0].media, PdfRect{0, 0, w * kMM, h * kMM}, "MediaBox");
  ExpectRect(pages[0].trim, RectFromTopLeftMM(3, 3, w - 3, h - 3, h), "TrimBox");
  ExpectRect(pages[0].bleed, PdfRect{0, 0, w * kMM, h * kMM}, "BleedBox");

  // The artwork reaches every edge: back bleed at the left, front bleed at
  // the right, the spine between; no marks anywhere.
  RenderedPage r(*written, 1, 100);
  for (auto [x, want] : {std::pair{0.5, testing::kExampleBack},
                         {212.4, testing::kExampleBack},
                         {213.6 + 4.1, testing::kExampleSpine},
                         {223.0, testing::kExampleFront},
                         {w - 0.5, testing::kExampleFront}}) {
    for (double y : {0.5, 150.0, h - 0.5}) {
      Rgb got = r.AtMM(x, y);
      EXPECT_TRUE(Near(got, want)) << x << ", " << y << ": " << ToString(got);
    }
  }
  ExpectNoMarks(*written, 1);
}

TEST(UploadMode, OneFileOfAllSetsOrOneFilePerSet) {
  ScratchDir dir, other;
  TempDirOverride tmp;
  // The second source needs preparation (ASCII85 content), so its set is
  // composed from a substitute and must still land beside it.
  FixtureOptions ascii85;
  ascii85.ascii85Content = true;
  const std::string a = testing::WriteWorkedExampleSource(dir.File("first.pdf"));
  const std::string b = testing::WriteWorkedExampleSource(other.File("second.pdf"), ascii85);
  CoverParams p = UploadRequest(a);
  CoverParams second = testing::WorkedExampleRequest(b);
  p.CoverPages.insert(p.CoverPages.end(), second.CoverPages.begin(), second.CoverPages.end());
  p.Thicknesses = {9.4, 20};
  App app(AppOptions{dir.File("quarvel.cfg")});

  {
    SCOPED_TRACE("one file");
    auto made = app.makeCoverInternal(false, p);
    ASSERT_TRUE(made.ok()) << made.error().message();
    EXPECT_EQ(*made, dir.File("first_표지(2세트).pdf"));
    auto pages = ReadPageBoxes(*made);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[0].media.urx, 435.4 * kMM, 0.01);
    EXPECT_NEAR(pages[1].media.urx, 446 * kMM, 0.01);
    ExpectNoMarks(*made, 2);
  }
  {
    SCOPED_TRACE("file per set");
    p.UploadFilePerSet = true;
    auto made = app.makeCoverInternal(false, p);
    ASSERT_TRUE(made.ok()) << made.error().message();
    EXPECT_EQ(*made, dir.File("first_세트1_표지.pdf"));
    const std::string secondFile = other.File("second_세트2_표지.pdf");
    ASSERT_TRUE(FileExists(secondFile));
    auto one = ReadPageBoxes(*made), two = ReadPageBoxes(secondFile);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_NEAR(one[0].media.urx, 435.4 * kMM, 0.01);
    ExpectRect(two[0].trim, RectFromTopLeftMM(3, 3, 443, 300, 303), "second TrimBox");
    ExpectNoMarks(secondFile, 1);
  }
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
}

TEST(UploadMode, OffByDefaultAndReadFromTheRequest) {
  CoverParams p;
  ASSERT_TRUE(DecodeJson(Json::parse(R"({"coverPages": [], "bleed": 3})"), p).ok());
  EXPECT_FALSE(p.UploadMode);
  EXPECT_FALSE(p.UploadFilePerSet);
  ASSERT_TRUE(DecodeJson(Json::parse(R"({"uploadMode": true, "uploadFilePerSet": true})"), p).ok());
  EXPECT_TRUE(p.UploadMode);
  EXPECT_TRUE(p.UploadFilePerSet);
  Json back = EncodeJson(p);
  EXPECT_EQ(back["uploadMode"], true);
  EXPECT_EQ(back["uploadFilePerSet"], true);
  EXPECT_FALSE(back.contains("outputSetNumber"));
  EXPECT_FALSE(DecodeJson(Json::parse(R"({"uploadMode": "yes"})"), p).ok());

  // One file per set only in upload mode.
  p.UploadMode = false;
  EXPECT_FALSE(wantsFilePerSet(p));
}

TEST(UploadMode, SetRequestsAndTheirNames) {
  CoverParams p;
  for (const char* f : {"/w/a.pdf", "/w/a.pdf", "/w/a.pdf", "/x/b.final.pdf", "/x/s.pdf", "None"}) {
    p.CoverPages.push_back(testing::PageItem(f, "1"));
  }
  p.Thickness = 7;
  p.Thicknesses = {4.7};
  CoverParams one = uploadSetRequest(p, 0), two = uploadSetRequest(p, 1);
  ASSERT_EQ(two.CoverPages.size(), 3u);
  EXPECT_EQ(two.CoverPages[0].FilePath, "/x/b.final.pdf");
  EXPECT_EQ(one.Thicknesses, std::vector<double>{4.7});
  EXPECT_TRUE(two.Thicknesses.empty());  // no entry of its own: Thickness applies
  EXPECT_EQ(coverOutputFile(one), "/w/a_세트1_표지.pdf");
  EXPECT_EQ(coverOutputFile(two), "/x/b.final_세트2_표지.pdf");

  // A set's own request carries its own flaps; where the list does not reach
  // a set, white ones.
  p.CoverForm = "flaps";
  p.FlapPages = {testing::PageItem("/f/one.pdf", "1"), testing::PageItem("/f/one.pdf", "2"),
                 testing::PageItem("/f/two.pdf", "1")};
  one = uploadSetRequest(p, 0);
  two = uploadSetRequest(p, 1);
  ASSERT_EQ(two.FlapPages.size(), 2u);
  EXPECT_EQ(SetItem(two, 0, Slot::FrontFlap).FilePath, "/f/two.pdf");
  EXPECT_TRUE(SetItem(two, 0, Slot::BackFlap).IsEmpty());
  EXPECT_EQ(SetItem(one, 0, Slot::BackFlap).PageLabel, "2");
  EXPECT_EQ(coverOutputFile(two), "/x/b.final_세트2_날개_표지.pdf");
}

// The command line takes the same option, as a member of the request.
TEST(UploadMode, ThroughTheProgram) {
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  Json request = Json::array({EncodeJson(UploadRequest(src))});
  auto r = testing::RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet", request.dump()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  auto info = testing::RunCommand({"pdfinfo", "-box", Json::parse(r.out).get<std::string>()});
  ASSERT_EQ(info.exitCode, 0);
  // 435.4 x 303 mm
  EXPECT_NE(info.out.find("Page size:       1234.2 x 858.898 pts"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace quarvel
