// GetSheetLayout: the geometry the operation reports is the sheet that
// MakeCoverQuiet writes for the same request (boxes and page size read back
// from the file), and its JSON has the shape the preview reads.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app.h"
#include "core/files.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixturePage;
using testing::kMM;
using testing::ScratchDir;
using testing::TempDirOverride;

// About 0.14 pt, for values that went through a written PDF. Checks that read only the JSON use
// 1e-6 instead.
constexpr double kTolerance = 0.05;  // mm

// A box of the written page in millimetres from its top-left corner.
struct MMRect {
  double x, y, w, h;
};
// PDF measures y upwards from the bottom, the layout downwards from the top, so the top edge is
// the page height less ury. On a 309 mm sheet a box with its upper edge at 303 mm gets y 6. The
// page's media box must start at 0, 0, as its origin is not subtracted.
MMRect FromPdf(const testing::PdfRect& r, double pageHeightPt) {
  return MMRect{r.llx / kMM, (pageHeightPt - r.ury) / kMM, (r.urx - r.llx) / kMM,
                (r.ury - r.lly) / kMM};
}

// A failed ASSERT leaves only this helper, before any number is read from a missing box; the
// calling test goes on.
void ExpectSameRect(const Json& got, const MMRect& want, const char* what) {
  ASSERT_TRUE(got.is_object()) << what << ": " << got.dump();
  EXPECT_NEAR(got["x"].get<double>(), want.x, kTolerance) << what << " x";
  EXPECT_NEAR(got["y"].get<double>(), want.y, kTolerance) << what << " y";
  EXPECT_NEAR(got["w"].get<double>(), want.w, kTolerance) << what << " w";
  EXPECT_NEAR(got["h"].get<double>(), want.h, kTolerance) << what << " h";
}

double Right(const Json& r) { return r["x"].get<double>() + r["w"].get<double>(); }

// Pages of the source: 1 front 216 x 303, 2 spine 30 x 303, 3 back 216 x
// 303, 4 a landscape front 303 x 216, 5 a spine strip lying on its side
// 303 x 10, 6 a spine 20 x 303.
std::string WriteSource(const ScratchDir& dir) {
  const std::string path = dir.File("art.pdf");
  testing::WriteFixturePdf(path, {testing::PageOfMM(216, 303), testing::PageOfMM(30, 303),
                                  testing::PageOfMM(216, 303), testing::PageOfMM(303, 216),
                                  testing::PageOfMM(303, 10), testing::PageOfMM(20, 303)});
  return path;
}

// Arguments follow the request's order: front, spine, back. The layout's panels come in sheet
// order, from the left: back, spine, front.
CoverParams OneSet(const std::string& src, const char* front, const char* spine,
                   const char* back) {
  CoverParams p;
  p.CoverPages = {testing::PageItem(src, front), testing::PageItem(src, spine),
                  testing::PageItem(src, back)};
  p.Bleed = 3;
  p.Thickness = 10;
  p.UseCropMark = true;
  return p;
}

// Sends each request to both operations and compares the reported geometry with the boxes of the
// file, so the preview cannot drift from the sheet that is made.
TEST(GetSheetLayout, MatchesTheSheetThatIsMade) {
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = WriteSource(dir);
  struct Case {
    const char* name;
    CoverParams request;
    // Counts from 0 and serves twice: as the set number asked of GetSheetLayout and as the page
    // index in the made file, which has one page per set. Cases that leave it out get 0.
    size_t set;
  };
  std::vector<Case> cases;
  cases.push_back({"bleed and crop marks", OneSet(src, "1", "6", "3"), 0});
  {
    CoverParams p = OneSet(src, "4", "6", "3");
    p.CoverPages[0].Rotate = 90;  // the landscape front stands up
    p.UsePaperSize = true;
    p.PaperWidth = 500;
    p.PaperHeight = 330;
    p.TopMargin = 4;
    p.RightMargin = 6;
    // The crop limits what a slot shows; the slots keep their size, so the panel widths still add
    // up to the bleed box.
    p.UsePageCrop = true;
    p.CropWidth = 200;
    p.CropHeight = 290;
    p.SpineOffsetX = 1.5;
    p.SpineOffsetY = -2;
    cases.push_back({"turned front, paper size, page crop, spine shift", p});
  }
  {
    // The bleed box is then 213 + 30 + 213 = 456 mm wide, as each cover page loses its 3 mm of
    // bleed at the spine.
    CoverParams p = OneSet(src, "1", "2", "3");
    p.Thickness = 0;  // the spine takes its page's 30 mm
    p.UseCropMark = false;
    cases.push_back({"thickness 0 with a spine page", p});
  }
  {
    CoverParams p = OneSet(src, "1", "5", "3");
    p.Thickness = 0;
    p.Rotate2 = 270;  // the strip turned set-wide: 10 mm wide
    p.UsePaperSize = true;
    p.PaperWidth = 470;
    p.PaperHeight = 320;
    p.RightMargin = 5;  // room for the marks right of the front
    cases.push_back({"set-wide spine turn, thickness 0, paper", p});
  }
  {
    CoverParams p = OneSet(src, "1", "None", "3");
    // Replaces the item built from the "None" label. With no spine width both folds fall on the
    // same line, yet two folds and twelve marks are still expected.
    p.CoverPages[1] = testing::BlankItem();
    p.Thickness = 0;
    p.Bleed = 0;
    cases.push_back({"empty spine, thickness 0, no bleed", p});
  }
  {
    CoverParams p = OneSet(src, "1", "6", "3");
    p.CoverPages.push_back(testing::PageItem(src, "1"));
    p.CoverPages.push_back(testing::PageItem(src, "2"));
    p.CoverPages.push_back(testing::PageItem(src, "3"));
    // One entry for each of the two sets; the set under test has the 25 mm one, and its 30 mm
    // spine page is wider than that.
    p.Thicknesses = {10, 25};
    cases.push_back({"the second set", p, 1});
  }

  App app(AppOptions{dir.File("quarvel.cfg")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both operations get the same JSON, so a difference in the geometry comes from the operations
    // and not from the request.
    const Json request = EncodeJson(c.request);
    auto layout = app.Call("GetSheetLayout", Json::array({request, c.set}));
    ASSERT_TRUE(layout.ok()) << layout.error().message();
    auto made = app.Call("MakeCoverQuiet", Json::array({request}));
    ASSERT_TRUE(made.ok()) << made.error().message();
    auto pages = testing::ReadPageBoxes(made->get<std::string>());
    ASSERT_GT(pages.size(), c.set);
    const testing::PageBoxes& boxes = pages[c.set];
    const double sheetH = boxes.media.ury - boxes.media.lly;

    const Json& l = *layout;
    EXPECT_NEAR(l["sheet"]["widthMM"].get<double>(), (boxes.media.urx - boxes.media.llx) / kMM,
                kTolerance);
    EXPECT_NEAR(l["sheet"]["heightMM"].get<double>(), sheetH / kMM, kTolerance);
    ASSERT_TRUE(boxes.trim && boxes.bleed);
    const MMRect trim = FromPdf(*boxes.trim, sheetH), bleed = FromPdf(*boxes.bleed, sheetH);
    ExpectSameRect(l["trimBox"], trim, "trimBox");
    ExpectSameRect(l["bleedBox"], bleed, "bleedBox");

    // Back, spine and front side by side fill the bleed box; the folds are
    // the spine's edges over the trim height.
    const Json& panels = l["panels"];
    ASSERT_EQ(panels.size(), 3u);
    const Json &back = panels[0]["rect"], &spine = panels[1]["rect"], &front = panels[2]["rect"];
    // The spine's slot is taken from its neighbours' edges because the spine's own rect moves with
    // the offset. With SpineOffsetX 1.5 that rect starts 1.5 mm right of spineLeft, while the
    // folds stay on the slot's edges.
    const double spineLeft = Right(back), spineRight = front["x"].get<double>();
    EXPECT_NEAR(back["x"].get<double>(), bleed.x, kTolerance);
    EXPECT_NEAR(Right(front), bleed.x + bleed.w, kTolerance);
    EXPECT_NEAR(back["w"].get<double>() + (spineRight - spineLeft) + front["w"].get<double>(),
                bleed.w, kTolerance);
    EXPECT_NEAR(spine["w"].get<double>(), spineRight - spineLeft, kTolerance);
    EXPECT_NEAR(spine["x"].get<double>(), spineLeft + c.request.SpineOffsetX, kTolerance);
    // Panels include the outer bleed: in the first case the back starts at y 3 and the trim at 3 +
    // 3 = 6.
    EXPECT_NEAR(back["y"].get<double>() + c.request.Bleed, trim.y, kTolerance);
    ASSERT_EQ(l["folds"].size(), 2u);
    EXPECT_NEAR(l["folds"][0]["x1"].get<double>(), spineLeft, kTolerance);
    EXPECT_NEAR(l["folds"][1]["x1"].get<double>(), spineRight, kTolerance);
    EXPECT_NEAR(l["folds"][0]["y1"].get<double>(), trim.y, kTolerance);
    EXPECT_NEAR(l["folds"][0]["y2"].get<double>(), trim.y + trim.h, kTolerance);
    // Twelve is four vertical positions (two trim edges, two folds) at top and bottom, plus two
    // horizontal ones at left and right: 8 + 4.
    EXPECT_EQ(l["marks"].size(), c.request.UseCropMark ? 12u : 0u);
    // Removed so that the next case cannot read a sheet left by this one.
    RemoveQuietly(made->get<std::string>());
  }
}

// Checks the JSON alone; no cover is made. The first set has a page in every slot, the second a
// blank spine and a blank back.
TEST(GetSheetLayout, ShapeForThePreview) {
  ScratchDir dir;
  const std::string src = WriteSource(dir);
  CoverParams p = OneSet(src, "4", "2", "3");
  p.CoverPages.push_back(testing::PageItem(src, "1"));
  p.CoverPages.push_back(testing::BlankItem());
  p.CoverPages.push_back(testing::BlankItem(200, 280));
  p.CoverPages[0].Rotate = 270;
  p.Rotate2 = 180;
  p.UseCropMark = false;
  // With no bleed and no marks the back starts at x 0 and nothing is cut: back 0 to 216, spine 216
  // to 226, front from 226.
  p.Bleed = 0;
  App app(AppOptions{dir.File("quarvel.cfg")});

  auto first = app.Call("GetSheetLayout", Json::array({EncodeJson(p), 0}));
  ASSERT_TRUE(first.ok()) << first.error().message();
  const Json& panels = (*first)["panels"];
  const char* kinds[] = {"back", "spine", "front"};
  // Positions in CoverPages, which run backwards because the sheet starts with the back.
  const int items[] = {2, 1, 0};
  // Quarter turns: the spine's 2 comes from the set-wide Rotate2 of 180, the front's 3 from its
  // item's own 270.
  const int turns[] = {0, 2, 3};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kinds[i]);
    EXPECT_EQ(panels[i]["kind"], kinds[i]);
    EXPECT_EQ(panels[i]["item"], items[i]);
    EXPECT_EQ(panels[i]["empty"], false);
    ASSERT_TRUE(panels[i]["page"].is_object());
    EXPECT_EQ(panels[i]["page"]["quarterTurns"], turns[i]);
    for (const char* key : {"rect", "clip"}) {
      for (const char* side : {"x", "y", "w", "h"}) EXPECT_TRUE(panels[i][key][side].is_number());
    }
  }
  // The spine page (30 mm) is centred in its 10 mm slot; the turned front
  // is 216 wide.
  EXPECT_NEAR(panels[1]["page"]["x"].get<double>(), 216 + 5 - 15, 1e-6);
  // The page keeps its full width although the slot is 10 mm: it runs from 206 to 236 across a
  // slot from 216 to 226.
  EXPECT_NEAR(panels[1]["page"]["w"].get<double>(), 30, 1e-6);
  EXPECT_NEAR(panels[2]["page"]["w"].get<double>(), 216, 1e-6);
  // Reported even though this request turns the marks off; 0.5 is the width when the request sets
  // none.
  EXPECT_EQ((*first)["markWidthPt"], 0.5);

  // The second set: an empty spine without a page, a blank back of 200 x 280.
  auto second = app.Call("GetSheetLayout", Json::array({EncodeJson(p), 1}));
  ASSERT_TRUE(second.ok()) << second.error().message();
  const Json& s = (*second)["panels"];
  // Items are numbered through the whole list, not within the set: the back of set 1 is 3 * 1 + 2
  // = 5.
  EXPECT_EQ(s[0]["item"], 5);
  EXPECT_EQ(s[0]["empty"], true);
  EXPECT_TRUE(s[0]["page"].is_null());
  EXPECT_NEAR(s[0]["rect"]["w"].get<double>(), 200, 1e-6);
  EXPECT_NEAR(s[0]["rect"]["h"].get<double>(), 280, 1e-6);
  EXPECT_EQ(s[1]["empty"], true);
  EXPECT_TRUE(s[1]["page"].is_null());
  EXPECT_NEAR(s[1]["rect"]["w"].get<double>(), 10, 1e-6);

  // A source that cannot be read is laid out at the size its item gives.
  CoverParams gone = p;
  // Item 3 is the front of the second set, hence panel 2 below. The file is never written, so 190
  // x 260 can only come from the item.
  gone.CoverPages[3] = testing::PageItem(dir.File("gone.pdf"), "1", 190, 260);
  auto third = app.Call("GetSheetLayout", Json::array({EncodeJson(gone), 1}));
  ASSERT_TRUE(third.ok()) << third.error().message();
  const Json& g = (*third)["panels"][2];
  ASSERT_TRUE(g["page"].is_object());
  EXPECT_NEAR(g["page"]["w"].get<double>(), 190, 1e-6);
  EXPECT_NEAR(g["page"]["h"].get<double>(), 260, 1e-6);

  // Bad input is a Korean error.
  struct Bad {
    Json args;
    std::string want;
  };
  // Set number 0 would be valid, so the error can only come from five items not being a multiple
  // of three.
  CoverParams five = p;
  five.CoverPages.resize(5);
  // Two sets allow the numbers 0 and 1, so 2 is the first one too many. The message repeats the
  // number as it was given.
  const Bad bad[] = {
      {Json::array({EncodeJson(p), 2}), "세트 번호가 범위를 벗어났습니다: 2 (세트 2개)"},
      {Json::array({EncodeJson(p), -1}), "세트 번호가 범위를 벗어났습니다: -1 (세트 2개)"},
      {Json::array({EncodeJson(five), 0}),
       "표지로 만들어질 페이지가 부족합니다.(3의 배수)\n현재 목록 갯수: 5"},
  };
  for (const Bad& b : bad) {
    auto r = app.Call("GetSheetLayout", b.args);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), b.want);
  }
}

}  // namespace
}  // namespace quarvel
