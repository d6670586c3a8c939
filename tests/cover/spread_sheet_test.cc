// Full-spread artwork: one page in a set's front slot covers the whole panel
// row, centred on the bleed box and clipped to it, in either form; the faces
// keep the size the back slot gives, so a spread of the exact size makes the
// plain sheet's trim. Preflight tells how far a spread (or a flap page) is
// off its place.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "core/files.h"
#include "cover/sheet_layout.h"
#include "preflight/preflight.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixturePage;
using testing::kMM;
using testing::Near;
using testing::RenderedPage;
using testing::Rgb;
using testing::ScratchDir;
using testing::TempDirOverride;

const Rgb kRed{255, 0, 0}, kGreen{0, 160, 0}, kBlue{0, 0, 255}, kMagenta{255, 0, 255},
    kOrange{255, 160, 0}, kWhite{255, 255, 255};

FixturePage Spread(double w, double h) {
  FixturePage p = testing::PageOfMM(w, h);
  p.color = kOrange;
  p.markLeftHalf = true;
  p.leftColor = kMagenta;
  return p;
}

constexpr auto Colored = testing::FilledPageOfMM;

// Pages: 1 front, 2 spine, 3 back (A5 with 3 mm bleed and a 15 mm spine);
// spreads 4 exact for the plain form (2 x 148 + 15 + 2 x 3 = 317 x 216), 5
// 4 mm too wide, 6 exact with flaps of 80 and 90 (487 x 216), 7 0.3 mm too
// wide, 8 1.5 mm too narrow; flap pages 9 exact (96), 10 4.5 mm too wide,
// 11 narrower than its flap, 12 an exact back flap (86).
std::string WriteSource(const ScratchDir& dir) {
  const std::string path = dir.File("spread.pdf");
  testing::WriteFixturePdf(
      path, {Colored(154, 216, kRed), Colored(15, 216, kGreen), Colored(154, 216, kBlue),
             Spread(317, 216), Spread(321, 216), Spread(487, 216), Spread(317.3, 216),
             Spread(315.5, 216), Colored(96, 216, kOrange), Colored(100.5, 216, kOrange),
             Colored(85, 216, kOrange), Colored(86, 216, kOrange)});
  return path;
}

CoverParams Request(const std::string& src, int front) {
  CoverParams p;
  p.CoverPages = {testing::NumberedPageItem(src, front, std::to_string(front)),
                  testing::NumberedPageItem(src, 2, "2"), testing::NumberedPageItem(src, 3, "3")};
  p.CoverPages[0].Spread = front != 1;
  p.Bleed = 3;
  p.Thickness = 15;
  p.UseCropMark = true;
  return p;
}

CoverParams WithFlaps(CoverParams p, const std::string& src, int frontFlap = 9) {
  p.CoverForm = "flaps";
  p.FlapBackMM = 80;
  p.FlapFrontMM = 90;
  p.FlapPages = {testing::NumberedPageItem(src, frontFlap, std::to_string(frontFlap)),
                 testing::NumberedPageItem(src, 12, "12")};
  return p;
}

void ExpectSameRect(const Json& a, const Json& b, const char* what) {
  for (const char* k : {"x", "y", "w", "h"}) {
    EXPECT_NEAR(a[k].get<double>(), b[k].get<double>(), 0.05) << what << " " << k;
  }
}

class SpreadSheet : public ::testing::Test {
 protected:
  ScratchDir dir;
  TempDirOverride tmp;
};

TEST_F(SpreadSheet, ExactSpreadGivesTheSheetOfItsForm) {
  const std::string src = WriteSource(dir);
  App app(AppOptions{dir.File("quarvel.cfg")});
  struct Case {
    const char* name;
    CoverParams pages, spread;
    double bleedW;
  };
  const Case cases[] = {
      {"plain", Request(src, 1), Request(src, 4), 317},
      {"flaps", WithFlaps(Request(src, 1), src), WithFlaps(Request(src, 6), src), 487},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto plain = app.Call("GetSheetLayout", Json::array({EncodeJson(c.pages), 0}));
    auto spread = app.Call("GetSheetLayout", Json::array({EncodeJson(c.spread), 0}));
    ASSERT_TRUE(plain.ok() && spread.ok());
    EXPECT_NEAR((*spread)["sheet"]["widthMM"].get<double>(), (*plain)["sheet"]["widthMM"].get<double>(), 0.05);
    ExpectSameRect((*spread)["trimBox"], (*plain)["trimBox"], "trim");
    ExpectSameRect((*spread)["bleedBox"], (*plain)["bleedBox"], "bleed");
    EXPECT_NEAR((*spread)["bleedBox"]["w"].get<double>(), c.bleedW, 0.05);
    ASSERT_TRUE((*spread)["spread"].is_object());
    EXPECT_EQ((*spread)["spread"]["item"], 0);
    ExpectSameRect((*spread)["spread"]["page"], (*spread)["bleedBox"], "spread page");
    for (const Json& panel : (*spread)["panels"]) {
      EXPECT_EQ(panel["covered"], true) << panel["kind"];
      EXPECT_TRUE(panel["page"].is_null()) << panel["kind"];
    }
    EXPECT_TRUE((*plain)["spread"].is_null());

    // Drawn: the spread's left half over the back, its right half over the
    // front; nothing of the set's own pages shows.
    auto made = app.Call("MakeCoverQuiet", Json::array({EncodeJson(c.spread)}));
    ASSERT_TRUE(made.ok()) << made.error().message();
    RenderedPage r(made->get<std::string>(), 1, 60);
    const double x0 = (*spread)["bleedBox"]["x"].get<double>();
    for (double y : {4.0, 110.0, 218.0}) {
      testing::ExpectColorAt(r, x0 + 1, y, kMagenta);
      testing::ExpectColorAt(r, x0 + c.bleedW / 2 - 2, y, kMagenta);
      testing::ExpectColorAt(r, x0 + c.bleedW / 2 + 2, y, kOrange);
      testing::ExpectColorAt(r, x0 + c.bleedW - 1, y, kOrange);
    }
    RemoveQuietly(made->get<std::string>());
  }
}

