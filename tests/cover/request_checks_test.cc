/*
 * Drives the number checks of a cover request at three depths: the check functions called
 * directly, the pipeline with a step that counts its calls, and the built program run as a
 * command. Each refusal starts from a request or calculation that would pass and spoils a value in
 * it, so the error can be tied to a named field. The Korean message is part of what is tested: it
 * quotes the field's JSON name, then gives the allowed range and the refused value.
 */
#include "cover/request_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/files.h"

#include "support/cover_fixtures.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace quarvel {
namespace {

// Items 0, 1 and 2 are the front, the spine and the back of one set. Every number is in range, so
// a test that changes one of them knows what caused a refusal. No test here writes /a.pdf: these
// checks look at numbers, not at files.
CoverParams OneSet() {
  CoverParams p;
  p.CoverPages = {testing::PageItem("/a.pdf", "1", 216, 303), testing::BlankItem(),
                  testing::PageItem("/a.pdf", "3", 216, 303)};
  p.Thickness = 10;
  p.Bleed = 3;
  return p;
}

TEST(CheckCoverParams, EveryNumberWithinItsRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* field;  // as named in the message
    // A std::function, not a plain function pointer, because the NaN and infinity cases capture
    // local variables.
    std::function<void(CoverParams&)> set;
    bool ok;
  };
  // Where both sides of a limit are listed, the limit itself passes: thickness 200 is accepted and
  // 200.01 refused. Indexes in field names count from 0, so thicknesses[1] is the second entry. In
  // accepted cases the field name only labels a failure.
  const Case cases[] = {
      {"", [](CoverParams&) {}, true},
      {"thickness", [](CoverParams& p) { p.Thickness = 200; }, true},
      {"thickness", [](CoverParams& p) { p.Thickness = 200.01; }, false},
      {"thickness", [](CoverParams& p) { p.Thickness = -1; }, false},
      {"thickness", [](CoverParams& p) { p.Thickness = 1e308; }, false},
      {"thickness", [&](CoverParams& p) { p.Thickness = nan; }, false},
      {"thicknesses[1]", [](CoverParams& p) { p.Thicknesses = {10, 1e200}; }, false},
      {"bleed", [](CoverParams& p) { p.Bleed = 50; }, true},
      {"bleed", [](CoverParams& p) { p.Bleed = 51; }, false},
      {"bleed", [&](CoverParams& p) { p.Bleed = inf; }, false},
      {"paperWidth", [](CoverParams& p) { p.PaperWidth = 5000; }, true},
      {"paperWidth", [](CoverParams& p) { p.PaperWidth = 1e308; }, false},
      {"paperHeight", [](CoverParams& p) { p.PaperHeight = -1e200; }, false},
      {"cropWidth", [](CoverParams& p) { p.CropWidth = 5001; }, false},
      {"cropHeight", [](CoverParams& p) { p.CropHeight = -0.5; }, false},
      {"topMargin", [](CoverParams& p) { p.TopMargin = -20; }, true},
      {"rightMargin", [](CoverParams& p) { p.RightMargin = 1e200; }, false},
      {"spineOffsetX", [](CoverParams& p) { p.SpineOffsetX = -1e200; }, false},
      {"spineOffsetY", [](CoverParams& p) { p.SpineOffsetY = -3; }, true},
      {"cropGap", [](CoverParams& p) { p.CropGap = -1; }, true},  // 0 or less: the default
      {"cropMarkLen", [](CoverParams& p) { p.CropMarkLen = 1e308; }, false},
      {"cropMarkGap", [](CoverParams& p) { p.CropMarkGap = -1e200; }, false},
      {"cropMarkWidth", [](CoverParams& p) { p.CropMarkWidth = 1e308; }, false},
      {"rotate1", [](CoverParams& p) { p.Rotate1 = 2147483647; }, false},
      {"rotate3", [](CoverParams& p) { p.Rotate3 = -270; }, true},
      {"coverPages[2].widthMM", [](CoverParams& p) { p.CoverPages[2].WidthMM = 1e308; }, false},
      {"coverPages[1].heightMM", [](CoverParams& p) { p.CoverPages[1].HeightMM = -1e9; }, false},
      {"coverPages[0].rotate", [](CoverParams& p) { p.CoverPages[0].Rotate = 1e300; }, false},
      {"coverPages[0].pageNo", [](CoverParams& p) { p.CoverPages[0].PageNo = 100000; }, true},
      {"coverPages[0].pageNo", [](CoverParams& p) { p.CoverPages[0].PageNo = -1; }, false},
      {"coverPages[2].pageNo", [](CoverParams& p) { p.CoverPages[2].PageNo = 100001; }, false},
  };
  for (const Case& c : cases) {
    // A fresh request for each case, so that one case's bad value cannot cause the refusal
    // expected of the next.
    CoverParams p = OneSet();
    c.set(p);
    Status st = CheckCoverParams(p);
    EXPECT_EQ(st.ok(), c.ok) << c.field;
    if (!st.ok()) {
      const std::string& m = st.error().message();
      // rfind with position 0 matches only at the start of the message. The text compared ends at
      // the opening bracket, so the field is pinned here but not the range or the value.
      EXPECT_EQ(m.rfind("표지 요청의 \"" + std::string(c.field) + "\" 값이 허용 범위(", 0), 0u) << m;
    }
  }
}

