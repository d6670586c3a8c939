// Covers with flaps: back flap | back | spine | front | front flap. The trim
// is the flaps plus the faces (their pages less the bleed on both sides) plus
// the spine; each flap page keeps its outer bleed and loses its fold-side
// bleed; fold marks stand at all four folds. The layout the operation reports
// is the sheet that is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "core/files.h"
#include "cover/request_checks.h"
#include "cover/sheet_layout.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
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
using testing::TempDirOverride;

const Rgb kRed{255, 0, 0}, kGreen{0, 160, 0}, kBlue{0, 0, 255}, kMagenta{255, 0, 255},
    kOrange{255, 160, 0}, kYellow{255, 255, 0}, kCyan{0, 255, 255}, kBlack{0, 0, 0},
    kWhite{255, 255, 255};

// A page of w x h mm in `color` with a strip `strip` mm wide of `leftColor`
// on its left and of `rightColor` on its right (its bleeds).
FixturePage Striped(double w, double h, Rgb color, Rgb leftColor, Rgb rightColor,
                    double strip = 3) {
  FixturePage p = testing::PageOfMM(w, h);
  p.color = color;
  p.patches.push_back({0, 0, strip * kMM, h * kMM, leftColor});
  p.patches.push_back({(w - strip) * kMM, 0, strip * kMM, h * kMM, rightColor});
  return p;
}

// The source: A5 faces with 3 mm bleed (154 x 216), a 15 mm spine, a front
// flap of 90 mm and a back flap of 80 mm with their bleeds. Each bleed the
// sheet must cut is yellow (spine side) or black (a flap's fold side) or cyan
// (a face's outer side, under a flap).
std::string WriteFlapSource(const ScratchDir& dir) {
  const std::string path = dir.File("book.pdf");
  testing::WriteFixturePdf(
      path, {Striped(154, 216, kRed, kYellow, kCyan), Striped(15, 216, kGreen, kGreen, kGreen),
             Striped(154, 216, kBlue, kCyan, kYellow), Striped(96, 216, kOrange, kBlack, kOrange),
             Striped(86, 216, kMagenta, kMagenta, kBlack)});
  return path;
}

CoverParams FlapRequest(const std::string& src, double flapBack, double flapFront) {
  CoverParams p;
  p.CoverPages = {testing::NumberedPageItem(src, 1, "1"), testing::NumberedPageItem(src, 2, "2"),
                  testing::NumberedPageItem(src, 3, "3")};
  p.FlapPages = {testing::NumberedPageItem(src, 4, "4"), testing::NumberedPageItem(src, 5, "5")};
  p.CoverForm = "flaps";
  p.FlapBackMM = flapBack;
  p.FlapFrontMM = flapFront;
  p.Bleed = 3;
  p.Thickness = 15;
  p.UseCropMark = true;
  return p;
}

class FlapSheet : public ::testing::Test {
 protected:
  ScratchDir dir;
  TempDirOverride tmp;
};

TEST_F(FlapSheet, PanelsBoxesAndFoldMarks) {
  const std::string src = WriteFlapSource(dir);
  auto made = CreateCover(FlapRequest(src, 80, 90));
  ASSERT_TRUE(made.ok()) << made.error().message();

  // Row: back flap 83 (with its outer bleed), back 148, spine 15, front 148,
  // front flap 93; marks need 6 mm beyond the trim, the bleed gives 3 of it.
  auto boxes = testing::ReadPageBoxes(*made);
  ASSERT_EQ(boxes.size(), 1u);
  const double sheetH = 216 + 6;
  testing::ExpectRect(boxes[0].media, testing::RectFromTopLeftMM(0, 0, 493, sheetH, sheetH),
                      "MediaBox", 0.05 * kMM);
  testing::ExpectRect(boxes[0].trim, testing::RectFromTopLeftMM(6, 6, 6 + 481, 6 + 210, sheetH),
                      "TrimBox", 0.05 * kMM);
  testing::ExpectRect(boxes[0].bleed, testing::RectFromTopLeftMM(3, 3, 3 + 487, 3 + 216, sheetH),
                      "BleedBox", 0.05 * kMM);

  RenderedPage r(*made, 1, 150);
  // Slots: back flap 3..86, back 86..234, spine 234..249, front 249..397,
  // front flap 397..490. Every cut bleed is gone, the outer ones stay.
  for (double y : {4.0, 110.0, 218.0}) {
    testing::ExpectColorAt(r, 3.6, y, kMagenta);    // the back flap's outer bleed, kept
    testing::ExpectColorAt(r, 85.4, y, kMagenta);   // its fold-side bleed (black), cut
    testing::ExpectColorAt(r, 86.6, y, kBlue);      // the back's outer bleed (cyan), cut
    testing::ExpectColorAt(r, 233.4, y, kBlue);     // its spine-side bleed (yellow), cut
    testing::ExpectColorAt(r, 234.6, y, kGreen);
    testing::ExpectColorAt(r, 248.4, y, kGreen);
    testing::ExpectColorAt(r, 249.6, y, kRed);      // the front's spine-side bleed, cut
    testing::ExpectColorAt(r, 396.4, y, kRed);      // its outer bleed, cut at the flap fold
    testing::ExpectColorAt(r, 397.6, y, kOrange);   // the front flap's fold-side bleed, cut
    testing::ExpectColorAt(r, 489.4, y, kOrange);   // its outer bleed, kept
    testing::ExpectColorAt(r, 490.6, y, kWhite);
  }
  // Marks above and below at both outer trims and all four folds; none at a
  // panel's middle.
  for (double x : {6.0, 86.0, 234.0, 249.0, 397.0, 487.0}) {
    for (double y : {1.0, 2.5, 220.0, 221.5}) {
      EXPECT_LT(DarkestNear(r, x, y), 110) << "mark at x " << x << ", y " << y;
    }
  }
  for (double x : {45.0, 160.0, 320.0, 440.0}) EXPECT_GT(DarkestNear(r, x, 1.5), 200) << x;
  RemoveQuietly(*made);
}

