// Hardcover case wraps and dust jackets. The case is turn-in | back board |
// joint | spine board | joint | front board | turn-in with turn-ins at head
// and foot, sized from the block (a face page less its bleed) and the case
// parameters; the jacket is the flaps row sized to that case. Each face page
// is centred on its board, never scaled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/app.h"
#include "core/files.h"
#include "cover/request_checks.h"
#include "cover/sheet_layout.h"
#include "preflight/preflight.h"
#include "support/cover_fixtures.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::DarkestNear;
using testing::ExpectColorAt;
using testing::FilledPageOfMM;
using testing::kMM;
using testing::RenderedPage;
using testing::Rgb;
using testing::ScratchDir;
using testing::TempDirOverride;

const Rgb kRed{255, 0, 0}, kGreen{0, 160, 0}, kBlue{0, 0, 255}, kMagenta{255, 0, 255},
    kOrange{255, 160, 0}, kWhite{255, 255, 255};

// A5 faces with 3 mm bleed (154 x 216: a block of 148 x 210), a spine page
// of the spine board's width and two flap pages of 90 mm flaps with bleed.
std::string WriteCaseSource(const ScratchDir& dir) {
  const std::string path = dir.File("book.pdf");
  testing::WriteFixturePdf(path, {FilledPageOfMM(154, 216, kRed), FilledPageOfMM(20, 216, kGreen),
                                  FilledPageOfMM(154, 216, kBlue), FilledPageOfMM(96, 222, kOrange),
                                  FilledPageOfMM(96, 222, kMagenta)});
  return path;
}

