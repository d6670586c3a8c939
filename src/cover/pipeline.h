// The cover pipeline: the fixed order of steps that turns a request into a
// finished cover PDF, with its temporary files and stage guards.
//
// The steps are the named members of CoverSteps, so that the pipeline's
// order, guards and clean-up stay independent of the areas that implement
// them (pdfinput and spine sit above cover) and can be tested with fakes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crash_sink.h"
#include "core/error.h"
#include "cover/cover_params.h"
#include "cover/cover_watch.h"

namespace quarvel {

// A source path named by the request and the substitute file used instead.
struct spaceFixPair {
  std::string Original;
  std::string Fixed;
};

// Result of importer compatibility preparation.
struct PreparedSources {
  CoverParams params;
  std::vector<spaceFixPair> fixes;
  std::vector<std::string> tempFiles;
};

// Result of a preparing stage: the new request, the temporary files it wrote
// and an error that does not stop the pipeline.
struct StageOutput {
  CoverParams params;
  std::vector<std::string> tempFiles;
  std::optional<Error> error;
};

// Crash-log names of the guarded stages.
inline constexpr std::string_view kAutoSpineStage = "prepareAutoSpineParams";
inline constexpr std::string_view kCreateCoverStage = "CreateCover";

// The steps, in the order the pipeline runs them.
class CoverSteps {
 public:
  virtual ~CoverSteps() = default;

  // Checks the source paths; an error ends the call before anything exists.
  virtual Result<CoverParams> checkSourcePaths(const CoverParams& params) const = 0;
  // Converts sources that the page importer cannot read; an error ends the
  // call (the step has removed its own files).
  virtual Result<PreparedSources> prepareImporterCompat(const CoverParams& params) const = 0;
  // Stage kAutoSpineStage: typesets spines for sets without spine artwork;
  // begins no further spine once `watch` says stop.
  virtual StageOutput typesetAutoSpines(const CoverParams& params,
                                        const CoverWatch& watch) const = 0;
  // Stage kCreateCoverStage: lays out and writes the sheets; the path written.
  // Spine artwork wider than its spine is cut by the sheet's clip, from the
  // page imported once for the cover. It reports sets composed and the write
  // to `watch` and stops, leaving no file, when the watch says so (the
  // cancelled error).
  virtual Result<std::string> composeSheets(const CoverParams& params,
                                            const CoverWatch& watch) const = 0;
  // Moves a cover written from a substitute back beside its source; gives
  // the final path and never fails.
  virtual std::string restoreOutputLocation(const std::string& written,
                                            const std::vector<spaceFixPair>& fixes,
                                            const CoverParams& params) const = 0;
  // Opens the finished cover with its default program (MakeCover only).
  virtual void openCover(const std::string& path) const = 0;
};

// Checks the request's numbers (CheckCoverParams), then runs the steps in
// order. Failures that escape the two stages are written
// to `crashes` under the stage's name: the preparing stage then hands the
// request on unchanged, a failed composition becomes "표지 생성 중 내부 오류".
// Every temporary file of the steps is removed before the call returns.
// An upload made set by set (UploadMode and UploadFilePerSet) composes and
// places each set as a request of its own; the result is the first set's
// file, and a failing set ends the call with the earlier sets' files written.
//
// `watch` gets the stages' progress and is asked between the steps, the sets
// and the pieces of the write: once it says stop, the call ends with
// CoverCancelledError() and every temporary and partial file is removed.
Result<std::string> makeCoverInternal(const CoverSteps& steps, const CrashSink& crashes, bool open,
                                      CoverParams params, const CoverWatch& watch = {});

}  // namespace quarvel
