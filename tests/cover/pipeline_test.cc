#include "cover/pipeline.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Fake stages that write real temporary files and record what happened.
class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stages.fixPaths = [this](const CoverParams& p) -> Result<CoverParams> {
      calls.push_back("fixPaths");
      return p;
    };
    stages.prepareCompat = [this](const CoverParams& p) -> Result<PreparedSources> {
      calls.push_back("prepareCompat");
      CoverParams out = p;
      out.Bleed = 1;
      return PreparedSources{out, {{"/src/a b.pdf", "/tmp/fixed.pdf"}}, {Touch("compat.pdf"), ""}};
    };
    stages.prepareAutoSpine = [this](const CoverParams& p) {
      calls.push_back("autoSpine");
      CoverParams out = p;
      out.Thickness = 2;
      return StageOutput{out, {Touch("spine.pdf")}, std::nullopt};
    };
    stages.prepareSpineCrop = [this](const CoverParams& p) {
      calls.push_back("spineCrop");
      CoverParams out = p;
      out.SpineOffsetX = 3;
      return StageOutput{out, {Touch("crop.pdf")}, std::nullopt};
    };
    stages.createCover = [this](const CoverParams& p) -> Result<std::string> {
      calls.push_back("createCover");
      seenByCreate = p;
      // Every temporary file must still exist while the sheets are made.
      for (const auto& f : made) EXPECT_TRUE(FileExists(f)) << f;
      return std::string("/out/cover.pdf");
    };
    stages.restoreOutput = [this](const std::string& written, const std::vector<spaceFixPair>& fixes,
                                  const CoverParams& p) {
      calls.push_back("restore");
      fixesSeen = fixes;
      seenByRestore = p;
      return written + ".moved";
    };
    stages.openFile = [this](const std::string& path) { opened.push_back(path); };
    stages.logCrash = [this](std::string_view stage, std::string_view failure) {
      crashes.push_back(std::string(stage) + ": " + std::string(failure));
    };
  }

  std::string Touch(const std::string& name) {
    EXPECT_TRUE(WriteFileWhole(dir.File(name), "x").ok());
    made.push_back(dir.File(name));
    return dir.File(name);
  }

  bool NoTempFilesLeft() const {
    for (const char* f : {"compat.pdf", "spine.pdf", "crop.pdf"}) {
      if (FileExists(dir.File(f))) return false;
    }
    return true;
  }

  testing::ScratchDir dir;
  CoverStages stages;
  std::vector<std::string> calls, opened, crashes, made;
  std::vector<spaceFixPair> fixesSeen;
  CoverParams seenByCreate, seenByRestore;
};

TEST_F(PipelineTest, RunsStepsInOrderAndRemovesEveryTemporaryFile) {
  auto r = makeCoverInternal(stages, /*open=*/true, CoverParams{});
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r.value(), "/out/cover.pdf.moved");
  EXPECT_EQ(calls, (std::vector<std::string>{"fixPaths", "prepareCompat", "autoSpine", "spineCrop",
                                             "createCover", "restore"}));
  EXPECT_EQ(opened, std::vector<std::string>{"/out/cover.pdf.moved"});
  // Each step saw the request of the step before it.
  EXPECT_EQ(seenByCreate.Bleed, 1);
  EXPECT_EQ(seenByCreate.Thickness, 2);
  EXPECT_EQ(seenByRestore.SpineOffsetX, 3);
  ASSERT_EQ(fixesSeen.size(), 1u);
  EXPECT_EQ(fixesSeen[0].Original, "/src/a b.pdf");
  EXPECT_TRUE(NoTempFilesLeft());
  EXPECT_TRUE(crashes.empty());
}

TEST_F(PipelineTest, QuietRunOpensNothing) {
  auto r = makeCoverInternal(stages, /*open=*/false, CoverParams{});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(opened.empty());
}

TEST_F(PipelineTest, FailingPreparingStagesAreLoggedAndTheCoverIsStillMade) {
  struct Case {
    const char* name;
    bool throwInSpine;
    bool errorInSpine;
    bool throwInCrop;
    std::vector<std::string> wantCrashes;
    double wantThickness;  // 2 when the spine stage's request was kept
    double wantOffset;     // 3 when the crop stage's request was kept
  };
  const Case cases[] = {
      {"spine stage throws", true, false, false, {"prepareAutoSpineParams: no font"}, 0, 3},
      {"spine stage reports an error", false, true, false, {"prepareAutoSpineParams: set 2"}, 2, 3},
      {"crop stage throws", false, false, true, {"prepareSpineCropParams: bad page"}, 2, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    calls.clear();
    crashes.clear();
    made.clear();
    auto autoSpine = stages.prepareAutoSpine;
    stages.prepareAutoSpine = [&, autoSpine](const CoverParams& p) {
      if (c.throwInSpine) {
        Touch("spine.pdf");  // written before the failure: not in any list
        throw std::runtime_error("no font");
      }
      StageOutput out = autoSpine(p);
      if (c.errorInSpine) out.error = Error("set 2");
      return out;
    };
    auto crop = stages.prepareSpineCrop;
    stages.prepareSpineCrop = [&, crop](const CoverParams& p) {
      if (c.throwInCrop) throw std::runtime_error("bad page");
      return crop(p);
    };
    auto r = makeCoverInternal(stages, false, CoverParams{});
    ASSERT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(crashes, c.wantCrashes) << c.name;
    EXPECT_EQ(seenByCreate.Thickness, c.wantThickness) << c.name;
    EXPECT_EQ(seenByCreate.SpineOffsetX, c.wantOffset) << c.name;
    RemoveQuietly(dir.File("spine.pdf"));
  }
}

TEST_F(PipelineTest, CreateCoverFailureIsAnInternalErrorAndCleansUp) {
  stages.createCover = [](const CoverParams&) -> Result<std::string> {
    throw std::runtime_error("page 3 of a.pdf is damaged");
  };
  auto r = makeCoverInternal(stages, true, CoverParams{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "표지 생성 중 내부 오류: page 3 of a.pdf is damaged");
  EXPECT_EQ(crashes, std::vector<std::string>{"CreateCover: page 3 of a.pdf is damaged"});
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(NoTempFilesLeft());
}

TEST_F(PipelineTest, CreateCoverErrorValueIsReturnedAsIs) {
  stages.createCover = [](const CoverParams&) -> Result<std::string> {
    return Error("표지 세트 정보가 올바르지 않습니다");
  };
  auto r = makeCoverInternal(stages, true, CoverParams{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "표지 세트 정보가 올바르지 않습니다");
  EXPECT_TRUE(crashes.empty());
  EXPECT_TRUE(NoTempFilesLeft());
}

TEST_F(PipelineTest, EarlyFailuresEndTheCallBeforeAnyStage) {
  stages.fixPaths = [](const CoverParams&) -> Result<CoverParams> {
    return Error("파일을 찾을 수 없습니다: /x.pdf");
  };
  auto r = makeCoverInternal(stages, true, CoverParams{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "파일을 찾을 수 없습니다: /x.pdf");
  EXPECT_TRUE(calls.empty());

  SetUp();
  calls.clear();
  stages.prepareCompat = [this](const CoverParams&) -> Result<PreparedSources> {
    calls.push_back("prepareCompat");
    return Error("변환 실패");
  };
  r = makeCoverInternal(stages, true, CoverParams{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(calls, (std::vector<std::string>{"fixPaths", "prepareCompat"}));
}

}  // namespace
}  // namespace quarvel