CoverParams CaseRequest(const std::string& src, const char* form) {
  CoverParams p;
  p.CoverPages = {testing::NumberedPageItem(src, 1, "1"), testing::NumberedPageItem(src, 2, "2"),
                  testing::NumberedPageItem(src, 3, "3")};
  p.FlapPages = {testing::NumberedPageItem(src, 4, "4"), testing::NumberedPageItem(src, 5, "5")};
  p.CoverForm = form;
  p.FlapFrontMM = 90;
  p.FlapBackMM = 90;
  p.Bleed = 3;
  p.Thickness = 15;
  p.UseCropMark = true;
  return p;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class CaseSheet : public ::testing::Test {
 protected:
  ScratchDir dir;
  TempDirOverride tmp;
};

TEST_F(CaseSheet, WorkedExampleCaseBoxesFacesAndMarks) {
  const std::string src = WriteCaseSource(dir);
  auto made = CreateCover(CaseRequest(src, "case"));
  ASSERT_TRUE(made.ok()) << made.error().message();
  EXPECT_TRUE(EndsWith(*made, "book_(15mm)_양장_표지.pdf")) << *made;

  // Case 357 x 246; the marks need 6 mm beyond the trim, the bleed gives 3.
  auto boxes = testing::ReadPageBoxes(*made);
  ASSERT_EQ(boxes.size(), 1u);
  const double sheetH = 246 + 12;
  testing::ExpectRect(boxes[0].media, testing::RectFromTopLeftMM(0, 0, 369, sheetH, sheetH),
                      "MediaBox", 0.05 * kMM);
  testing::ExpectRect(boxes[0].trim, testing::RectFromTopLeftMM(6, 6, 363, 252, sheetH), "TrimBox",
                      0.05 * kMM);
  testing::ExpectRect(boxes[0].bleed, testing::RectFromTopLeftMM(3, 3, 366, 255, sheetH),
                      "BleedBox", 0.05 * kMM);

  RenderedPage r(*made, 1, 100);
  // Boards 145.5 wide from x 21 (back) and 195.5 + 8 (front), the spine
  // board 20 wide from 174.5; their middle row at y 6 + 123.
  ExpectColorAt(r, 21 + 72.75, 129, kBlue);
  ExpectColorAt(r, 174.5 + 10, 129, kGreen);
  ExpectColorAt(r, 202.5 + 72.75, 129, kRed);
  // Each face overhangs its board by 4.25 mm and shows no further.
  ExpectColorAt(r, 21 - 3.5, 129, kBlue);
  ExpectColorAt(r, 21 - 5.5, 129, kWhite);
  ExpectColorAt(r, 348 + 3.5, 129, kRed);
  ExpectColorAt(r, 348 + 5.5, 129, kWhite);
  ExpectColorAt(r, 93.75, 21 + 1, kBlue);   // the page's top is the board's
  ExpectColorAt(r, 93.75, 21 - 1, kWhite);  // the head turn-in has no artwork

  // Marks above and below at both trims and at every panel edge: the turn-in
  // folds and both edges of each joint; none over a board's middle.
  for (double x : {6.0, 21.0, 166.5, 174.5, 194.5, 202.5, 348.0, 363.0}) {
    for (double y : {1.5, 256.5}) EXPECT_LT(DarkestNear(r, x, y), 110) << "mark at x " << x;
  }
  for (double x : {93.75, 275.25}) EXPECT_GT(DarkestNear(r, x, 1.5), 200) << x;
  // Head and foot turn-in folds are marked left and right of the case.
  for (double y : {21.0, 237.0}) {
    EXPECT_LT(DarkestNear(r, 1.5, y), 110) << "fold mark at y " << y;
    EXPECT_LT(DarkestNear(r, 367.5, y), 110) << "fold mark at y " << y;
  }
  EXPECT_GT(DarkestNear(r, 1.5, 129), 200);
  // Corner cuts at 45 degrees, 1.5 board thicknesses outside each board
  // corner: x + y = 30 - 3.75 x sqrt 2 from each trim corner.
  const double reach = 30 - 3.75 * std::sqrt(2.0);
  for (double t : {0.3, 0.5, 0.7}) {
    const double a = reach * t, b = reach * (1 - t);
    EXPECT_LT(DarkestNear(r, 6 + a, 6 + b), 110) << "head back cut " << t;
    EXPECT_LT(DarkestNear(r, 363 - a, 6 + b), 110) << "head front cut " << t;
    EXPECT_LT(DarkestNear(r, 6 + a, 252 - b), 110) << "foot back cut " << t;
    EXPECT_LT(DarkestNear(r, 363 - a, 252 - b), 110) << "foot front cut " << t;
  }
  EXPECT_GT(DarkestNear(r, 6 + 5, 6 + 5), 200);  // inside the cut: nothing
  RemoveQuietly(*made);

  // Upload mode: the sheet is the bleed box, nothing more.
  CoverParams upload = CaseRequest(src, "case");
  upload.UploadMode = true;
  auto uploaded = CreateCover(upload);
  ASSERT_TRUE(uploaded.ok()) << uploaded.error().message();
  auto ub = testing::ReadPageBoxes(*uploaded);
  ASSERT_EQ(ub.size(), 1u);
  testing::ExpectRect(ub[0].media, testing::RectFromTopLeftMM(0, 0, 363, 252, 252), "MediaBox",
                      0.05 * kMM);
  RemoveQuietly(*uploaded);
}

TEST_F(CaseSheet, WorkedExampleJacketAroundTheSameCase) {
  const std::string src = WriteCaseSource(dir);
  auto made = CreateCover(CaseRequest(src, "jacket"));
  ASSERT_TRUE(made.ok()) << made.error().message();
  EXPECT_TRUE(EndsWith(*made, "book_(15mm)_자켓_표지.pdf")) << *made;

  // 90 + 153.5 + 22 + 153.5 + 90 = 509 by the board height 216.
  auto boxes = testing::ReadPageBoxes(*made);
  ASSERT_EQ(boxes.size(), 1u);
  const double sheetH = 216 + 12;
  testing::ExpectRect(boxes[0].trim, testing::RectFromTopLeftMM(6, 6, 515, 222, sheetH), "TrimBox",
                      0.05 * kMM);
  testing::ExpectRect(boxes[0].bleed, testing::RectFromTopLeftMM(3, 3, 518, 225, sheetH),
                      "BleedBox", 0.05 * kMM);

  RenderedPage r(*made, 1, 100);
  ExpectColorAt(r, 6 + 45, 114, kMagenta);           // back flap
  ExpectColorAt(r, 96 + 76.75, 114, kBlue);          // back face
  ExpectColorAt(r, 249.5 + 11, 114, kGreen);         // spine
  ExpectColorAt(r, 271.5 + 76.75, 114, kRed);        // front face
  ExpectColorAt(r, 425 + 45, 114, kOrange);          // front flap
  // Fold marks at the four folds, crop marks at both trims; no turn-in folds.
  for (double x : {6.0, 96.0, 249.5, 271.5, 425.0, 515.0}) {
    EXPECT_LT(DarkestNear(r, x, 1.5), 110) << "mark at x " << x;
  }
  EXPECT_GT(DarkestNear(r, 1.5, 21), 200);
  EXPECT_GT(DarkestNear(r, 6 + 12.3, 6 + 12.3), 150);  // no corner cut over the flap (magenta 170)
  RemoveQuietly(*made);
}

TEST_F(CaseSheet, EachParameterAloneMovesItsOwnMeasure) {
  const std::string src = WriteCaseSource(dir);
  struct Case {
    const char* name;
    void (*change)(CoverParams&);
    double caseW, caseH, jacketW, jacketH;
    double joint;  // the case's joint panels
  };
  const Case cases[] = {
      {"defaults", [](CoverParams&) {}, 357, 246, 509, 216, 8},
      {"board 3", [](CoverParams& p) { p.BoardMM = 3; }, 359, 246, 511, 216, 8},
      {"square 5", [](CoverParams& p) { p.SquareMM = 5; }, 361, 250, 513, 220, 8},
      {"joint 10", [](CoverParams& p) { p.JointMM = 10; }, 357, 246, 509, 216, 10},
      {"turn-in 20", [](CoverParams& p) { p.TurnInMM = 20; }, 367, 256, 509, 216, 8},
      {"spine extra 2", [](CoverParams& p) { p.SpineExtraMM = 2; }, 359, 246, 511, 216, 8},
      {"ease 2", [](CoverParams& p) { p.EaseMM = 2; }, 357, 246, 511, 216, 8},
      {"thickness 0", [](CoverParams& p) { p.Thickness = 0; }, 342, 246, 494, 216, 8},
      {"bleed 5", [](CoverParams& p) { p.Bleed = 5; }, 349, 242, 501, 212, 8},
      {"turned faces",
       [](CoverParams& p) {
         p.CoverPages[0].Rotate = 90;
         p.CoverPages[2].Rotate = 90;
       },
       481, 184, 633, 154, 8},
      {"jacket without flaps",
       [](CoverParams& p) {
         p.FlapFrontMM = 0;
         p.FlapBackMM = 0;
       },
       357, 246, 329, 216, 8},
  };
  App app(AppOptions{dir.File("quarvel.cfg")});
  for (const Case& c : cases) {
    for (const char* form : {"case", "jacket"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + form);
      CoverParams p = CaseRequest(src, form);
      p.UseCropMark = false;
      c.change(p);
      const bool isCase = std::string(form) == "case";
      const double w = isCase ? c.caseW : c.jacketW, h = isCase ? c.caseH : c.jacketH;
      auto layout = app.Call("GetSheetLayout", Json::array({EncodeJson(p), 0}));
      ASSERT_TRUE(layout.ok()) << layout.error().message();
      const Json& l = *layout;
      EXPECT_EQ(l["form"], form);
      EXPECT_NEAR(l["trimBox"]["w"].get<double>(), w, 0.05);
      EXPECT_NEAR(l["trimBox"]["h"].get<double>(), h, 0.05);
      EXPECT_NEAR(l["bleedBox"]["w"].get<double>(), w + 2 * p.Bleed, 0.05);
      EXPECT_NEAR(l["bleedBox"]["h"].get<double>(), h + 2 * p.Bleed, 0.05);
      // The panels' trims tile the trim box; a fold wherever two meet.
      const size_t n = l["panels"].size();
      double x = l["trimBox"]["x"].get<double>();
      for (size_t i = 0; i < n; ++i) {
        x += l["panels"][i]["trim"]["w"].get<double>();
        if (i + 1 < n) EXPECT_NEAR(l["folds"][i]["x1"].get<double>(), x, 1e-6) << i;
      }
      EXPECT_NEAR(x, l["trimBox"]["x"].get<double>() + w, 0.05);
      if (isCase) {
        ASSERT_EQ(n, 7u);
        EXPECT_EQ(l["panels"][0]["part"], "turnIn");
        EXPECT_EQ(l["panels"][2]["part"], "joint");
        EXPECT_EQ(l["panels"][3]["kind"], "spine");
        EXPECT_NEAR(l["panels"][2]["trim"]["w"].get<double>(), c.joint, 1e-6);
        EXPECT_NEAR(l["panels"][4]["trim"]["w"].get<double>(), c.joint, 1e-6);
        EXPECT_EQ(l["folds"].size(), 6u);  // every panel edge
        ASSERT_EQ(l["turnInFolds"].size(), 2u);
        EXPECT_NEAR(l["turnInFolds"][0]["y1"].get<double>(), l["trimBox"]["y"].get<double>() + p.TurnInMM, 1e-6);
        EXPECT_NEAR(l["turnInFolds"][1]["y1"].get<double>(),
                    l["trimBox"]["y"].get<double>() + h - p.TurnInMM, 1e-6);
        ASSERT_EQ(l["cornerCuts"].size(), 4u);
        // Each cut runs at 45 degrees from a top or bottom trim line to a side one.
        const double tx = l["trimBox"]["x"].get<double>(), ty = l["trimBox"]["y"].get<double>();
        for (const Json& cut : l["cornerCuts"]) {
          const double dx = cut["x2"].get<double>() - cut["x1"].get<double>();
          const double dy = cut["y2"].get<double>() - cut["y1"].get<double>();
          EXPECT_NEAR(std::fabs(dx), std::fabs(dy), 1e-6);
          EXPECT_GT(std::fabs(dx), 0);
          auto onTopOrBottom = [&](double y) { return std::fabs(y - ty) < 1e-6 || std::fabs(y - ty - h) < 1e-6; };
          auto onSide = [&](double x) { return std::fabs(x - tx) < 1e-6 || std::fabs(x - tx - w) < 1e-6; };
          const double x1 = cut["x1"].get<double>(), y1 = cut["y1"].get<double>();
          const double x2 = cut["x2"].get<double>(), y2 = cut["y2"].get<double>();
          EXPECT_TRUE((onTopOrBottom(y1) && onSide(x2)) || (onTopOrBottom(y2) && onSide(x1)))
              << x1 << "," << y1 << " - " << x2 << "," << y2;
        }
      }

      auto made = app.Call("MakeCoverQuiet", Json::array({EncodeJson(p)}));
      ASSERT_TRUE(made.ok()) << made.error().message();
      auto boxes = testing::ReadPageBoxes(made->get<std::string>());
      ASSERT_EQ(boxes.size(), 1u);
      ASSERT_TRUE(boxes[0].trim && boxes[0].bleed);
      EXPECT_NEAR((boxes[0].trim->urx - boxes[0].trim->llx) / kMM, w, 0.05);
      EXPECT_NEAR((boxes[0].trim->ury - boxes[0].trim->lly) / kMM, h, 0.05);
      EXPECT_NEAR((boxes[0].bleed->urx - boxes[0].bleed->llx) / kMM, w + 2 * p.Bleed, 0.05);
      RemoveQuietly(made->get<std::string>());
    }
  }
}

TEST_F(CaseSheet, PreflightNamesFacesShortOfTheTurnInAndWideSpineBoards) {
  const std::string src = WriteCaseSource(dir);
  auto findings = Preflight(CaseRequest(src, "case"));
  ASSERT_TRUE(findings.ok()) << findings.error().message();
  int reach = 0;
  for (const PreflightFinding& f : *findings) {
    if (f.Kind != "caseReach") continue;
    ++reach;
    EXPECT_EQ(f.Severity, "warning");
    // The page is the board's height: 15 mm of turn-in and 3 of bleed are missing.
    EXPECT_NE(f.Message.find("위쪽 18.0mm"), std::string::npos) << f.Message;
    EXPECT_NE(f.Message.find("아래쪽 18.0mm"), std::string::npos) << f.Message;
    const char* name = f.Slot == "back" ? "세트 1 뒤판" : "세트 1 앞판";
    EXPECT_EQ(f.Message.rfind(name, 0), 0u) << f.Message;
  }
  EXPECT_EQ(reach, 2);

  struct Case {
    double thickness;
    bool warned;
  };
  for (const Case& c : {Case{55, false}, Case{56, true}}) {  // spine board 60, 61 mm
    CoverParams p = CaseRequest(src, "case");
    p.Thickness = c.thickness;
    auto got = Preflight(p);
    ASSERT_TRUE(got.ok());
    const bool warned = std::any_of(got->begin(), got->end(), [](const PreflightFinding& f) {
      return f.Kind == "spineBoard" && f.Message.find("책등판") != std::string::npos;
    });
    EXPECT_EQ(warned, c.warned) << c.thickness;
  }
}

TEST_F(CaseSheet, BadParametersAreRefusedAndNothingIsWritten) {
  const std::string src = WriteCaseSource(dir);
  struct Case {
    const char* name;
    void (*change)(CoverParams&);
    std::string want;
  };
  const Case cases[] = {
      {"thick board", [](CoverParams& p) { p.BoardMM = 10.5; },
       "표지 요청의 \"boardMM\" 값이 허용 범위(0 ~ 10)를 벗어났습니다: 10.5"},
      {"negative square", [](CoverParams& p) { p.SquareMM = -1; },
       "표지 요청의 \"squareMM\" 값이 허용 범위(0 ~ 20)를 벗어났습니다: -1"},
      {"wide joint", [](CoverParams& p) { p.JointMM = 31; },
       "표지 요청의 \"jointMM\" 값이 허용 범위(0 ~ 30)를 벗어났습니다: 31"},
      {"wide turn-in", [](CoverParams& p) { p.TurnInMM = 41; },
       "표지 요청의 \"turnInMM\" 값이 허용 범위(0 ~ 40)를 벗어났습니다: 41"},
      {"negative spine extra", [](CoverParams& p) { p.SpineExtraMM = -0.5; },
       "표지 요청의 \"spineExtraMM\" 값이 허용 범위(0 ~ 50)를 벗어났습니다: -0.5"},
      {"wide ease", [](CoverParams& p) { p.EaseMM = 11; },
       "표지 요청의 \"easeMM\" 값이 허용 범위(0 ~ 10)를 벗어났습니다: 11"},
      {"turn-in under the bleed", [](CoverParams& p) { p.TurnInMM = 2; },
       "표지 요청의 \"turnInMM\" 값(2)이 도련(3)보다 작습니다: 싸개 접힘은 도련보다 넓어야 합니다"},
  };
  App app(AppOptions{dir.File("quarvel.cfg")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = CaseRequest(src, "case");
    c.change(p);
    auto made = app.Call("MakeCoverQuiet", Json::array({EncodeJson(p)}));
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().message(), c.want);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_TRUE(e.path().filename() == "book.pdf" || e.path().extension() != ".pdf")
          << "written: " << e.path();
    }
  }
  // A narrow turn-in is the case's concern only: a jacket has none.
  CoverParams jacket = CaseRequest(src, "jacket");
  jacket.TurnInMM = 2;
  EXPECT_TRUE(CheckCoverParams(jacket).ok());

  // The request's JSON form carries every case parameter; absent ones keep
  // their defaults.
  CoverParams p = CaseRequest(src, "case");
  p.BoardMM = 3;
  p.SquareMM = 4;
  p.JointMM = 9;
  p.TurnInMM = 16;
  p.SpineExtraMM = 1;
  p.EaseMM = 2;
  CoverParams back;
  ASSERT_TRUE(DecodeJson(EncodeJson(p), back).ok());
  EXPECT_EQ(back.CoverForm, "case");
  EXPECT_EQ(std::vector<double>({back.BoardMM, back.SquareMM, back.JointMM, back.TurnInMM,
                                 back.SpineExtraMM, back.EaseMM}),
            std::vector<double>({3, 4, 9, 16, 1, 2}));
  CoverParams old;
  ASSERT_TRUE(DecodeJson(Json{{"coverPages", Json::array()}}, old).ok());
  EXPECT_EQ(std::vector<double>({old.BoardMM, old.SquareMM, old.JointMM, old.TurnInMM,
                                 old.SpineExtraMM, old.EaseMM}),
            std::vector<double>({2.5, 3, 8, 15, 0, 1}));
}

