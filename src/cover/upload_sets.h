// Upload mode made set by set: each set becomes a request of its own, so
// that its sheet goes into its own file named after its source and number.
#pragma once

#include <cstddef>

#include "cover/cover_params.h"

namespace quarvel {

// True when the request asks for one upload file per set.
bool wantsFilePerSet(const CoverParams& params);

// Set `set` (0-based) of the request as a request of one set: its three pages,
// its own thickness, and OutputSetNumber set + 1; everything else as it was.
CoverParams uploadSetRequest(const CoverParams& params, size_t set);

}  // namespace quarvel