// The pipeline checks the request before any step runs.
TEST(CheckCoverParams, ThePipelineChecksFirst) {
  // Passes the request through unchanged and counts how often the source path step is reached. The
  // counter is mutable because the overridden method is const.
  struct CountingSteps : testing::PassThroughSteps {
    mutable int calls = 0;
    Result<CoverParams> checkSourcePaths(const CoverParams& p) const override {
      ++calls;
      return p;
    }
  } steps;
  testing::RecordedCrashes crashes;
  CoverParams p = OneSet();
  p.Bleed = 1e308;
  auto r = makeCoverInternal(steps, crashes.sink(), false, p);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(),
            "표지 요청의 \"bleed\" 값이 허용 범위(0 ~ 50)를 벗어났습니다: 1e+308");
  EXPECT_EQ(steps.calls, 0);
  p.Bleed = 3;
  // The same steps with a valid bleed reach the counter once. Without this run, the zero above
  // could also mean that the pipeline never calls the step.
  EXPECT_TRUE(makeCoverInternal(steps, crashes.sink(), false, p).ok());
  EXPECT_EQ(steps.calls, 1);
  // Covers both runs: a refused request is an ordinary error and is not recorded as a crash.
  EXPECT_TRUE(crashes.lines.empty());
}

TEST(CheckedCalcThickness, RefusesWhatWouldNotBeANumber) {
  // With the last argument true, two pages share a sheet: 200 / 2 * 94 / 1000 = 9.4. With false
  // each page counts: 100000 * 5000 / 1000 = 500000, far above the 200 a cover request accepts, so
  // that limit is not applied here.
  EXPECT_DOUBLE_EQ(CheckedCalcThickness(200, 94, true).value(), 9.4);
  EXPECT_DOUBLE_EQ(CheckedCalcThickness(100000, 5000, false).value(), 500000);
  struct Case {
    long long pages;
    double paper;
    const char* field;
  };
  const Case cases[] = {
      {2147483647, 94, "pageCount"},
      {-1, 94, "pageCount"},
      {200, 1e308, "paperThickness"},
      {200, -1, "paperThickness"},
      {200, std::numeric_limits<double>::infinity(), "paperThickness"},
  };
  for (const Case& c : cases) {
    auto r = CheckedCalcThickness(c.pages, c.paper, true);
    ASSERT_FALSE(r.ok()) << c.field;
    EXPECT_EQ(r.error().message().rfind("책등 두께 계산의 \"" + std::string(c.field) + "\"", 0), 0u)
        << r.error().message();
  }
}

// Range messages print the number as the user would write it, not as
// "7.05753e+06": pasting "150⇥160⇥170" as one page count made such a spine.
TEST(CheckCoverParams, RangeMessagesPrintPlainNumbers) {
  CoverParams p = OneSet();
  p.Thickness = 7057528;
  EXPECT_EQ(CheckCoverParams(p).error().message(),
            "표지 요청의 \"thickness\" 값이 허용 범위(0 ~ 200)를 벗어났습니다: 7057528");
  // Back in range, so that the error that follows comes from the list. Its first entry, 9.4,
  // passes and the second is named by index 1.
  p.Thickness = 10;
  p.Thicknesses = {9.4, 250.75};
  EXPECT_EQ(CheckCoverParams(p).error().message(),
            "표지 요청의 \"thicknesses[1]\" 값이 허용 범위(0 ~ 200)를 벗어났습니다: 250.75");
  EXPECT_EQ(CheckedCalcThickness(150160170, 94, true).error().message(),
            "책등 두께 계산의 \"pageCount\" 값이 허용 범위(0 ~ 100000)를 벗어났습니다: 150160170");
}

// Through the program: absurd numbers end the call with the message, and no
// file is written.
TEST(CheckCoverParams, TheProgramRefusesAbsurdNumbers) {
  testing::ScratchDir dir;
  testing::TempDirOverride tmp;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  struct Case {
    const char* operation;
    Json args;
    const char* want;
  };
  // The requests are spoiled as JSON, under the same key names that the messages quote.
  Json huge = EncodeJson(testing::WorkedExampleRequest(src));
  huge["paperWidth"] = 1e308;
  huge["usePaperSize"] = true;
  Json negative = EncodeJson(testing::WorkedExampleRequest(src));
  negative["cropMarkLen"] = -1e200;
  // The first case has both arguments out of range and expects pageCount, so the page count is
  // checked before the paper.
  const Case cases[] = {
      {"CalcThickness", Json::array({2147483647, 1e308, true}), "책등 두께 계산의 \"pageCount\""},
      {"CalcThickness", Json::array({200, 1e308, true}), "책등 두께 계산의 \"paperThickness\""},
      {"MakeCoverQuiet", Json::array({huge}), "표지 요청의 \"paperWidth\""},
      {"MakeCoverQuiet", Json::array({negative}), "표지 요청의 \"cropMarkLen\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    auto r = testing::RunCommand({testing::QuarvelBinary(), "call", c.operation, c.args.dump()});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find(c.want), std::string::npos) << r.err;
  }
  // The name that a 10 mm cover of book.pdf would get, so its absence shows that no cover was
  // written.
  EXPECT_FALSE(FileExists(dir.File("book_(10mm)_표지.pdf")));
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarvel
