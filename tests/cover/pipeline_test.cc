/*
 * Runs makeCoverInternal with fake steps and checks the order of the steps, the request handed
 * from one to the next, the cleanup of temporary files and the handling of failures and
 * cancelling. RecordingSteps writes small real files, marks the request in its two preparing steps
 * and notes its calls in mutable lists that the tests read afterwards. PipelineTest supplies a
 * scratch directory, one set of steps and a crash log. Switches must be set before the run, and a
 * test that runs the pipeline again makes new steps, since recorded calls add up.
 */
#include "cover/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files.h"
#include "support/cover_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::RecordedCrashes;

// Fake steps that write real temporary files and record what happened; the
// switches make single steps fail.
class RecordingSteps : public CoverSteps {
 public:
  explicit RecordingSteps(const std::string& dir) : dir_(dir) {}

  bool pathsMissing = false, compatFails = false;
  bool spineThrows = false, spineReportsError = false;
  bool composeThrows = false, composeFails = false;

  // Mutable because the interface's methods are const. made lists each file written by Touch,
  // whether or not a step reports it to the pipeline.
  mutable std::vector<std::string> calls, opened, made;
  mutable std::vector<spaceFixPair> fixesSeen;
  mutable CoverParams seenByCompose, seenByRestore;

  Result<CoverParams> checkSourcePaths(const CoverParams& p) const override {
    // Returns before the call is recorded, so a run with missing paths leaves calls empty; the
    // other steps record themselves first and fail afterwards.
    if (pathsMissing) return Error("파일을 찾을 수 없습니다: /x.pdf");
    calls.push_back("checkSourcePaths");
    return p;
  }
  Result<PreparedSources> prepareImporterCompat(const CoverParams& p) const override {
    calls.push_back("prepareImporterCompat");
    if (compatFails) return Error("변환 실패");
    CoverParams out = p;
    // A mark, like Thickness = 2 in the spine step: composeSheets sees both values only if each
    // stage's request is passed on to the next.
    out.Bleed = 1;
    return PreparedSources{out, {{"/src/a b.pdf", "/tmp/fixed.pdf"}}, {Touch("compat.pdf"), ""}};
  }
  StageOutput typesetAutoSpines(const CoverParams& p, const CoverWatch&) const override {
    calls.push_back("typesetAutoSpines");
    if (spineThrows) {
      Touch("spine.pdf");  // written before the failure: not in any list
      throw std::runtime_error("no font");
    }
    CoverParams out = p;
    out.Thickness = 2;
    StageOutput result{out, {Touch("spine.pdf")}, std::nullopt};
    // The error comes along with a usable request and file list, unlike the throw above, which
    // loses both.
    if (spineReportsError) result.error = Error("set 2");
    return result;
  }
  Result<std::string> composeSheets(const CoverParams& p, const CoverWatch&) const override {
    calls.push_back("composeSheets");
    seenByCompose = p;
    // Every temporary file must still exist while the sheets are made.
    for (const auto& f : made) EXPECT_TRUE(FileExists(f)) << f;
    // The failures come after the request is stored and the files are checked, so those hold for
    // failing compositions too.
    if (composeThrows) throw std::runtime_error("page 3 of a.pdf is damaged");
    if (composeFails) return Error("표지 세트 정보가 올바르지 않습니다");
    return std::string("/out/cover.pdf");
  }
  std::string restoreOutputLocation(const std::string& written,
                                    const std::vector<spaceFixPair>& fixes,
                                    const CoverParams& p) const override {
    calls.push_back("restoreOutputLocation");
    fixesSeen = fixes;
    seenByRestore = p;
    // The suffix lets a test tell this step's result from the path that composeSheets returned.
    return written + ".moved";
  }
  void openCover(const std::string& path) const override { opened.push_back(path); }

  bool NoTempFilesLeft() const {
    for (const char* f : {"compat.pdf", "spine.pdf"}) {
      if (FileExists(dir_ + "/" + f)) return false;
    }
    return true;
  }

 private:
  // A failed write is reported as a test failure but does not stop the step; the path is listed
  // either way.
  std::string Touch(const std::string& name) const {
    std::string path = dir_ + "/" + name;
    EXPECT_TRUE(WriteFileWhole(path, "x").ok());
    made.push_back(path);
    return path;
  }
  std::string dir_;
};

class PipelineTest : public ::testing::Test {
 protected:
  Result<std::string> Run(bool open) {
    return makeCoverInternal(steps, crashes.sink(), open, CoverParams{});
  }
  // Declared before steps, whose initializer uses its path; members are built in this order.
  testing::ScratchDir dir;
  RecordingSteps steps{dir.path()};
  RecordedCrashes crashes;
};

TEST_F(PipelineTest, RunsStepsInOrderAndRemovesEveryTemporaryFile) {
  auto r = Run(/*open=*/true);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r.value(), "/out/cover.pdf.moved");
  EXPECT_EQ(steps.calls,
            (std::vector<std::string>{"checkSourcePaths", "prepareImporterCompat",
                                      "typesetAutoSpines", "composeSheets",
                                      "restoreOutputLocation"}));
  EXPECT_EQ(steps.opened, std::vector<std::string>{"/out/cover.pdf.moved"});
  // Each step saw the request of the step before it.
  EXPECT_EQ(steps.seenByCompose.Bleed, 1);
  EXPECT_EQ(steps.seenByCompose.Thickness, 2);
  EXPECT_EQ(steps.seenByRestore.Thickness, 2);
  ASSERT_EQ(steps.fixesSeen.size(), 1u);
  EXPECT_EQ(steps.fixesSeen[0].Original, "/src/a b.pdf");
  EXPECT_TRUE(steps.NoTempFilesLeft());
  EXPECT_TRUE(crashes.lines.empty());
}

