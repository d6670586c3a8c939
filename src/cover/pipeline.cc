#include "cover/pipeline.h"

#include <exception>
#include <utility>

#include "core/files.h"
#include "core/format.h"
#include "cover/cover_set.h"
#include "cover/request_checks.h"
#include "cover/upload_sets.h"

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
template <class Stage>
StageOutput GuardedStage(const CrashSink& crashes, std::string_view name, const Stage& stage,
                         const CoverParams& params) {
  auto failed = [&](std::string_view text) {
    crashes(name, text);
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

Result<std::string> GuardedCompose(const CoverSteps& steps, const CrashSink& crashes,
                                   const CoverParams& params, const CoverWatch& watch) {
  auto failed = [&](std::string_view text) -> Result<std::string> {
    crashes(kCreateCoverStage, text);
    return Errorf("표지 생성 중 내부 오류: %v", {text});
  };
  try {
    return steps.composeSheets(params, watch);
  } catch (const std::exception& e) {
    return failed(e.what());
  } catch (...) {
    return failed("알 수 없는 오류");
  }
}

}  // namespace

Result<std::string> makeCoverInternal(const CoverSteps& steps, const CrashSink& crashes, bool open,
                                      CoverParams params, const CoverWatch& watch) {
  const auto stop = [&] { return watch.cancelled(); };
  const Error cancelError = CoverCancelledError();
  if (Status st = CheckCoverParams(params); !st) return st.error();
  watch.report(kStageSources, 0, 1);
  auto checked = steps.checkSourcePaths(params);
  if (!checked) return checked.error();
  params = std::move(checked.value());
  if (stop()) return cancelError;

  // The converted sources live until the cover is in its final place.
  auto prepared = steps.prepareImporterCompat(params);
  if (!prepared) return prepared.error();
  TempFileGuard compatFiles;
  compatFiles.Adopt(std::move(prepared->tempFiles));
  std::vector<spaceFixPair> fixes = std::move(prepared->fixes);
  params = std::move(prepared->params);
  watch.report(kStageSources, 1, 1);
  if (stop()) return cancelError;
  watch.report(kStageSpines, 0, 1);

  // A spine that cannot be typeset stays white: its error goes to the crash
  // log only.
  TempFileGuard spineFiles;
  {
    StageOutput out = GuardedStage(
        crashes, kAutoSpineStage,
        [&](const CoverParams& p) { return steps.typesetAutoSpines(p, watch); }, params);
    spineFiles.Adopt(std::move(out.tempFiles));
    params = std::move(out.params);
    if (out.error) crashes(kAutoSpineStage, out.error->message());
  }
  if (stop()) return cancelError;
  watch.report(kStageSpines, 1, 1);

  // (A count that is not whole sets goes to CreateCover, which refuses it.)
  if (wantsFilePerSet(params) && CheckWholeSets(params).ok()) {
    // One file per set, each composed and put beside its own source; the
    // first is the call's result (and the one opened). The sets count as
    // the composition's progress; each set's own stages are not reported.
    std::string firstPath;
    const size_t sets = CompleteSets(params);
    const CoverWatch perSet = watch.withoutProgress();
    for (size_t set = 0; set < sets; ++set) {
      watch.report(kStageCompose, set, sets);
      if (stop()) return cancelError;
      CoverParams one = uploadSetRequest(params, set);
      Result<std::string> written = GuardedCompose(steps, crashes, one, perSet);
      if (!written) return written.error();
      std::string placed = steps.restoreOutputLocation(written.value(), fixes, one);
      if (set == 0) firstPath = placed;
    }
    watch.report(kStageCompose, sets, sets);
    spineFiles.RemoveNow();
    if (open) steps.openCover(firstPath);
    return firstPath;
  }

  Result<std::string> written = GuardedCompose(steps, crashes, params, watch);
  spineFiles.RemoveNow();
  if (!written) return written.error();

  std::string finalPath = steps.restoreOutputLocation(written.value(), fixes, params);
  if (open) steps.openCover(finalPath);
  return finalPath;  // compatFiles go with their guard
}

}  // namespace quarvel
