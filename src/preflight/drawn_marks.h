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

// The mean lightness (0 black .. 1 white) of the part of page `pageNo` that
// lies under a rectangle given in points from the page's top-left corner (as
// poppler draws the page, its own turn not applied), drawn small on white.
Result<double> PopplerLightnessUnder(PopplerDocument* document, int pageNo, double x, double y,
                                     double w, double h);

}  // namespace quarvel::preflight
