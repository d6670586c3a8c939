// The spine stage inside the cover pipeline: a set without spine artwork
// gets a typeset spine, wide artwork reaches the composition as it is (the
// sheet's clip cuts it), and no spine file outlives the call.
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <filesystem>
#include <fstream>

#include "cover/pipeline.h"
#include "spine/auto_spine.h"
#include "support/cover_fixtures.h"
#include "support/fonts.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::NoFont;

using testing::BlankItem;
using testing::PassThroughSteps;
using testing::RecordedCrashes;
using testing::RunCommand;
using testing::TempDirOverride;

// Writes a one-page PDF filled with a single colour. cairo measures in points, so 210 mm becomes
// about 595.28.
void WritePage(const std::string& path, double wmm, double hmm) {
  const double k = 72.0 / 25.4;
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), wmm * k, hmm * k);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Finishing completes the file, so it is ready to read when the function returns.
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
}

// Every regular file under `dir`, recursively.
std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    // Folders are skipped, so an emptied temporary folder does not count as a leftover.
    if (e.is_regular_file()) out.push_back(e.path().string());
  }
  // Directory order is unspecified, and two of these lists are compared whole.
  std::sort(out.begin(), out.end());
  return out;
}

CoverPageItem Item(const std::string& file, const std::string& label, double w, double h) {
  return testing::PageItem(file, label, w, h);
}

// The real spine stages around a composition that only looks at the request.
class SpineStepsOnly : public PassThroughSteps {
 public:
  SpineStepsOnly(const CrashSink& crashes, const FontLocator& fonts,
                 std::function<void(const CoverParams&)> compose)
      : crashes_(crashes), fonts_(fonts), compose_(std::move(compose)) {}
  StageOutput typesetAutoSpines(const CoverParams& p, const CoverWatch&) const override {
    return prepareAutoSpineParams(p, crashes_, fonts_);
  }
  Result<std::string> composeSheets(const CoverParams& p, const CoverWatch&) const override {
    compose_(p);
    return std::string("/out/cover.pdf");
  }

 private:
  const CrashSink& crashes_;
  const FontLocator& fonts_;
  std::function<void(const CoverParams&)> compose_;
};

TEST(SpineStages, TypesetSpineAndWideArtworkInsideACoverCall) {
  TempDirOverride tmp;
  const std::string src = tmp.path() + "/src";
  std::filesystem::create_directory(src);
  WritePage(src + "/front.pdf", 210, 297);
  WritePage(src + "/spine.pdf", 30, 297);

  CoverParams params;
  params.Thicknesses = {12, 10};
  CoverPageItem front = Item(src + "/front.pdf", "1", 210, 297);
  front.AutoTitle = "자동 책등";
  front.AutoOrganization = "출판사";
  params.CoverPages = {front, BlankItem(), Item(src + "/front.pdf", "1", 210, 297),
                       Item(src + "/front.pdf", "1", 210, 297), Item(src + "/spine.pdf", "1", 30, 297),
                       Item(src + "/front.pdf", "1", 210, 297)};
  const std::vector<std::string> sources = FilesUnder(src);

  RecordedCrashes crashes;
  const CrashSink sink = crashes.sink();
  const FontLocator& fonts = SystemFontLocator();
  CoverParams composed;
  std::string spineText;
  SpineStepsOnly steps(sink, fonts, [&](const CoverParams& p) {
    composed = p;
    // The typeset spine exists while the cover is composed.
    EXPECT_TRUE(std::filesystem::is_regular_file(p.CoverPages[1].FilePath));
    spineText = RunCommand({"pdftotext", p.CoverPages[1].FilePath, "-"}).out;
  });

  auto result = makeCoverInternal(steps, sink, false, params);
  ASSERT_TRUE(result.ok()) << result.error().message();
  EXPECT_TRUE(crashes.lines.empty());

  // Set 1: a typeset spine 12 mm wide.
  EXPECT_EQ(composed.CoverPages[1].PageLabel, "00001");
  EXPECT_EQ(composed.CoverPages[1].SourcePageNo(), 1);
  EXPECT_EQ(composed.CoverPages[1].WidthMM, 12);
  EXPECT_EQ(composed.CoverPages[1].HeightMM, 297);
  EXPECT_NE(spineText.find("자"), std::string::npos) << spineText;
  EXPECT_NE(spineText.find("출"), std::string::npos) << spineText;
  // Set 2: the 30 mm artwork itself, no page written for it.
  EXPECT_EQ(EncodeJson(composed.CoverPages[4]), EncodeJson(params.CoverPages[4]));

  // Nothing but the sources is left anywhere in the temporary folder.
  std::vector<std::string> left = FilesUnder(tmp.path());
  EXPECT_EQ(left, sources);
}

TEST(SpineStages, FailedTypesettingIsLoggedAndTheCoverStillMade) {
  TempDirOverride tmp;
  CoverParams params;
  CoverPageItem front = Item("/src/front.pdf", "1", 210, 297);
  front.AutoTitle = "제목";
  params.CoverPages = {front, BlankItem(), Item("/src/back.pdf", "1", 210, 297)};
  params.Thickness = 10;  // a set without a thickness has no spine to typeset

  RecordedCrashes crashes;
  const CrashSink sink = crashes.sink();
  const NoFont fonts{};
  CoverParams composed;
  SpineStepsOnly steps(sink, fonts, [&](const CoverParams& p) { composed = p; });
  auto result = makeCoverInternal(steps, sink, false, params);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(crashes.lines, (std::vector<std::string>{
                         "prepareAutoSpineParams: 세트 1 책등 생성 실패: 한글 글꼴을 읽지 못했습니다: 없음"}));
  EXPECT_EQ(composed.CoverPages[1].PageLabel, "blank");
}

}  // namespace
}  // namespace quarvel
