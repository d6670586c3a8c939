#include "app/app.h"
#include "cover/sheet_layout.h"
#include "cover/source_paths.h"
#include "pdfinput/importer_compat.h"
#include "spine/auto_spine.h"
#include "spine/spine_crop.h"

namespace quarvel {

// Every step of the cover pipeline, taken from the area that implements it;
// only the crash log comes from the pass-through base.
CoverStages App::coverStages() const {
  CoverStages s = PassThroughStages();
  if (fileOpener_) s.openFile = fileOpener_;
  s.fixPaths = [](const CoverParams& p) { return fixCoverParamsPaths(p); };
  s.prepareCompat = [](const CoverParams& p) { return prepareImporterCompatibleParams(p); };
  s.createCover = [](const CoverParams& p) { return CreateCover(p); };
  s.restoreOutput = [](const std::string& written, const std::vector<spaceFixPair>& fixes,
                       const CoverParams& p) {
    return restoreCoverOutputLocation(written, fixes, p);
  };
  s.prepareAutoSpine = [](const CoverParams& p) { return prepareAutoSpineParams(p); };
  s.prepareSpineCrop = [](const CoverParams& p) { return prepareSpineCropParams(p); };
  return s;
}

}  // namespace quarvel
