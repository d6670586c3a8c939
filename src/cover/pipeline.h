// The cover pipeline: the fixed order of steps that turns a request into a
// finished cover PDF, with its temporary files and stage guards.
//
// Each step is a function in CoverStages, so that the pipeline's order,
// guards and clean-up are independent of the steps themselves (and testable
// with fakes). PassThroughStages() hands the request on unchanged.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "cover/cover_params.h"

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

struct CoverStages {
  // Step 1: check (and possibly rewrite) the source paths.
  std::function<Result<CoverParams>(const CoverParams&)> fixPaths;
  // Step 2: convert sources that the page importer cannot read.
  std::function<Result<PreparedSources>(const CoverParams&)> prepareCompat;
  // Step 3, stage "prepareAutoSpineParams": typeset automatic spines.
  std::function<StageOutput(const CoverParams&)> prepareAutoSpine;
  // Step 4, stage "prepareSpineCropParams": crop wide spine artwork.
  std::function<StageOutput(const CoverParams&)> prepareSpineCrop;
  // Step 5, stage "CreateCover": lay out and write the sheets.
  std::function<Result<std::string>(const CoverParams&)> createCover;
  // Step 8: move a cover written from a substitute back beside its source.
  std::function<std::string(const std::string& written, const std::vector<spaceFixPair>&,
                            const CoverParams&)>
      restoreOutput;
  // Step 9: open the finished cover with its default program.
  std::function<void(const std::string&)> openFile;
  // Where stage failures are recorded.
  std::function<void(std::string_view stage, std::string_view failure)> logCrash;
};

// Stages that hand the request on unchanged; createCover fails (nothing can
// be written without a sheet writer) and logCrash writes the crash log.
CoverStages PassThroughStages();

// Runs the steps in order; see the step comments in CoverStages.
Result<std::string> makeCoverInternal(const CoverStages& stages, bool open, CoverParams params);

}  // namespace quarvel
