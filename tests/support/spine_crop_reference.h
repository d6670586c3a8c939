// The two-step route that covers once took for spine artwork wider than its
// spine, kept as the reference the direct composition must look like: each
// such spine is first written as a page of its own, exactly as wide as the
// spine, showing the artwork's middle strip, and that page is composed in
// the artwork's place.
#pragma once

#include <string>
#include <vector>

#include "cover/cover_params.h"

namespace quarvel::testing {

struct CroppedSpines {
  CoverParams params;              // the request with the strip pages in place
  std::vector<std::string> pages;  // the strip pages written, one per cropped set
};

// Writes a strip page into `folder` for every complete set whose upright,
// non-empty spine page is wider than its slot (as the item sizes tell them),
// and puts it in that set's spine. Raises when a page cannot be imported.
CroppedSpines CropSpinesAsPages(const CoverParams& params, const std::string& folder);

}  // namespace quarvel::testing
