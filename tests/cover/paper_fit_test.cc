// A cover that does not fit its given paper is refused with how much it is
// too large, instead of a cut cover reported as success; preflight says so
// as an error first.
#include <gtest/gtest.h>

#include "core/files.h"
#include "cover/sheet_layout.h"
#include "preflight/preflight.h"
#include "support/cover_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;
using testing::TempDirOverride;

TEST(PaperFit, ACoverLargerThanItsPaperIsRefused) {
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  struct Case {
    const char* name;
    bool marks;
    double paperW, paperH;
    int sets;
    std::string want;  // "" when it fits
  };
  // The worked example: back 213, spine 10, front 213 mm; 303 high; marks
  // reach 6 mm beyond the trim lines (3 inside the bleed).
  const Case cases[] = {
      {"300 mm paper with marks", true, 300, 315, 1,
       "세트 1: 재단 표시를 포함한 표지가 용지(300.0 × 315.0mm)보다 가로 144.0mm 큽니다"},
      {"400 mm paper without marks", false, 400, 315, 1,
       "세트 1: 표지가 용지(400.0 × 315.0mm)보다 가로 41.0mm 큽니다"},
      {"too low", false, 470, 300, 1, "세트 1: 표지가 용지(470.0 × 300.0mm)보다 세로 6.0mm 큽니다"},
      {"both ways", true, 440, 312, 1,
       "세트 1: 재단 표시를 포함한 표지가 용지(440.0 × 312.0mm)보다 가로 4.0mm, 세로 3.0mm 큽니다"},
      {"the second set's thicker spine", false, 450, 315, 2,
       "세트 2: 표지가 용지(450.0 × 315.0mm)보다 가로 11.0mm 큽니다"},
      {"exactly the paper, marks included", true, 470, 315, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = testing::WorkedExampleRequest(src);
    if (c.sets == 2) {
      for (int i = 0; i < 3; ++i) p.CoverPages.push_back(p.CoverPages[i]);
      p.Thicknesses = {10, 30};
    }
    p.UseCropMark = c.marks;
    p.UsePaperSize = true;
    p.PaperWidth = c.paperW;
    p.PaperHeight = c.paperH;
    p.TopMargin = 3;
    p.RightMargin = 5;

    auto findings = Preflight(p);
    ASSERT_TRUE(findings.ok()) << findings.error().message();
    std::vector<PreflightFinding> paper;
    for (const auto& f : *findings) {
      if (f.Kind == "paperSize") paper.push_back(f);
    }
    auto made = CreateCover(p);
    const std::string target =
        dir.File(c.sets == 2 ? "book_표지(2세트).pdf" : "book_(10mm)_표지.pdf");
    if (c.want.empty()) {
      EXPECT_TRUE(paper.empty());
      ASSERT_TRUE(made.ok()) << made.error().message();
      RemoveQuietly(*made);
      continue;
    }
    ASSERT_EQ(paper.size(), 1u);
    EXPECT_EQ(paper[0].Severity, "error");
    EXPECT_EQ(paper[0].Slot, "sheet");
    EXPECT_EQ(paper[0].Set, c.sets);
    EXPECT_EQ(paper[0].Message, c.want + ".");
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().message(), c.want);
    EXPECT_FALSE(FileExists(target));
  }
  // Upload mode has no paper: the same request is made.
  CoverParams upload = testing::WorkedExampleRequest(src);
  upload.UsePaperSize = true;
  upload.PaperWidth = 300;
  upload.PaperHeight = 315;
  upload.UploadMode = true;
  auto made = CreateCover(upload);
  ASSERT_TRUE(made.ok()) << made.error().message();
  RemoveQuietly(*made);
}

}  // namespace
}  // namespace quarvel