TEST_F(FlapSheet, TrimIsTheSumOfThePanels) {
  // Hidden widths: each flap alone, both, no bleed, a thickness of 0 with the
  // spine page's width; the layout, the operation and the written boxes agree.
  const std::string src = WriteFlapSource(dir);
  struct Case {
    const char* name;
    double flapBack, flapFront, bleed, thickness;
    size_t panels;
  };
  const Case cases[] = {
      {"both flaps", 80, 90, 3, 15, 5},
      {"front flap only", 0, 100, 3, 15, 4},
      {"back flap only", 77.5, 0, 3, 12, 4},
      {"no bleed", 60, 110.25, 0, 15, 5},
      {"thickness from the spine page", 300, 300, 5, 0, 5},
  };
  App app(AppOptions{dir.File("quarvel.cfg")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = FlapRequest(src, c.flapBack, c.flapFront);
    p.Bleed = c.bleed;
    p.Thickness = c.thickness;
    p.UseCropMark = false;
    const double spine = c.thickness > 0 ? c.thickness : 15;
    const double face = 154 - 2 * c.bleed;  // both bleeds cut where a flap folds
    const double faceBack = c.flapBack > 0 ? face : 154 - c.bleed;
    const double faceFront = c.flapFront > 0 ? face : 154 - c.bleed;
    const double trimW = c.flapBack + faceBack + spine + faceFront + c.flapFront -
                         (c.flapBack > 0 ? 0 : c.bleed) - (c.flapFront > 0 ? 0 : c.bleed);
    const double trimH = 216 - 2 * c.bleed;

    auto layout = app.Call("GetSheetLayout", Json::array({EncodeJson(p), 0}));
    ASSERT_TRUE(layout.ok()) << layout.error().message();
    const Json& l = *layout;
    EXPECT_EQ(l["form"], "flaps");
    EXPECT_NEAR(l["trimBox"]["w"].get<double>(), trimW, 0.05);
    EXPECT_NEAR(l["trimBox"]["h"].get<double>(), trimH, 0.05);
    EXPECT_NEAR(l["bleedBox"]["w"].get<double>(), trimW + 2 * c.bleed, 0.05);
    EXPECT_NEAR(l["bleedBox"]["h"].get<double>(), trimH + 2 * c.bleed, 0.05);
    ASSERT_EQ(l["panels"].size(), c.panels);
    ASSERT_EQ(l["folds"].size(), c.panels - 1);
    // The panels' trims tile the trim box, and each fold is where two meet.
    double x = l["trimBox"]["x"].get<double>();
    for (size_t i = 0; i < c.panels; ++i) {
      const Json& trim = l["panels"][i]["trim"];
      EXPECT_NEAR(trim["x"].get<double>(), x, 1e-6) << i;
      x += trim["w"].get<double>();
      if (i + 1 < c.panels) EXPECT_NEAR(l["folds"][i]["x1"].get<double>(), x, 1e-6) << i;
    }
    EXPECT_NEAR(x, l["trimBox"]["x"].get<double>() + trimW, 0.05);
    if (c.flapBack > 0) {
      EXPECT_EQ(l["panels"][0]["kind"], "backFlap");
      EXPECT_NEAR(l["panels"][0]["trim"]["w"].get<double>(), c.flapBack, 1e-6);
    }
    if (c.flapFront > 0) {
      EXPECT_EQ(l["panels"][c.panels - 1]["kind"], "frontFlap");
      EXPECT_NEAR(l["panels"][c.panels - 1]["trim"]["w"].get<double>(), c.flapFront, 1e-6);
    }

    auto made = app.Call("MakeCoverQuiet", Json::array({EncodeJson(p)}));
    ASSERT_TRUE(made.ok()) << made.error().message();
    auto boxes = testing::ReadPageBoxes(made->get<std::string>());
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(boxes[0].trim && boxes[0].bleed);
    EXPECT_NEAR((boxes[0].trim->urx - boxes[0].trim->llx) / kMM, trimW, 0.05);
    EXPECT_NEAR((boxes[0].bleed->urx - boxes[0].bleed->llx) / kMM, trimW + 2 * c.bleed, 0.05);
    EXPECT_NEAR((boxes[0].bleed->ury - boxes[0].bleed->lly) / kMM, trimH + 2 * c.bleed, 0.05);
    RemoveQuietly(made->get<std::string>());
  }
}

TEST_F(FlapSheet, MissingFlapPagesAreWhiteAndThePlainFormIgnoresFlaps) {
  const std::string src = WriteFlapSource(dir);
  CoverParams p = FlapRequest(src, 80, 90);
  // Two sets; flapPages reach only the first set's front flap.
  for (int i = 0; i < 3; ++i) p.CoverPages.push_back(p.CoverPages[i]);
  p.FlapPages.resize(1);
  p.UseCropMark = false;
  auto made = CreateCover(p);
  ASSERT_TRUE(made.ok()) << made.error().message();
  RenderedPage first(*made, 1, 100), second(*made, 2, 100);
  // Without marks the back flap's slot starts at 0: 0..83, and the front
  // flap's at 83 + 148 + 15 + 148 = 394.
  testing::ExpectColorAt(first, 40, 100, kWhite);
  testing::ExpectColorAt(first, 84, 100, kBlue);
  testing::ExpectColorAt(first, 430, 100, kOrange);
  testing::ExpectColorAt(second, 40, 100, kWhite);
  testing::ExpectColorAt(second, 430, 100, kWhite);
  testing::ExpectColorAt(second, 300, 100, kRed);
  RemoveQuietly(*made);

  // The same request as a plain sheet: flap widths and pages play no part.
  CoverParams plain = p;
  plain.CoverForm = "plain";
  PanelRow row = PanelRowFor(plain, 0, SetPageSizes{{{154, 216}}, {{15, 216}}, {{154, 216}}, {}, {}},
                             SheetSettingsFor(plain));
  ASSERT_EQ(row.panels.size(), 3u);
  EXPECT_NEAR(row.width() / kMM, 151 + 15 + 151, 1e-6);
}

TEST(FlapRequest, BadInputIsRefusedInKorean) {
  struct Case {
    const char* name;
    void (*change)(CoverParams&);
    std::string want;
  };
  const Case cases[] = {
      {"negative front flap", [](CoverParams& p) { p.FlapFrontMM = -1; },
       "표지 요청의 \"flapFrontMM\" 값이 허용 범위(0 ~ 300)를 벗어났습니다: -1"},
      {"back flap over 300", [](CoverParams& p) { p.FlapBackMM = 300.5; },
       "표지 요청의 \"flapBackMM\" 값이 허용 범위(0 ~ 300)를 벗어났습니다: 300.5"},
      {"a flap page's turn", [](CoverParams& p) { p.FlapPages[1].Rotate = 4000; },
       "표지 요청의 \"flapPages[1].rotate\" 값이 허용 범위(-3600 ~ 3600)를 벗어났습니다: 4000"},
      {"unknown form", [](CoverParams& p) { p.CoverForm = "scroll"; },
       "표지 요청의 \"coverForm\" 값을 알 수 없습니다: scroll (plain, flaps, case, jacket 중 하나)"},
      {"spread on a back", [](CoverParams& p) { p.CoverPages[5].Spread = true; },
       "세트 2: 펼침면은 앞표지 칸에만 놓을 수 있습니다 (뒤표지 칸에 놓였습니다)"},
      {"spread on a flap", [](CoverParams& p) { p.FlapPages[0].Spread = true; },
       "세트 1: 펼침면은 앞표지 칸에만 놓을 수 있습니다 (앞날개 칸에 놓였습니다)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = FlapRequest("/nowhere/book.pdf", 80, 90);
    for (int i = 0; i < 3; ++i) p.CoverPages.push_back(p.CoverPages[i]);
    c.change(p);
    Status st = CheckCoverParams(p);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), c.want);
  }
  // The request's JSON form carries the form, the widths and the flap pages.
  CoverParams p = FlapRequest("/a/b.pdf", 80, 90);
  p.CoverPages[0].Spread = true;
  CoverParams back;
  ASSERT_TRUE(DecodeJson(EncodeJson(p), back).ok());
  EXPECT_EQ(back.CoverForm, "flaps");
  EXPECT_EQ(back.FlapBackMM, 80);
  EXPECT_EQ(back.FlapFrontMM, 90);
  ASSERT_EQ(back.FlapPages.size(), 2u);
  EXPECT_EQ(back.FlapPages[1].PageNo, 5);
  EXPECT_TRUE(back.CoverPages[0].Spread);
  EXPECT_FALSE(back.CoverPages[1].Spread);
  CoverParams old;
  ASSERT_TRUE(DecodeJson(Json{{"coverPages", Json::array()}}, old).ok());
  EXPECT_EQ(old.CoverForm, "plain");
}

}  // namespace
}  // namespace quarvel