TEST_F(CaseSheet, TemplatesAreTheCoversSheetWithTheCasePanelsNamed) {
  // Sizes alone: an A5 block with 3 mm bleed, 15 mm thick.
  struct Case {
    const char* form;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      // A panel's label tells its column between the trim lines and folds.
      {"case", {"싸개 접힘 15 mm", "뒤판 145.5 × 246 mm", "홈 8 mm", "앞판 145.5 × 246 mm"}},
      {"jacket", {"뒷날개 90 mm", "뒤표지 153.5 × 216 mm", "앞표지 153.5 × 216 mm", "앞날개 90 mm"}},
  };
  App app(AppOptions{dir.File("quarvel.cfg")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    Json blank = {{"pageLabel", "blank"}, {"filePath", "None"}};
    Json request = {{"coverPages", Json::array({blank, blank, blank})},
                    {"coverForm", c.form},
                    {"flapFrontMM", 90},
                    {"flapBackMM", 90},
                    {"templateTrimWidthMM", 148},
                    {"templateTrimHeightMM", 210},
                    {"bleed", 3},
                    {"thickness", 15},
                    {"useCropMark", true}};
    auto cover = app.Call("MakeCoverQuiet", Json::array({request}));
    auto made = app.Call("MakeTemplate", Json::array({request}));
    ASSERT_TRUE(cover.ok() && made.ok()) << (cover.ok() ? made.error().message() : cover.error().message());
    auto want = testing::ReadPageBoxes(cover->get<std::string>());
    auto got = testing::ReadPageBoxes(made->get<std::string>());
    ASSERT_EQ(want.size(), 1u);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(want[0].trim && want[0].bleed);
    testing::ExpectRect(got[0].trim, *want[0].trim, "TrimBox", 0.05);
    testing::ExpectRect(got[0].bleed, *want[0].bleed, "BleedBox", 0.05);
    const double width = (want[0].trim->urx - want[0].trim->llx) / kMM;
    EXPECT_NEAR(width, std::string(c.form) == "case" ? 357 : 509, 0.05);
    auto text = testing::RunCommand({"pdftotext", "-raw", made->get<std::string>(), "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const std::string& label : c.labels) {
      EXPECT_NE(text.out.find(label), std::string::npos) << label << " in " << text.out;
    }
    RemoveQuietly(cover->get<std::string>());
    RemoveQuietly(made->get<std::string>());
  }
}

}  // namespace
}  // namespace quarvel
