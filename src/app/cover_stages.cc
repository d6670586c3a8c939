#include "app/app.h"

namespace quarvel {

// The pipeline steps that this build has; the rest hand the request on.
CoverStages App::coverStages() const {
  CoverStages s = PassThroughStages();
  if (fileOpener_) s.openFile = fileOpener_;
  return s;
}

}  // namespace quarvel
