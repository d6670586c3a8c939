// A cover request whose file is large enough that composing and writing it
// take several checks of a cancel: `sets` sets from a source of three pages
// (front, spine, back as in the worked example), each page drawn with many
// small rectangles so that its content runs to hundreds of kilobytes.
#pragma once

#include <string>

#include "cover/cover_params.h"

namespace quarvel::testing {

// Writes the source to `path` and gives the request.
CoverParams HeavyCoverRequest(const std::string& path, size_t sets);

}  // namespace quarvel::testing