TEST_F(SpreadSheet, ATooWideSpreadIsClippedToTheBleedBox) {
  const std::string src = WriteSource(dir);
  auto made = CreateCover(Request(src, 5));
  ASSERT_TRUE(made.ok()) << made.error().message();
  // Marks on: the bleed box is 3..320 x 3..219 on a 323 x 222 sheet.
  RenderedPage r(*made, 1, 100);
  testing::ExpectColorAt(r, 3.6, 110, kMagenta);
  testing::ExpectColorAt(r, 2.2, 110, kWhite);
  testing::ExpectColorAt(r, 319.4, 110, kOrange);
  testing::ExpectColorAt(r, 320.8, 110, kWhite);
  testing::ExpectColorAt(r, 100, 2.2, kWhite);
  RemoveQuietly(*made);
}

const PreflightFinding* FindingOf(const std::vector<PreflightFinding>& fs, const std::string& kind) {
  auto it = std::find_if(fs.begin(), fs.end(), [&](const PreflightFinding& f) { return f.Kind == kind; });
  return it == fs.end() ? nullptr : &*it;
}

TEST_F(SpreadSheet, PreflightTellsHowFarASpreadOrAFlapIsOff) {
  const std::string src = WriteSource(dir);
  struct Case {
    const char* name;
    CoverParams request;
    const char* kind;
    const char* severity;  // nullptr: no finding of that kind
    const char* slot;
    std::string message;
  };
  const Case cases[] = {
      {"exact plain spread", Request(src, 4), "spreadSize", nullptr, "", ""},
      {"exact spread with flaps", WithFlaps(Request(src, 6), src), "spreadSize", nullptr, "", ""},
      {"0.3 mm wide", Request(src, 7), "spreadSize", "notice", "front",
       "세트 1 펼침면: 그림의 크기(317.3 × 216.0mm)가 재단 크기에 도련을 더한 크기(317.0 × 216.0mm)와 "
       "다릅니다 (가로 +0.3mm)."},
      {"1.5 mm narrow", Request(src, 8), "spreadSize", "warning", "front",
       "세트 1 펼침면: 그림의 크기(315.5 × 216.0mm)가 재단 크기에 도련을 더한 크기(317.0 × 216.0mm)와 "
       "다릅니다 (가로 -1.5mm)."},
      {"4 mm wide", Request(src, 5), "spreadSize", "error", "front",
       "세트 1 펼침면: 그림의 크기(321.0 × 216.0mm)가 재단 크기에 도련을 더한 크기(317.0 × 216.0mm)와 "
       "다릅니다 (가로 +4.0mm). 표지에는 도련 밖이 잘려 들어갑니다."},
      {"the plain form's spread under flaps", WithFlaps(Request(src, 4), src), "spreadSize", "error",
       "front",
       "세트 1 펼침면: 그림의 크기(317.0 × 216.0mm)가 재단 크기에 도련을 더한 크기(487.0 × 216.0mm)와 "
       "다릅니다 (가로 -170.0mm). 표지에는 도련 밖이 잘려 들어갑니다."},
      {"exact flap", WithFlaps(Request(src, 1), src), "flapSize", nullptr, "", ""},
      {"flap 4.5 mm wide", WithFlaps(Request(src, 1), src, 10), "flapSize", "error", "frontFlap",
       "세트 1 앞날개: 그림의 폭(100.5mm)이 날개 폭에 양쪽 도련을 더한 폭(96.0mm)보다 4.5mm 넓습니다. "
       "표지에는 날개 밖이 잘려 들어갑니다."},
      {"flap short of its slot", WithFlaps(Request(src, 1), src, 11), "flapSize", "warning",
       "frontFlap", "세트 1 앞날개: 그림의 폭(85.0mm)이 날개와 바깥 도련(93.0mm)을 채우지 못합니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto findings = Preflight(c.request);
    ASSERT_TRUE(findings.ok()) << findings.error().message();
    const PreflightFinding* f = FindingOf(*findings, c.kind);
    if (!c.severity) {
      EXPECT_EQ(f, nullptr) << f->Message;
      // A spread set is not judged by the pages it covers.
      EXPECT_EQ(FindingOf(*findings, "spineHeight"), nullptr);
      EXPECT_EQ(FindingOf(*findings, "faceSize"), nullptr);
      continue;
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Severity, c.severity);
    EXPECT_EQ(f->Slot, c.slot);
    EXPECT_EQ(f->Set, 1);
    EXPECT_EQ(f->Message, c.message);
  }
}

}  // namespace
}  // namespace quarvel
