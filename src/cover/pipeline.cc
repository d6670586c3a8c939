#include "cover/pipeline.h"

#include <exception>
#include <utility>

#include "app/crash_log.h"
#include "core/files.h"
#include "core/format.h"

namespace quarvel {
namespace {

// Removes a list of temporary files when it goes out of scope, on every way
// out of the pipeline.
class TempFileGuard {
 public:
  TempFileGuard() = default;
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() { RemoveNow(); }
  void Adopt(std::vector<std::string> files) { files_ = std::move(files); }
  void RemoveNow() {
    RemoveAllQuietly(files_);
    files_.clear();
  }

 private:
  std::vector<std::string> files_;
};

// Runs a preparing stage; a failure that escapes it is logged under the
// stage's name and the request stays as it was, with no temporary files.
StageOutput GuardedStage(const CoverStages& stages, std::string_view name,
                         const std::function<StageOutput(const CoverParams&)>& stage,
                         const CoverParams& params) {
  auto failed = [&](std::string_view text) {
    stages.logCrash(name, text);
    return StageOutput{params, {}, std::nullopt};
  };
  try {
    return stage(params);
  } catch (const std::exception& e) {
    return failed(e.what());
  } catch (...) {
    return failed("알 수 없는 오류");
  }
}

Result<std::string> GuardedCreate(const CoverStages& stages, const CoverParams& params) {
  auto failed = [&](std::string_view text) -> Result<std::string> {
    stages.logCrash("CreateCover", text);
    return Errorf("표지 생성 중 내부 오류: %v", {text});
  };
  try {
    return stages.createCover(params);
  } catch (const std::exception& e) {
    return failed(e.what());
  } catch (...) {
    return failed("알 수 없는 오류");
  }
}

}  // namespace

CoverStages PassThroughStages() {
  CoverStages s;
  s.fixPaths = [](const CoverParams& p) -> Result<CoverParams> { return p; };
  s.prepareCompat = [](const CoverParams& p) -> Result<PreparedSources> {
    return PreparedSources{p, {}, {}};
  };
  s.prepareAutoSpine = [](const CoverParams& p) { return StageOutput{p, {}, std::nullopt}; };
  s.prepareSpineCrop = [](const CoverParams& p) { return StageOutput{p, {}, std::nullopt}; };
  s.createCover = [](const CoverParams&) -> Result<std::string> {
    return Error("표지를 만드는 기능이 아직 없습니다");
  };
  s.restoreOutput = [](const std::string& written, const std::vector<spaceFixPair>&,
                       const CoverParams&) { return written; };
  s.openFile = [](const std::string&) {};
  s.logCrash = [](std::string_view stage, std::string_view failure) {
    quarvel::logCrash(stage, failure);
  };
  return s;
}

Result<std::string> makeCoverInternal(const CoverStages& stages, bool open, CoverParams params) {
  // 1. Source paths.
  auto checked = stages.fixPaths(params);
  if (!checked) return checked.error();
  params = std::move(checked.value());

  // 2. Importer compatibility preparation; its files live until the very end.
  auto prepared = stages.prepareCompat(params);
  if (!prepared) return prepared.error();
  TempFileGuard compatFiles;
  compatFiles.Adopt(std::move(prepared->tempFiles));
  std::vector<spaceFixPair> fixes = std::move(prepared->fixes);
  params = std::move(prepared->params);

  // 3. Automatic spines: errors go to the crash log only.
  TempFileGuard spineFiles;
  {
    StageOutput out = GuardedStage(stages, "prepareAutoSpineParams", stages.prepareAutoSpine, params);
    spineFiles.Adopt(std::move(out.tempFiles));
    params = std::move(out.params);
    if (out.error) stages.logCrash("prepareAutoSpineParams", out.error->message());
  }

  // 4. Spine crop pages: reports no errors.
  TempFileGuard cropFiles;
  {
    StageOutput out = GuardedStage(stages, "prepareSpineCropParams", stages.prepareSpineCrop, params);
    cropFiles.Adopt(std::move(out.tempFiles));
    params = std::move(out.params);
  }

  // 5. Sheets.
  Result<std::string> written = GuardedCreate(stages, params);

  // 6. Files of steps 4 and 3.
  cropFiles.RemoveNow();
  spineFiles.RemoveNow();

  // 7.
  if (!written) return written.error();

  // 8. A cover made from a substitute goes back beside its source.
  std::string finalPath = stages.restoreOutput(written.value(), fixes, params);

  // 9.
  if (open) stages.openFile(finalPath);

  // 10. The compatibility files go with compatFiles' scope.
  return finalPath;
}

}  // namespace quarvel
