// The spine make-ups a request carries per set, turned into the
// thicknesses the sheet is drawn with: one rule (CalcSpine) for the window's
// number and the cover's width.
#pragma once

#include "core/error.h"
#include "cover/cover_params.h"

namespace quarvel {

// Each given Spines[i] replaces Thicknesses[i] (and for set 0 Thickness, the
// number in the file name) by CalcSpine's thickness; missing entries of
// Thicknesses before it take Thickness, as they would have. Spines is then
// empty. A make-up that CalcSpine refuses is an error naming the set.
Status ApplySetSpines(CoverParams& params);

}  // namespace quarvel
