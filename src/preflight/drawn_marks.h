// Whether poppler, which draws the page list's pictures, draws anything on a
// page: what the user saw of it. Preflight asks only when qpdf, which the
// cover imports pages with, finds no painting in the page's content, so that
// a damaged file that shows artwork in its thumbnail but would give a blank
// cover is told before the cover is made.
#pragma once

#include <poppler.h>

#include "core/error.h"

namespace quarvel::preflight {

// True when page `pageNo` (from 1), drawn small on white, shows a pixel that
// is not white.
Result<bool> PopplerDrawsMarks(PopplerDocument* document, int pageNo);

}  // namespace quarvel::preflight
