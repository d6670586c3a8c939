#include "app/app.h"
#include "spine/auto_spine.h"

namespace quarvel {

// The pipeline steps that this build has; the rest hand the request on.
CoverStages App::coverStages() const {
  CoverStages s = PassThroughStages();
  if (fileOpener_) s.openFile = fileOpener_;
  s.prepareAutoSpine = [](const CoverParams& p) { return prepareAutoSpineParams(p); };
  return s;
}

}  // namespace quarvel
