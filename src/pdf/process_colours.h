// Rewrites the device colours of a generated PDF into process colours:
// every `rg`/`RG` (DeviceRGB) and `g`/`G` (DeviceGray) in the pages' content
// and in the forms they draw becomes the DeviceCMYK `k`/`K` of the same
// colour, so that black is 100 % K on one plate, never a four-colour black.
// Transparency groups blend in DeviceCMYK. Meant for PDFs the program makes
// itself (typeset spines), whose colours are these operators alone. The
// result has no dates: the same drawing gives the same bytes.
#pragma once

#include <string>

#include "core/error.h"

namespace quarvel::pdf {

// The CMYK of an RGB colour (components 0 to 1): grey gives K alone, other
// colours the usual under-colour removal, K = 1 - max(r, g, b).
struct Cmyk {
  double c = 0, m = 0, y = 0, k = 0;
};
Cmyk CmykOfRgb(double r, double g, double b);

// The PDF `pdf` with its colours rewritten; a file qpdf cannot read is an
// error (its message).
Result<std::string> InProcessColours(const std::string& pdf);

}  // namespace quarvel::pdf