TEST_F(PipelineTest, QuietRunOpensNothing) {
  auto r = Run(/*open=*/false);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(steps.opened.empty());
}

// A failing spine stage costs only its own result. If it throws, composition gets the request from
// before it, with thickness 0; if it reports an error, the request it returned is kept, with
// thickness 2. Both are logged with the stage's name in front.
TEST_F(PipelineTest, FailingPreparingStagesAreLoggedAndTheCoverIsStillMade) {
  struct Case {
    const char* name;
    bool spineThrows, spineReportsError;
    std::vector<std::string> wantCrashes;
    double wantThickness;  // 2 when the spine stage's request was kept
  };
  const Case cases[] = {
      {"spine stage throws", true, false, {"prepareAutoSpineParams: no font"}, 0},
      {"spine stage reports an error", false, true, {"prepareAutoSpineParams: set 2"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSteps s(dir.path());
    s.spineThrows = c.spineThrows;
    s.spineReportsError = c.spineReportsError;
    RecordedCrashes logged;
    auto r = makeCoverInternal(s, logged.sink(), false, CoverParams{});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(logged.lines, c.wantCrashes);
    EXPECT_EQ(s.seenByCompose.Thickness, c.wantThickness);
    // The step that throws has written spine.pdf without reporting it, so the pipeline does not
    // know of it; the test removes it to give the next row an empty start.
    RemoveQuietly(dir.File("spine.pdf"));
  }
}

TEST_F(PipelineTest, CompositionThatThrowsIsAnInternalErrorAndCleansUp) {
  steps.composeThrows = true;
  auto r = Run(true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "표지 생성 중 내부 오류: page 3 of a.pdf is damaged");
  // An exception is both logged and turned into an error value, while an error that composition
  // returns itself, as in the next test, is passed on without a log entry.
  EXPECT_EQ(crashes.lines, std::vector<std::string>{"CreateCover: page 3 of a.pdf is damaged"});
  EXPECT_TRUE(steps.opened.empty());
  EXPECT_TRUE(steps.NoTempFilesLeft());
}

TEST_F(PipelineTest, CompositionErrorValueIsReturnedAsIs) {
  steps.composeFails = true;
  auto r = Run(true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "표지 세트 정보가 올바르지 않습니다");
  EXPECT_TRUE(crashes.lines.empty());
  EXPECT_TRUE(steps.NoTempFilesLeft());
}

TEST_F(PipelineTest, EarlyFailuresEndTheCallBeforeAnyStage) {
  steps.pathsMissing = true;
  auto r = Run(true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "파일을 찾을 수 없습니다: /x.pdf");
  EXPECT_TRUE(steps.calls.empty());

  // New steps, because pathsMissing is still set on the fixture's. Unlike the spine stage, a
  // failure here ends the call.
  RecordingSteps s(dir.path());
  s.compatFails = true;
  r = makeCoverInternal(s, crashes.sink(), true, CoverParams{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "변환 실패");
  EXPECT_EQ(s.calls, (std::vector<std::string>{"checkSourcePaths", "prepareImporterCompat"}));
}

// Closing the program cancels a running cover: the pipeline stops at the
// next step (or set of an upload made set by set), ends with the cancel
// message and removes every temporary file made so far; nothing is opened.
TEST_F(PipelineTest, CancelledCallStopsAtTheNextStepAndLeavesNoTemporaryFiles) {
  const std::vector<std::string> order = {"checkSourcePaths", "prepareImporterCompat",
                                          "typesetAutoSpines"};
  for (size_t after = 1; after <= order.size(); ++after) {
    SCOPED_TRACE(order[after - 1]);
    RecordingSteps s(dir.path());
    // Turns true once the given number of steps is recorded. With after = 2 the run makes the
    // first two calls and must stop before typesetAutoSpines, leaving compat.pdf to be removed.
    auto cancelled = [&] { return s.calls.size() >= after; };
    auto r = makeCoverInternal(s, crashes.sink(), true, CoverParams{}, CoverWatch(cancelled));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), kCoverCancelled);
    EXPECT_EQ(r.error().kind(), ErrorKind::kCancelled);
    EXPECT_EQ(s.calls, std::vector<std::string>(order.begin(), order.begin() + after));
    EXPECT_TRUE(s.NoTempFilesLeft());
    EXPECT_TRUE(s.opened.empty());
  }

  // Set by set: the set under way is finished, the next is not begun.
  RecordingSteps s(dir.path());
  CoverParams perSet;
  perSet.UploadMode = true;
  perSet.UploadFilePerSet = true;
  // Three pages make a set, so there are three sets and two of them must not be begun.
  perSet.CoverPages.resize(9);
  auto cancelled = [&] { return s.calls.size() >= 5; };  // after the first set's file
  auto r = makeCoverInternal(s, crashes.sink(), true, perSet, CoverWatch(cancelled));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), kCoverCancelled);
  EXPECT_EQ(r.error().kind(), ErrorKind::kCancelled);
  // A second composeSheets would mean that the next set was started in spite of the cancel.
  EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "composeSheets"), 1);
  EXPECT_TRUE(s.NoTempFilesLeft());
  EXPECT_TRUE(s.opened.empty());

  // A check that never says so changes nothing.
  RecordingSteps plain(dir.path());
  auto made = makeCoverInternal(plain, crashes.sink(), false, CoverParams{},
                                CoverWatch([] { return false; }));
  ASSERT_TRUE(made.ok()) << made.error().message();
  EXPECT_TRUE(plain.NoTempFilesLeft());
}

}  // namespace
}  // namespace quarvel
